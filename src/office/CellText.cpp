/*
 * Turns spreadsheet cell values into text: variants by their type, and serial day numbers by what
 * the cell's number format stands for. builtinFormatKind() classifies a format id and
 * formatCodeKind() a format string; the NumberKind they return is what serialText() takes.
 * Variants and serials share dateTimeText(), so dates read alike from both. No state is kept
 * between calls.
 */
#include "office/CellText.h"

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

QString dateTimeText(const QDate &date, const QTime &time)
{
    QString text = date.toString(u"yyyy-MM-dd"_s);
    // Midnight counts as no time, so a date at 00:00:00 shows the date alone.
    if (time.isValid() && time != QTime(0, 0))
        text += u' ' + time.toString(u"HH:mm:ss"_s);
    return text;
}

} // namespace

QString plainText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return core::shortestDecimal(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dateTimeText(dt.date(), dt.time());
    }
    default:
        return value.toString();
    }
}

NumberKind builtinFormatKind(int id)
{
    // Id 22 holds a date and a time; Date suits it because serialText() adds the time to a date.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58)
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return NumberKind::Time;
    return NumberKind::Plain;
}

// Reads the first section only. An m may mean months or minutes, so it decides only when nothing
// else does: mmm is Date, h:mm is Time, and yyyy-mm-dd hh:mm is Date because a date wins over a
// time.
NumberKind formatCodeKind(const QString &code)
{
    bool date = false;
    bool time = false;
    bool month = false;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = code.at(i);
        if (ch == u';')
            break;
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i; // the next character is literal text or padding
            continue;
        }
        if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed times such as [h] or [mm] repeat one letter; a colour such as [Magenta]
            // fails the count.
            if (!inner.isEmpty() && (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's') &&
                inner.count(inner.at(0)) == inner.size())
                time = true;
            i = end;
            continue;
        }
        const QChar lower = ch.toLower();
        if (code.mid(i, 5).compare(u"AM/PM"_s, Qt::CaseInsensitive) == 0) {
            time = true;
            i += 4;
        } else if (code.mid(i, 3).compare(u"A/P"_s, Qt::CaseInsensitive) == 0) {
            time = true;
            i += 2;
        } else if (code.mid(i, 7).compare(u"General"_s, Qt::CaseInsensitive) == 0) {
            i += 6;
        } else if (lower == u'y' || lower == u'd') {
            date = true;
        } else if (lower == u'h' || lower == u's') {
            time = true;
        } else if (lower == u'm') {
            month = true;
        }
    }
    if (date)
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    return month ? NumberKind::Date : NumberKind::Plain;
}

QString serialText(double serial, NumberKind kind, bool date1904)
{
    // 2958465 is 9999-12-31, so serials past that day stay numbers.
    if (kind == NumberKind::Plain || !std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return core::shortestDecimal(serial);
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * 86400.0);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds and becomes day 2 at 00:00:00.
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (kind == NumberKind::Time)
        return time.toString(u"HH:mm:ss"_s);

    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(qint64(days));
    } else {
        // Serial 1 is 1900-01-01 and Excel counts a 29 February 1900 that never was
        // (serial 60), so from serial 61 on the count starts one day earlier.
        if (days < 1)
            return core::shortestDecimal(serial);
        // Serial 59 gives 1900-02-28 and serial 61 gives 1900-03-01.
        date =
            days < 61 ? QDate(1899, 12, 31).addDays(qint64(days)) : QDate(1899, 12, 30).addDays(qint64(days));
        // QDate cannot hold this day, so its text is written directly.
        if (days == 60)
            return u"1900-02-29"_s + (time == QTime(0, 0) ? QString() : u' ' + time.toString(u"HH:mm:ss"_s));
    }
    return dateTimeText(date, time);
}

} // namespace velmora::office
