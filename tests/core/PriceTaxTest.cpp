/*
 * Checks the price conversions by the text they end up as: a table row sends one amount through
 * priceWithoutTax and priceWithTax at a given rate, and priceText turns each result into the
 * string that is compared. Comparing text instead of doubles makes the rounding to nine decimals
 * part of what is tested. Separate cases cover the last decimal, values too small to show, and the
 * range of accepted rates.
 */
#include "core/PriceTax.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::core;

namespace {

// The rate is a percentage. Input 117 at 17 gives 117 / 1.17 = 100 and 117 * 1.17 = 136.89.
struct Case {
    double rate;
    double input;
    QString withoutTax; // priceWithoutTax(input) as shown
    QString withTax;    // priceWithTax(input) as shown
};

TEST(PriceTax, BothDirectionsAtTheOldAndTodaysRates)
{
    const std::vector<Case> cases = {
        {17, 117, u"100"_s, u"136.89"_s},
        {17, 100, u"85.47008547"_s, u"117"_s},
        {17, 1, u"0.854700855"_s, u"1.17"_s},
        {13, 113, u"100"_s, u"127.69"_s},
        {13, 100, u"88.495575221"_s, u"113"_s},
        {9, 109, u"100"_s, u"118.81"_s},
        {6, 0.01, u"0.009433962"_s, u"0.0106"_s},
        {0, 12.5, u"12.5"_s, u"12.5"_s},
        {100, 3, u"1.5"_s, u"6"_s},
        {13, 0, u"0"_s, u"0"_s},
        {13, -113, u"-100"_s, u"-127.69"_s},
        // 15 significant digits at most.
        {13, 123456789.12, u"109253795.681416"_s, u"139506171.7056"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", input " << c.input);
        EXPECT_EQ(priceText(priceWithoutTax(c.input, c.rate)), c.withoutTax);
        EXPECT_EQ(priceText(priceWithTax(c.input, c.rate)), c.withTax);
    }
}

TEST(PriceTax, ResultsKeepNineDecimals)
{
    // 1/3 at 0 %: the tenth decimal is dropped, not shown.
    EXPECT_EQ(priceText(priceWithoutTax(1.0 / 3.0, 0)), u"0.333333333"_s);
    // 2/3: the ninth decimal rounds up.
    EXPECT_EQ(priceText(priceWithTax(2.0 / 3.0, 0)), u"0.666666667"_s);
    // Far below the ninth decimal: zero, never "-0".
    EXPECT_EQ(priceText(priceWithoutTax(-1e-12, 13)), u"0"_s);
}

TEST(PriceTax, RateLimits)
{
    for (double ok : {0.0, 6.0, 9.0, 13.0, 17.0, 100.0})
        EXPECT_TRUE(isValidTaxRate(ok)) << ok;
    // NaN is listed because both "below 0" and "above 100" are false for it, so a check built only
    // from those two would accept it.
    for (double bad : {-5.0, -0.001, 100.5, 1000.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(isValidTaxRate(bad)) << bad;
}

} // namespace
