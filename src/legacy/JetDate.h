#pragma once

#include <QDate>
#include <QTime>
#include <optional>

namespace velmora::legacy {

// A Date/Time value of an Access file as the old program meant it.
struct JetDateTime {
    QDate date;
    QTime time; // to the second
};

// The stored number of a Date/Time field: whole days since 1899-12-30 and the time of day as
// the fraction. Before that day the whole part counts back while the fraction still counts
// forward (-1.25 is 1899-12-29 06:00). The time is rounded to the nearest second, and a time
// that rounds up to midnight belongs to the next day. nullopt for a number outside the dates
// Access can hold (years 100 to 9999) and for NaN.
std::optional<JetDateTime> jetDateTime(double days);

} // namespace velmora::legacy
