#pragma once

#include <QDate>

// Dates written digit by digit rather than with QDate::toString: fixed widths, no locale involved.
// Shared by the date texts and the document numbers, which must agree on them.
namespace velmora::core {

// Writes value with exactly width digits (value < 10^width) at out; returns the new end.
inline char16_t *putDigits(char16_t *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// A valid date whose year fits the four digits these texts give it (1..9999).
inline bool yearInRange(const QDate &date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

} // namespace velmora::core
