/*
 * Checks how spreadsheet cells and field values are turned into text. A cell takes two steps: its
 * format, given as a code or a built-in number, is sorted into plain, date or time, and that kind
 * then decides how serialText writes the stored number. plainText covers values that already have
 * a type, and follows the same form for dates. The functions are called directly with tables of
 * cases, so the tests share no state and can run in any order.
 */
#include "office/CellText.h"
#include "OfficeTestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

using namespace velmora::office;
using namespace Qt::Literals::StringLiterals;

TEST(CellText, FormatCodesTellDatesAndTimesFromNumbers)
{
    // Letters count only outside quotes, escapes and colour or locale brackets, so the d in [Red]
    // is no day, while [h] still means hours. An m is ambiguous: mmm alone is a month, but next to
    // h or s it means minutes. A code with both date and time counts as Date.
    const struct {
        QString code;
        NumberKind kind;
    } cases[] = {
        {u"General"_s, NumberKind::Plain},
        {u"0.00"_s, NumberKind::Plain},
        {u"0.00E+00"_s, NumberKind::Plain},
        {u"#,##0.00_);[Red](#,##0.00)"_s, NumberKind::Plain},
        {u"0%"_s, NumberKind::Plain},
        {u"\"d\"0"_s, NumberKind::Plain}, // a quoted d is text
        {u"\\d0"_s, NumberKind::Plain},   // so is an escaped one
        {u"yyyy/m/d"_s, NumberKind::Date},
        {u"yyyy\\-mm\\-dd\\ hh:mm:ss"_s, NumberKind::Date},
        {u"yyyy\"年\"m\"月\"d\"日\""_s, NumberKind::Date},
        {u"[$-804]yyyy\"年\"m\"月\""_s, NumberKind::Date},
        {u"mmm"_s, NumberKind::Date},
        {u"h:mm AM/PM"_s, NumberKind::Time},
        {u"mm:ss"_s, NumberKind::Time},
        {u"[h]:mm"_s, NumberKind::Time},
        {u"[Red]0;yyyy"_s, NumberKind::Plain}, // only the first section counts
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCodeKind(c.code), c.kind) << c.code.toStdString();

    EXPECT_EQ(builtinFormatKind(0), NumberKind::Plain);
    EXPECT_EQ(builtinFormatKind(14), NumberKind::Date);
    EXPECT_EQ(builtinFormatKind(22), NumberKind::Date);
    EXPECT_EQ(builtinFormatKind(20), NumberKind::Time);
    EXPECT_EQ(builtinFormatKind(31), NumberKind::Date);  // yyyy"年"m"月"d"日"
    EXPECT_EQ(builtinFormatKind(33), NumberKind::Time);  // h"时"mm"分"ss"秒"
    EXPECT_EQ(builtinFormatKind(49), NumberKind::Plain); // @ (text)
}

TEST(CellText, SerialNumbersBecomeTheDatesTheUserSees)
{
    // The whole part counts days and the fraction is the time: .6041666667 of 24 hours is 14:30. A
    // Date shows its time only when it is not midnight, and a Time drops the days. The 1904 count
    // starts 1462 days later, so 43952 there is 45414 here, 2024-05-02.
    const struct {
        double serial;
        NumberKind kind;
        bool date1904;
        QString text;
    } cases[] = {
        {45415, NumberKind::Date, false, u"2024-05-03"_s},
        {45415.6041666667, NumberKind::Date, false, u"2024-05-03 14:30:00"_s},
        {45415.99999999, NumberKind::Date, false, u"2024-05-04"_s}, // rounds to the next midnight
        {1, NumberKind::Date, false, u"1900-01-01"_s},
        {59, NumberKind::Date, false, u"1900-02-28"_s},
        {60, NumberKind::Date, false, u"1900-02-29"_s}, // the day Excel counts but never was
        {61, NumberKind::Date, false, u"1900-03-01"_s},
        {0, NumberKind::Date, true, u"1904-01-01"_s},
        {43952, NumberKind::Date, true, u"2024-05-02"_s},
        {0.5, NumberKind::Time, false, u"12:00:00"_s},
        {45415.75, NumberKind::Time, false, u"18:00:00"_s},
        {12.5, NumberKind::Plain, false, u"12.5"_s},
        {-3, NumberKind::Date, false, u"-3"_s}, // no date before the first day
    };
    for (const auto &c : cases)
        EXPECT_EQ(serialText(c.serial, c.kind, c.date1904), c.text) << c.serial;
}

TEST(CellText, PlainTextOfFieldValues)
{
    EXPECT_EQ(plainText(QVariant()), u""_s);
    EXPECT_EQ(plainText(QVariant(12.5)), u"12.5"_s);
    // The sum is 0.30000000000000004 in binary, and the user must not see that tail.
    EXPECT_EQ(plainText(QVariant(0.1 + 0.2)), u"0.3"_s);
    EXPECT_EQ(plainText(QVariant(1200.0)), u"1200"_s);
    EXPECT_EQ(plainText(QVariant(42)), u"42"_s);
    EXPECT_EQ(plainText(QVariant(QDate(2024, 5, 3))), u"2024-05-03"_s);
    EXPECT_EQ(plainText(QVariant(QDateTime(QDate(2024, 5, 3), QTime(0, 0)))), u"2024-05-03"_s);
    EXPECT_EQ(plainText(QVariant(QDateTime(QDate(2024, 5, 3), QTime(9, 5, 7)))), u"2024-05-03 09:05:07"_s);
    // Text passes through unchanged, even when it looks like a date.
    EXPECT_EQ(plainText(QVariant(u"2024年05月03日"_s)), u"2024年05月03日"_s);
}
