/*
 * Turns numbers and cell values into display text. display picks the route for a number: the
 * column's pattern if it has one, else its fixed decimals, else the shortest form or the variant's
 * own text. pattern chooses a section and formatSection fills it in. Both fixed and formatSection
 * round through roundedDecimal, which works on decimal text and drops the sign, so each of them
 * decides on the minus afterwards, from the rounded digits.
 */
#include "ui/NumberFormat.h"

#include "core/Money.h"
#include "ui/ColumnSpec.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

// Expects bare digits, without sign or point. A comma goes in where the count of digits still to
// come is a multiple of three: 1234567 gets one before index 1 and one before index 4, giving
// 1,234,567.
QString groupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// |v| rounded to `decimals` places as "int.frac" (no point when decimals is 0). The
// value is first written with 15 significant digits and that decimal text is rounded,
// an exact half away from zero, so 2.675 (binary 2.67499999...) shows as 2.68 as the
// operators expect from the figures they typed.
QString roundedDecimal(double v, int decimals)
{
    const QString e = QString::number(std::fabs(v), 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    int pointPos = e.mid(ePos + 1).toInt() + 1; // digits before the point
    // Values below 1 get leading zeros so that one digit stands before the point. 0.05 is
    // 5.0...e-02, so pointPos is -1; two zeros go in front, and 005... with pointPos 1 reads 0.05.
    if (pointPos <= 0) {
        digits.prepend(QString(1 - pointPos, u'0'));
        pointPos = 1;
    }
    const int keep = pointPos + decimals;
    // digits[keep] decides the rounding, so it has to exist: 1e20 with 2 decimals has 15 digits
    // here and needs 24.
    if (digits.size() < keep + 1)
        digits.append(QString(keep + 1 - digits.size(), u'0'));
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
        // Carries the round-up leftwards. 9.999 with 2 decimals keeps 999; every 9 turns to 0 and
        // the loop runs off the front, so a 1 is prepended and the point moves on by one: 10.00.
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++pointPos;
        }
    }
    QString intPart = digits.left(pointPos);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    return decimals > 0 ? intPart + u'.' + digits.mid(pointPos) : intPart;
}

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// Literal text of a pattern section, with quotes removed.
QString literal(const QString &s)
{
    QString out = s;
    out.remove(u'"');
    out.remove(u'\'');
    return out;
}

// writeSign is false when the section chosen already expresses the sign, so that no second minus
// appears.
QString formatSection(double v, const QString &section, bool writeSign)
{
    int first = -1;
    int lastPos = -1;
    for (int i = 0; i < section.size(); ++i) {
        if (isPlaceholder(section[i])) {
            if (first < 0)
                first = i;
            lastPos = i;
        }
    }
    if (first < 0) // no digits at all: the section is a fixed text
        return literal(section);

    const QString prefix = literal(section.left(first));
    const QString suffix = literal(section.mid(lastPos + 1));
    const QString body = section.mid(first, lastPos - first + 1);

    const qsizetype dot = body.indexOf(u'.');
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool grouping = intPart.contains(u',');
    // Only the counts of 0 and # matter, not their order. "#,##0.0#" asks for at least one integer
    // digit and one to two decimals: 1234.5 is rounded to 1234.50, loses its last zero and shows
    // as 1,234.5.
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = minFrac + int(fracPart.count(u'#'));

    const bool negative = v < 0;
    QString digits = roundedDecimal(v, maxFrac);
    QString intDigits = digits.section(u'.', 0, 0);
    QString fracDigits = maxFrac > 0 ? digits.section(u'.', 1, 1) : QString();
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // Without a 0 before the point, a lone zero is dropped: 0.5 in "#.00" gives ".50", and 0 in
    // "#" gives no digits.
    if (intDigits == u"0"_s && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    // Grouping follows the padding so that padded zeros are grouped as well: 7 in "0,000" gives
    // 0,007.
    if (grouping)
        intDigits = groupThousands(intDigits);

    QString number = intDigits;
    if (!fracDigits.isEmpty())
        number += u'.' + fracDigits;

    // A value that rounds to zero shows no sign.
    bool allZero = true;
    for (QChar c : number) {
        if (c.isDigit() && c != u'0') {
            allZero = false;
            break;
        }
    }
    const QString sign = (writeSign && negative && !allZero) ? u"-"_s : QString();
    // The minus stands after the prefix, next to the digits: -5 in "￥0.00" gives ￥-5.00.
    return prefix + sign + number + suffix;
}

} // namespace

QString NumberFormat::shortest(double v)
{
    return core::shortestDecimal(v);
}

QString NumberFormat::fixed(double v, int decimals)
{
    // Infinity and NaN are written without an exponent, which roundedDecimal needs to find the
    // point.
    if (!std::isfinite(v))
        return QString::number(v);
    const QString s = roundedDecimal(v, std::max(0, decimals));
    // "-0.00" for a tiny negative reads as a debt; show it as zero.
    const bool nonZero = std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c != u'0'; });
    return v < 0 && nonZero ? u'-' + s : s;
}

QString NumberFormat::pattern(double v, const QString &pattern)
{
    if (!std::isfinite(v))
        return QString::number(v);
    const QStringList sections = pattern.split(u';');
    // Tests the value before rounding: 0.001 in "0.00;-0.00;#" still takes the first section and
    // shows 0.00.
    if (v == 0 && sections.size() >= 3)
        return formatSection(v, sections[2], false);
    if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(std::fabs(v), sections[1], false);
    // Negative values also come here when the pattern has no negative section or an empty one, and
    // then get their minus from writeSign.
    return formatSection(v, sections[0], true);
}

bool NumberFormat::isNumber(const QVariant &value)
{
    return core::isNumberType(value.typeId());
}

QString NumberFormat::display(const QVariant &value, const ColumnSpec &column)
{
    if (value.isNull() || !value.isValid())
        return {};

    bool isNum = isNumber(value);
    double number = 0;
    if (isNum) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString && column.isNumeric()) {
        // Numeric columns fed with texts (as some drivers hand back money) still format.
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        // A text that does not parse leaves isNum false and is returned unchanged by the switch
        // below.
        const std::optional<double> parsed = core::parseNumber(text);
        isNum = parsed.has_value();
        number = parsed.value_or(0);
    }

    if (isNum) {
        // Only an exact zero is hidden; 0.001 with two decimals still shows 0.00.
        if (column.hideZero && number == 0)
            return {};
        if (!column.displayFormat.isEmpty())
            return pattern(number, column.displayFormat);
        if (column.decimals >= 0)
            return fixed(number, column.decimals);
        // Integers keep their own text, because a large 64-bit value would lose digits on its way
        // through a double.
        const int type = value.typeId();
        if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::QString)
            return shortest(number);
        return value.toString();
    }

    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    default:
        return value.toString();
    }
}

QString NumberFormat::fitted(const QString &figure, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(figure) <= width)
        return figure;
    // At least 1, as it is the divisor below.
    const int mark = std::max(1, metrics.horizontalAdvance(u'#'));
    // As many marks as fit, but at least one in the narrowest cell and at most 40: a width of 50
    // with 8-pixel marks gives 6.
    return QString(std::clamp(width / mark, 1, 40), u'#');
}

} // namespace velmora::ui
