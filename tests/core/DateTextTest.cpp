/*
 * Checks dates in both directions: formatting as delivery text and as short forms, and parsing
 * typed text back to a QDate. Null dates format to empty text, and text that is no date parses to
 * an empty optional. Delivery text must also pass through the parser unchanged in meaning.
 */
#include "core/DateText.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::core;

namespace {

TEST(DateText, DeliveryDateText)
{
    // Year, month and day are padded to four, two and two digits, so year 999 becomes 0999. The
    // fixed width is what lets plain text comparison follow the calendar: unpadded, 9月 would sort
    // after 10月.
    EXPECT_EQ(deliveryDateText(QDate(2024, 5, 3)), u"2024年05月03日"_s);
    EXPECT_EQ(deliveryDateText(QDate(2024, 12, 31)), u"2024年12月31日"_s);
    EXPECT_EQ(deliveryDateText(QDate(999, 1, 9)), u"0999年01月09日"_s);
    EXPECT_TRUE(deliveryDateText(QDate()).isEmpty());
    // The text sorts like the dates it stands for.
    EXPECT_LT(deliveryDateText(QDate(2024, 9, 30)), deliveryDateText(QDate(2024, 10, 1)));
}

TEST(DateText, ShortForms)
{
    EXPECT_EQ(shortDate(QDate(2024, 5, 3)), u"2024-05-03"_s);
    EXPECT_TRUE(shortDate(QDate()).isEmpty());
    // The time uses the 24-hour clock with each part padded to two digits.
    EXPECT_EQ(shortDateTime(QDateTime(QDate(2024, 5, 3), QTime(7, 8, 9))), u"2024-05-03 07:08:09"_s);
    EXPECT_EQ(shortDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), u"2024-12-31 23:59:59"_s);
    EXPECT_TRUE(shortDateTime(QDateTime()).isEmpty());
}

TEST(DateText, ParseAccepts)
{
    struct Case {
        QString in;
        QDate out;
    };
    // Month and day may have one or two digits, outer blanks are ignored, and full-width digits
    // count as ordinary ones. Dash, slash, point and the 年月日 signs each serve as separators.
    const std::vector<Case> cases = {
        {u"2024-05-03"_s, QDate(2024, 5, 3)},         {u"2024-5-3"_s, QDate(2024, 5, 3)},
        {u"2024/5/3"_s, QDate(2024, 5, 3)},           {u"2024/05/03"_s, QDate(2024, 5, 3)},
        {u"2024.5.3"_s, QDate(2024, 5, 3)},           {u"2024年5月3日"_s, QDate(2024, 5, 3)},
        {u"2024年05月03日"_s, QDate(2024, 5, 3)},     {u"  2024-12-31 "_s, QDate(2024, 12, 31)},
        {u"２０２４年５月３日"_s, QDate(2024, 5, 3)}, {u"2024-02-29"_s, QDate(2024, 2, 29)},
    };
    for (const Case &c : cases) {
        const auto d = parseDateText(c.in);
        // The assertion ends the test on an empty optional, as reading *d from one would be
        // undefined.
        ASSERT_TRUE(d.has_value()) << c.in.toStdString();
        EXPECT_EQ(*d, c.out) << c.in.toStdString();
    }
    // A delivery date text reads back to its date.
    EXPECT_EQ(parseDateText(deliveryDateText(QDate(2031, 1, 7))), QDate(2031, 1, 7));
}

TEST(DateText, ParseRejects)
{
    // The year needs exactly four digits, and month and day at most two. Both separators must
    // match, 日 goes with 年 and 月 only, and blanks inside are refused. Text of the right shape must
    // still name a real day: 2023-02-29 fails because 2023 is no leap year, and QDate has no year
    // 0.
    const std::vector<QString> cases = {
        u""_s,
        u"abc"_s,
        u"2024"_s,
        u"2024-05"_s,
        u"24-05-03"_s,
        u"02024-05-03"_s,
        u"2024-005-03"_s,
        u"2024-05-003"_s,
        u"2024-05/03"_s,
        u"2024/05-03"_s,
        u"2024年5月3"_s,
        u"2024年5-3日"_s,
        u"2024-05-03日"_s,
        u"2024 - 05 - 03"_s,
        u"2024-05-03 10:00"_s,
        u"2023-02-29"_s,
        u"2024-13-01"_s,
        u"2024-04-31"_s,
        u"2024-00-10"_s,
        u"2024-01-00"_s,
        u"0000-01-01"_s,
        u"2024--05-03"_s,
        u"2024-5-"_s,
    };
    for (const QString &c : cases)
        EXPECT_FALSE(parseDateText(c).has_value()) << c.toStdString();
}

} // namespace
