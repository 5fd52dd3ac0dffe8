/*
 * Checks the texts for a cheque date, which give year, month and day once in Chinese capitals and
 * once in padded digits. Valid dates go through chequeDateTexts; month and day numbers that no
 * QDate can hold go straight to the single-part functions.
 */
#include "core/ChequeDate.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::core;

namespace {

TEST(ChequeDate, EveryMonthInCapitals)
{
    // Months 1, 2 and 10 carry a leading 零, while 3 to 9 stand alone and 11 and 12 start with 壹拾.
    // The list is in calendar order, since the loop reads month m at index m - 1.
    const std::vector<QString> months = {u"零壹"_s, u"零贰"_s,   u"叁"_s,     u"肆"_s,
                                         u"伍"_s,   u"陆"_s,     u"柒"_s,     u"捌"_s,
                                         u"玖"_s,   u"零壹拾"_s, u"壹拾壹"_s, u"壹拾贰"_s};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const ChequeDateTexts t = chequeDateTexts(QDate(2024, m, 1));
        EXPECT_EQ(t.monthCapitals, months[std::size_t(m - 1)]);
        EXPECT_EQ(t.month, u"%1"_s.arg(m, 2, 10, QLatin1Char('0')));
    }
    // A valid QDate has no month 0 or 13, so these calls bypass chequeDateTexts.
    EXPECT_TRUE(chequeMonthCapitals(0).isEmpty());
    EXPECT_TRUE(chequeMonthCapitals(13).isEmpty());
}

TEST(ChequeDate, DaysAtTheTensAndUnitsBoundaries)
{
    struct Case {
        int day;
        QString capitals;
        QString digits;
    };
    // Days lead with 零 at 1 and 9 and at the full tens 10, 20 and 30, but not at 11, 19, 21 or 31.
    const std::vector<Case> cases = {
        {1, u"零壹"_s, u"01"_s},    {9, u"零玖"_s, u"09"_s},    {10, u"零壹拾"_s, u"10"_s},
        {11, u"壹拾壹"_s, u"11"_s}, {19, u"壹拾玖"_s, u"19"_s}, {20, u"零贰拾"_s, u"20"_s},
        {21, u"贰拾壹"_s, u"21"_s}, {30, u"零叁拾"_s, u"30"_s}, {31, u"叁拾壹"_s, u"31"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        const ChequeDateTexts t = chequeDateTexts(QDate(2024, 1, c.day));
        EXPECT_EQ(t.dayCapitals, c.capitals);
        EXPECT_EQ(t.day, c.digits);
    }
    EXPECT_TRUE(chequeDayCapitals(0).isEmpty());
    EXPECT_TRUE(chequeDayCapitals(32).isEmpty());
}

TEST(ChequeDate, WholeDatesAsPicked)
{
    // The year is spelled digit by digit with its zeros kept, so 2010 is 贰零壹零. Members are given
    // by position: three capital texts first, then three digit texts.
    EXPECT_EQ(chequeDateTexts(QDate(2010, 10, 5)),
              (ChequeDateTexts{u"贰零壹零"_s, u"零壹拾"_s, u"零伍"_s, u"2010"_s, u"10"_s, u"05"_s}));
    EXPECT_EQ(chequeDateTexts(QDate(2009, 3, 15)),
              (ChequeDateTexts{u"贰零零玖"_s, u"叁"_s, u"壹拾伍"_s, u"2009"_s, u"03"_s, u"15"_s}));
    EXPECT_EQ(chequeDateTexts(QDate(2000, 12, 31)),
              (ChequeDateTexts{u"贰零零零"_s, u"壹拾贰"_s, u"叁拾壹"_s, u"2000"_s, u"12"_s, u"31"_s}));
    // A null date leaves the whole struct at its defaults.
    EXPECT_EQ(chequeDateTexts(QDate()), ChequeDateTexts{});
}

} // namespace
