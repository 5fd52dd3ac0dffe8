#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace velmora::core {

// Rounds to two decimals: value × 100 to the nearest integer, an exact half to the
// even integer, divided by 100. "Exact half" is judged on the value written with
// 15 significant digits, so 2.675 (binary 2.67499999…) and 1.005 × 3 count as halves
// and go to 2.68 and 3.02, while 0.125 goes to 0.12. From 10^12 on, 15 significant
// digits do not reach below the fen, so such values are rounded on their binary value.
// NaN and infinities are returned unchanged; a result of zero is never -0.
double round2(double value);

// The same rule to four decimals: how money values (amounts, fees, totals) are held and
// stored, on both engines. Exact halves of the fourth decimal go to the even neighbour,
// judged on the 15-significant-digit form; from 10^10 on on the binary value.
double round4(double value);

// Amounts from here on no longer round to the fen in a double and do not fit the money
// columns: typed values, line amounts and totals are refused beyond it.
constexpr double AmountLimit = 1e12;

// The value with up to 15 significant digits, no trailing zeros and no exponent for
// ordinary amounts ("12.5", "0.3", "1200", "-4"); exponent form only below 10^-10 or
// from 10^15 on. Zero is "0", never "-0".
QString shortestDecimal(double value);

// Reads a number as an operator types it: surrounding blanks, an optional sign,
// thousands separators in their places ("1,234.5"), full-width digits, sign,
// point and comma. Rejects empty text, any other character, exponents, NaN,
// infinities and values out of the double range.
std::optional<double> parseNumber(const QString &text);

// A stored or typed value as a number: a number as it is, a text as parseNumber reads it;
// null, empty text and text that is no number give nothing.
std::optional<double> numberOf(const QVariant &value);

// Whether a value of this type (QVariant::typeId()) is a number: the integer and floating-point
// types, not bool, not text.
bool isNumberType(int typeId);

// The amount of a delivery line: (制作费 + 出片费 + 设计费) × 数量, rounded to the fen.
double lineAmount(double quantity, double productionFee, double outputFee, double designFee);

} // namespace velmora::core
