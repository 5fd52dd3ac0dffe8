#include "core/PriceTax.h"

#include "core/Money.h"

#include <cfenv>
#include <cmath>

namespace velmora::core {

namespace {

double round9(long double value)
{
    if (!std::isfinite(static_cast<double>(value)))
        return static_cast<double>(value);
    constexpr long double scale = 1e9L;
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    const long double r = std::nearbyint(value * scale) / scale;
    return r == 0.0L ? 0.0 : static_cast<double>(r);
}

} // namespace

// Multiplying by 100 first keeps whole results whole: 113 at 13 % is exactly 100, where
// 113 / 1.13 would land one step below it.
double priceWithoutTax(double withTax, double ratePercent)
{
    return round9(static_cast<long double>(withTax) * 100.0L /
                  (100.0L + static_cast<long double>(ratePercent)));
}

double priceWithTax(double withoutTax, double ratePercent)
{
    return round9(static_cast<long double>(withoutTax) * (100.0L + static_cast<long double>(ratePercent)) /
                  100.0L);
}

bool isValidTaxRate(double ratePercent)
{
    return std::isfinite(ratePercent) && ratePercent >= MinTaxRate && ratePercent <= MaxTaxRate;
}

QString priceText(double value)
{
    return shortestDecimal(value);
}

} // namespace velmora::core
