/*
 * Turns dates into fixed-width text and reads typed dates back, one digit at a time. The public
 * formatters check the year range first, because dateText writes exactly four year digits and
 * checks nothing itself; shortDateTime builds on shortDate. parseDateText moves a single position
 * through the trimmed text with readNumber, and the first separator it meets decides what must
 * follow the month and the day.
 */
#include "core/DateText.h"

#include "core/DateDigits.h"

namespace velmora::core {

namespace {

// Built by hand rather than with QDate::toString: fixed digits, no locale involved.
QString dateText(const QDate &date, char16_t afterYear, char16_t afterMonth, char16_t afterDay)
{
    // Eight digits and at most three marks take 11 places.
    char16_t buf[12];
    char16_t *p = putDigits(buf, date.year(), 4);
    *p++ = afterYear;
    p = putDigits(p, date.month(), 2);
    *p++ = afterMonth;
    p = putDigits(p, date.day(), 2);
    // Zero means no mark after the day, as shortDate needs.
    if (afterDay)
        *p++ = afterDay;
    return QString(reinterpret_cast<const QChar *>(buf), int(p - buf));
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0xFF10 && u <= 0xFF19) // full-width digits
        return u - 0xFF10;
    return -1;
}

// Reads minDigits..maxDigits digits at pos; -1 when there are fewer or more.
int readNumber(const QString &s, qsizetype &pos, int minDigits, int maxDigits)
{
    int value = 0;
    int count = 0;
    while (pos < s.size()) {
        const int d = digitValue(s.at(pos));
        if (d < 0)
            break;
        // One digit too many fails the whole read rather than being left for the caller: in
        // "2024-123-1" the month stops at the 3.
        if (++count > maxDigits)
            return -1;
        value = value * 10 + d;
        ++pos;
    }
    return count < minDigits ? -1 : value;
}

} // namespace

QString deliveryDateText(const QDate &date)
{
    if (!yearInRange(date))
        return {};
    return dateText(date, u'年', u'月', u'日');
}

std::optional<QDate> parseDateText(const QString &text)
{
    const QString s = text.trimmed();
    qsizetype pos = 0;
    const int year = readNumber(s, pos, 4, 4);
    if (year < 0 || pos >= s.size())
        return std::nullopt;

    const char16_t sep = s.at(pos++).unicode();
    char16_t secondSep = 0;
    char16_t endMark = 0;
    // With "2024/5-3" the second separator must be "/", so the "-" is refused.
    switch (sep) {
    case u'-':
    case u'/':
    case u'.':
        secondSep = sep;
        break;
    case u'年':
        secondSep = u'月';
        endMark = u'日';
        break;
    default:
        return std::nullopt;
    }

    const int month = readNumber(s, pos, 1, 2);
    if (month < 0 || pos >= s.size() || s.at(pos).unicode() != secondSep)
        return std::nullopt;
    ++pos;
    const int day = readNumber(s, pos, 1, 2);
    if (day < 0)
        return std::nullopt;
    if (endMark) {
        if (pos >= s.size() || s.at(pos).unicode() != endMark)
            return std::nullopt;
        ++pos;
    }
    // Anything left over refuses the text, so "2024-5-3 10:00" is not cut down to its date.
    if (pos != s.size())
        return std::nullopt;

    // readNumber limits only the number of digits; month 0 or 13 is caught here.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString shortDate(const QDate &date)
{
    if (!yearInRange(date))
        return {};
    return dateText(date, u'-', u'-', 0);
}

QString shortDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid() || !yearInRange(dateTime.date()))
        return {};
    const QTime t = dateTime.time();
    char16_t buf[9];
    char16_t *p = putDigits(buf, t.hour(), 2);
    *p++ = u':';
    p = putDigits(p, t.minute(), 2);
    *p++ = u':';
    p = putDigits(p, t.second(), 2);
    return shortDate(dateTime.date()) + u' ' + QString(reinterpret_cast<const QChar *>(buf), int(p - buf));
}

} // namespace velmora::core
