/*
 * Checks the money arithmetic: rounding to two and four decimals, the shortest decimal text,
 * reading typed or stored numbers, and the amount of a line. Rounding sends halves to the even
 * digit and judges a half by the decimal value, not by its binary approximation. Reading gives an
 * empty optional for what is not a number, which keeps a missing value apart from zero.
 */
#include "core/Money.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::core;

namespace {

TEST(Money, Round2HalfToEven)
{
    struct Case {
        double in;
        double out;
    };
    // A half goes to the even last digit: 0.125 falls to 0.12 and 0.135 rises to 0.14. Anything
    // beyond a half rises, so 0.0051 gives 0.01 where 0.005 gives 0. In 999999999999.995 the half
    // lifts an odd 9 and the carry runs through all digits. At 1e20 a double has no decimals left
    // to round.
    const std::vector<Case> cases = {
        {0.125, 0.12},
        {0.135, 0.14},
        {0.375, 0.38},
        {2.675, 2.68}, // 2.675 is 2.67499… in binary
        {1.005, 1.0},
        {1.015, 1.02},
        {2.665, 2.66},
        {-0.125, -0.12},
        {-2.675, -2.68},
        {1.005 * 3, 3.02}, // product 3.01499…: a half at 15 digits
        {0.145 * 3, 0.44},
        {0.1 + 0.2, 0.3},
        {1.2345, 1.23},
        {1.2351, 1.24},
        {0.004, 0.0},
        {0.005, 0.0},
        {0.015, 0.02},
        {0.0051, 0.01},
        {99.995, 100.0},
        {12.34, 12.34},
        {123456789.12, 123456789.12},
        {1e-300, 0.0},
        {999999999999.995, 1000000000000.0},
        {1234567890123.456, 1234567890123.46},
        {25000000000000.005, 25000000000000.0},
        {1e20, 1e20},
    };
    // EXPECT_EQ allows no tolerance, so the result must be the very double that the expected
    // literal gives.
    for (const Case &c : cases)
        EXPECT_EQ(round2(c.in), c.out) << "round2(" << c.in << ")";
}

TEST(Money, Round4HalfToEvenAsRound2Does)
{
    struct Case {
        double in;
        double out;
    };
    // The same rule two places further on: 1.23455 rises to 1.2346 and 1.23445 stays at 1.2344.
    // The row 123456789012.34565 keeps four decimals, sixteen digits in all; cutting it to fifteen
    // digits first would give .346 instead.
    const std::vector<Case> cases = {
        {0.00125, 0.0012},
        {0.00135, 0.0014},
        {1.23455, 1.2346},
        {1.23445, 1.2344},
        {2.67495, 2.675},
        {-0.00125, -0.0012},
        {0.1 + 0.2, 0.3},
        {0.33333333, 0.3333},
        {1.0005 * 3, 3.0015},
        {0.00004, 0.0},
        {0.00005, 0.0},
        {0.00015, 0.0002},
        {12.3456, 12.3456},
        {9999999999.99995, 10000000000.0},
        {123456789012.34565, 123456789012.3456},
        {1e20, 1e20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(round4(c.in), c.out) << "round4(" << c.in << ")";
    // Negative zero compares equal to zero, so only the sign bit can show it.
    EXPECT_FALSE(std::signbit(round4(-0.00001)));
}

TEST(Money, Round2NeverNegativeZeroAndKeepsNonFinite)
{
    EXPECT_FALSE(std::signbit(round2(-0.001)));
    EXPECT_FALSE(std::signbit(round2(-0.0)));
    // NaN is unequal even to itself, so it needs isnan where infinity can be compared directly.
    EXPECT_TRUE(std::isnan(round2(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(round2(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(Money, ShortestDecimal)
{
    struct Case {
        double in;
        QString out;
    };
    // At most fifteen significant digits are kept and trailing zeros dropped, which hides binary
    // noise: 0.1 + 0.2 gives 0.3. The value 123456789012345 just fits in plain form; 1e15 needs
    // sixteen digits and changes to exponent form.
    const std::vector<Case> cases = {
        {0, u"0"_s},
        {-0.0, u"0"_s},
        {12, u"12"_s},
        {12.5, u"12.5"_s},
        {1200, u"1200"_s},
        {-4, u"-4"_s},
        {0.1 + 0.2, u"0.3"_s},
        {0.05, u"0.05"_s},
        {1.15 * 3, u"3.45"_s},
        {123456789.12, u"123456789.12"_s},
        {0.000123, u"0.000123"_s},
        {1.0 / 3, u"0.333333333333333"_s},
        {2.0 / 3 * 1000, u"666.666666666667"_s},
        {123456789012345.0, u"123456789012345"_s},
        {-1234.5678, u"-1234.5678"_s},
        {1e15, u"1e+15"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shortestDecimal(c.in), c.out) << "shortestDecimal(" << c.in << ")";
}

TEST(Money, ParseNumberAccepts)
{
    struct Case {
        QString in;
        double out;
    };
    // Outer blanks, the ideographic space included, are ignored, and full-width digits, signs,
    // points and commas count as their plain forms. A digit is needed on only one side of the
    // point.
    const std::vector<Case> cases = {
        {u"12"_s, 12},         {u"12.5"_s, 12.5},    {u" 1,234.5 "_s, 1234.5}, {u"1,234,567"_s, 1234567},
        {u"-3"_s, -3},         {u"+3.25"_s, 3.25},   {u".5"_s, 0.5},           {u"-.5"_s, -0.5},
        {u"12."_s, 12},        {u"０.２５"_s, 0.25}, {u"１，２３４"_s, 1234},  {u"－７"_s, -7},
        {u"\u3000 8 \t"_s, 8}, {u"007"_s, 7},
    };
    for (const Case &c : cases) {
        const auto v = parseNumber(c.in);
        ASSERT_TRUE(v.has_value()) << c.in.toStdString();
        EXPECT_EQ(*v, c.out) << c.in.toStdString();
    }
    // Typed -0 must come back without its sign.
    EXPECT_FALSE(std::signbit(*parseNumber(u"-0"_s)));
}

TEST(Money, ParseNumberRejects)
{
    // Commas must split the whole part into groups of three after a first group of one to three
    // digits, so 1,23 and 1234,567 both fail, and none may follow the point. Exponents, hex, nan
    // and inf are refused although common converters read some of them. The last entry, a 1 with
    // 400 zeros, is beyond the range of a double.
    const std::vector<QString> cases = {
        u""_s,          u"   "_s,      u"abc"_s,  u"12a"_s,
        u"1 234"_s,     u"1.2.3"_s,    u"."_s,    u"-"_s,
        u"+-1"_s,       u"--1"_s,      u"1-"_s,   u"nan"_s,
        u"NaN"_s,       u"inf"_s,      u"1e5"_s,  u"1,23"_s,
        u"12,34,567"_s, u"1234,567"_s, u",123"_s, u"1,234."_s + u","_s,
        u"1.5,0"_s,     u"0x10"_s,     u"十二"_s, u"1"_s + QString(400, u'0'),
    };
    for (const QString &c : cases)
        EXPECT_FALSE(parseNumber(c).has_value()) << c.toStdString();
}

} // namespace

TEST(Money, NumberOfReadsStoredAndTypedValues)
{
    // An invalid variant and a typed null double both mean no value; converting the latter
    // directly would yield 0.
    EXPECT_EQ(numberOf(QVariant()), std::nullopt);
    EXPECT_EQ(numberOf(QVariant(QMetaType::fromType<double>())), std::nullopt);
    EXPECT_EQ(numberOf(u"  "_s), std::nullopt);
    EXPECT_EQ(numberOf(u"abc"_s), std::nullopt);
    EXPECT_EQ(numberOf(u" 1,234.5 "_s), 1234.5);
    EXPECT_EQ(numberOf(2.5), 2.5);
    EXPECT_EQ(numberOf(qint64(7)), 7.0);
}

TEST(Money, LineAmountIsTheFeesTimesTheQuantityToTheFen)
{
    struct Case {
        double quantity, production, output, design, amount;
    };
    // The sum of the fees is multiplied before rounding. With 3 × 0.335 the product 1.005 rounds
    // to 1.00, whereas rounding the fee first would give 3 × 0.34 = 1.02. A negative quantity
    // gives a negative amount.
    const std::vector<Case> cases = {
        {3, 20, 15, 0, 105},      {1, 60, 55, 80, 195},  {0, 5, 5, 5, 0},
        {-1, 20, 10, 0, -30},     {3, 0.335, 0, 0, 1.0}, // 1.005 at 15 digits: a half, to the even fen
        {2.5, 1.1, 0.2, 0, 3.25},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lineAmount(c.quantity, c.production, c.output, c.design), c.amount)
            << c.quantity << " × (" << c.production << " + " << c.output << " + " << c.design << ")";
}
