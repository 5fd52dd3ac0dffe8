/*
 * Checks the Chinese capital text of money amounts row by row against one table, and the empty
 * text given for non-finite amounts. The rows cover whole sums, sums with jiao and fen, zeros
 * inside and between the groups of four digits, sums of sixteen digits and more, rounding and
 * signs. Texts are compared exactly, so one 零 or 整 too many or too few fails a row.
 */
#include "core/Capitals.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using velmora::core::amountToCapitals;

namespace {

struct Case {
    double amount;
    QString text;
};

TEST(Capitals, TableOfAmounts)
{
    // 整 closes a text that has no fen digit: 1.5 ends in it, 1.05 does not. Skipped places
    // collapse into one 零, as in 壹亿零壹圆整 for 100000001, yet 100001000 has none because its last
    // group starts with a nonzero thousand. 1e16 + 20000 has seventeen digits; the leading 1 is
    // dropped and 贰万 is left.
    const std::vector<Case> cases = {
        // The reference table.
        {0, u"零圆整"_s},
        {0.05, u"伍分"_s},
        {0.5, u"伍角整"_s},
        {0.55, u"伍角伍分"_s},
        {1.05, u"壹圆零伍分"_s},
        {1.5, u"壹圆伍角整"_s},
        {20.07, u"贰拾圆零柒分"_s},
        {100, u"壹佰圆整"_s},
        {1001, u"壹仟零壹圆整"_s},
        {10010, u"壹万零壹拾圆整"_s},
        {10500, u"壹万零伍佰圆整"_s},
        {100000000, u"壹亿圆整"_s},
        {100001000, u"壹亿壹仟圆整"_s},
        {123456789.12, u"壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分"_s},
        {1000000000000, u"壹万亿圆整"_s},
        // Group texts and zeros.
        {0.01, u"壹分"_s},
        {0.99, u"玖角玖分"_s},
        {0.29, u"贰角玖分"_s}, // 0.29 × 100 is 28.999… in binary
        {1010, u"壹仟零壹拾圆整"_s},
        {10, u"壹拾圆整"_s},
        {101, u"壹佰零壹圆整"_s},
        {1000, u"壹仟圆整"_s},
        {10000, u"壹万圆整"_s},
        {100010000, u"壹亿零壹万圆整"_s},
        {10101, u"壹万零壹佰零壹圆整"_s},
        {100000001, u"壹亿零壹圆整"_s},
        {1000000000005, u"壹万亿零伍圆整"_s},
        {9999999999999998.0, u"玖仟玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾捌圆整"_s},
        {100.5, u"壹佰圆伍角整"_s},
        {100.05, u"壹佰圆零伍分"_s},
        {3.1, u"叁圆壹角整"_s},
        {2147483648.99, u"贰拾壹亿肆仟柒佰肆拾捌万叁仟陆佰肆拾捌圆玖角玖分"_s},
        // Digits above the sixteenth are dropped.
        {1e16, u"零圆整"_s},
        {1e16 + 20000, u"贰万圆整"_s},
        // Left open by the rules: rounded to the fen first, half to even; negatives signed.
        {1.004, u"壹圆整"_s},
        {0.125, u"壹角贰分"_s},
        {0.995, u"壹圆整"_s},
        {2.675, u"贰圆陆角捌分"_s},
        {0.1 + 0.2, u"叁角整"_s},
        {-1.05, u"负壹圆零伍分"_s},
        {-0.5, u"负伍角整"_s},
        {-0.001, u"零圆整"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(amountToCapitals(c.amount), c.text) << "amount " << c.amount;
}

TEST(Capitals, NonFiniteGivesEmptyText)
{
    // Empty text keeps these values apart from a zero amount, which reads 零圆整.
    EXPECT_TRUE(amountToCapitals(std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_TRUE(amountToCapitals(std::numeric_limits<double>::infinity()).isEmpty());
}

} // namespace
