/*
 * Turns Access's day number into a calendar date and a clock time by splitting off the fraction,
 * rounding it to seconds and carrying a full day.
 */
#include "legacy/JetDate.h"

#include <cmath>

namespace velmora::legacy {

namespace {

// Access's own range: 100-01-01 to 9999-12-31 23:59:59.
constexpr double FirstDay = -657434.0;
constexpr double LastDay = 2958466.0;
constexpr qint64 SecondsPerDay = 86400;

} // namespace

std::optional<JetDateTime> jetDateTime(double days)
{
    // The fraction counts forward, so -657434.75 is still 100-01-01, at 18:00; the lower bound
    // therefore lies one day further down.
    if (!std::isfinite(days) || days <= FirstDay - 1 || days >= LastDay)
        return std::nullopt;
    const double whole = std::trunc(days);
    qint64 day = qint64(whole);
    qint64 seconds = std::llround(std::fabs(days - whole) * double(SecondsPerDay));
    if (seconds >= SecondsPerDay) {
        seconds -= SecondsPerDay;
        ++day;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return JetDateTime{date, QTime::fromMSecsSinceStartOfDay(int(seconds * 1000))};
}

} // namespace velmora::legacy
