#pragma once

#include <QString>
#include <QVariant>

class QFontMetrics;

namespace velmora::ui {

struct ColumnSpec;

// Display texts of grid values. Pure functions; no locale: the decimal point is
// "." and the thousands separator "," as the shop's printed forms use them.
class NumberFormat {
  public:
    // The shortest decimal form: up to 15 significant digits, no trailing zeros: 11.25, 0.1, 3.
    static QString shortest(double v);

    // Fixed decimals, for display only: fixed(2.5, 2) == "2.50". Rounds the value as
    // written with 15 significant digits, an exact half away from zero (2.675 -> "2.68").
    static QString fixed(double v, int decimals);

    // A display pattern of "0" (digit), "#" (optional digit), "." and ",":
    //   "0.00" -> 1234.5 gives "1234.50"; "#,##0.00" gives "1,234.50".
    // Up to three sections split by ";": positive;negative;zero. A negative section
    // is used with the absolute value (it writes its own sign); a zero section of
    // "#" only shows nothing. Text outside the digit placeholders is kept ("￥0.00").
    static QString pattern(double v, const QString &pattern);

    // A cell value as the column shows it. Null and empty values give "".
    static QString display(const QVariant &value, const ColumnSpec &column);

    // A figure as a cell `width` pixels wide shows it: whole, or, when it does not fit, a row of
    // "#" that is plainly not a figure. A number is never cut or elided.
    static QString fitted(const QString &figure, const QFontMetrics &metrics, int width);

    // True for the variant types a grid treats as numbers.
    static bool isNumber(const QVariant &value);
};

} // namespace velmora::ui
