#pragma once

#include <QString>
#include <optional>

namespace velmora::core {

// Price-tax conversion at a VAT rate given in percent (13 means 13 %). Results are
// rounded to nine decimals: value × 10^9 to the nearest integer, an exact half to the
// even neighbour, divided by 10^9, computed in extended precision.

// The tax-exclusive price of a tax-inclusive one: x × 100 / (100 + rate).
double priceWithoutTax(double withTax, double ratePercent);
// The tax-inclusive price of a tax-exclusive one: x × (100 + rate) / 100.
double priceWithTax(double withoutTax, double ratePercent);

// Rates a calculator accepts: 0 to 100 percent, both included.
constexpr double MinTaxRate = 0.0;
constexpr double MaxTaxRate = 100.0;
bool isValidTaxRate(double ratePercent);

// A result as the calculator shows it: the shortest decimal form (up to 15 significant
// digits, no trailing zeros, no thousands separators).
QString priceText(double value);

} // namespace velmora::core
