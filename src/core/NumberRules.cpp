#include "core/NumberRules.h"

#include "core/DateDigits.h"

#include <cstdint>

using namespace Qt::Literals::StringLiterals;

namespace velmora::core {

namespace {

QString datePrefix(const QDate &day, bool withDay)
{
    if (!yearInRange(day))
        return {};
    char16_t buf[8];
    char16_t *p = putDigits(buf, day.year(), 4);
    p = putDigits(p, day.month(), 2);
    if (withDay)
        p = putDigits(p, day.day(), 2);
    return QString(reinterpret_cast<const QChar *>(buf), int(p - buf));
}

} // namespace

QString notePrefix(const QDate &today, const QString &monthDayFormat, const QString &customFormat)
{
    const QString mode = monthDayFormat.trimmed();
    if (mode == u"每月从1开始"_s)
        return datePrefix(today, false);
    if (mode == u"每天从1开始"_s)
        return datePrefix(today, true);
    return customFormat;
}

QString purchasePrefix(const QDate &today)
{
    return datePrefix(today, false);
}

QString sequenceText(qint64 n)
{
    // Magnitude as unsigned so that the lowest qint64 does not overflow.
    const std::uint64_t magnitude = n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
    QString digits = QString::number(magnitude);
    if (digits.size() < 4)
        digits.prepend(QString(4 - digits.size(), u'0'));
    if (n < 0)
        digits.prepend(u'-');
    return digits;
}

std::optional<qint64> sequenceFromNumber(const QString &number)
{
    if (number.size() < 4)
        return std::nullopt;
    qint64 n = 0;
    // Accumulates left to right: "0012" gives 0, 0, 1, 12.
    for (qsizetype i = number.size() - 4; i < number.size(); ++i) {
        const char16_t c = number.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return n;
}

std::optional<qint64> sequenceInSeries(const QString &number, const QString &prefix)
{
    if (!number.startsWith(prefix))
        return std::nullopt;
    const QStringView rest = QStringView(number).mid(prefix.size());
    // Eighteen digits always fit a qint64.
    if (rest.size() < 4 || rest.size() > 18 || (rest.size() > 4 && rest.front() == u'0'))
        return std::nullopt;
    qint64 n = 0;
    for (const QChar c : rest) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace velmora::core
