/*
 * Compiles the text of report objects into literal and expression parts and turns values into
 * display text. compile() finds the brackets and hands their content to parseExpression(), which
 * sets the kind and names of a part but looks up no data. formatValue() is a separate step for a
 * value already fetched; it reads numbers through toNumber() and writes them through
 * formatNumber(). All of it is stateless.
 */
#include "print/Expression.h"

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Works by exclusion, so letters of any script pass, and so do '-' and '#'. An empty name is
// refused.
bool isIdentifier(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.isSpace() || c == u'.' || c == u'"' || c == u'[' || c == u']' || c == u'(' || c == u')' ||
            c == u'<' || c == u'>' || c == u'\'' || c == u',' || c == u'+' || c == u'*' || c == u'/' ||
            c == u'=')
            return false;
    return true;
}

// "ds."field"" or "ds.field" -> (ds, field)
bool parseFieldRef(QStringView s, QString *dataset, QString *field)
{
    s = s.trimmed();
    // The first dot separates the names, so a quoted field may hold further dots: Bill."a.b" gives
    // Bill and a.b. Unquoted, a.b.c is refused because b.c is not an identifier. A dot at the
    // start means an empty data set name and is refused too.
    const qsizetype dot = s.indexOf(u'.');
    if (dot <= 0)
        return false;
    const QStringView ds = s.left(dot).trimmed();
    QStringView f = s.mid(dot + 1).trimmed();
    if (!isIdentifier(ds))
        return false;
    // Quotes allow spaces, brackets and operators in a field name, but not an empty name or
    // another quote inside.
    if (f.size() >= 2 && f.front() == u'"' && f.back() == u'"') {
        f = f.mid(1, f.size() - 2);
        if (f.isEmpty() || f.contains(u'"'))
            return false;
    } else if (!isIdentifier(f)) {
        return false;
    }
    *dataset = ds.toString();
    *field = f.toString();
    // The outputs are written only on success, so parseExpression() can go on to try a variable
    // with both still empty.
    return true;
}

// One bracketed expression; false when it is not one (the text then stays literal).
bool parseExpression(QStringView inner, ExprPart *part)
{
    // Tried from the most specific form to the least. The fixed words come first and ignore case,
    // so [date] is the date and cannot name a variable; a plain name is tried last because it
    // would match those words too.
    const QStringView s = inner.trimmed();
    auto is = [&](QLatin1StringView word) { return s.compare(word, Qt::CaseInsensitive) == 0; };
    if (is("PAGE"_L1) || is("PAGE#"_L1)) {
        part->kind = ExprPart::Kind::Page;
        return true;
    }
    if (is("TOTALPAGES"_L1) || is("TOTALPAGES#"_L1)) {
        part->kind = ExprPart::Kind::TotalPages;
        return true;
    }
    if (is("DATE"_L1)) {
        part->kind = ExprPart::Kind::Date;
        return true;
    }
    if (is("TIME"_L1)) {
        part->kind = ExprPart::Kind::Time;
        return true;
    }
    if (is("LINE"_L1) || is("LINE#"_L1)) {
        part->kind = ExprPart::Kind::Line;
        return true;
    }
    // Accepts spaces between the name and the parenthesis. The last character is known to be ')',
    // so once the rest starts with '(' it has at least two characters and cutting one off each end
    // is valid.
    auto function = [&](QLatin1StringView name, QStringView *arg) {
        if (s.size() < name.size() + 2 || !s.startsWith(name, Qt::CaseInsensitive) || s.back() != u')')
            return false;
        const QStringView rest = s.mid(name.size()).trimmed();
        if (rest.isEmpty() || rest.front() != u'(')
            return false;
        *arg = rest.mid(1, rest.size() - 2).trimmed();
        return true;
    };
    QStringView arg;
    if (function("SUM"_L1, &arg)) {
        // A bad argument ends the attempt: [SUM(x)] has no data set, so the whole bracket stays
        // literal text.
        if (!parseFieldRef(arg, &part->dataset, &part->field))
            return false;
        part->kind = ExprPart::Kind::Sum;
        return true;
    }
    if (function("COUNT"_L1, &arg)) {
        if (!isIdentifier(arg))
            return false;
        part->kind = ExprPart::Kind::Count;
        part->dataset = arg.toString();
        return true;
    }
    if (parseFieldRef(s, &part->dataset, &part->field)) {
        part->kind = ExprPart::Kind::Field;
        return true;
    }
    // <NAME> and NAME give the same variable; the angle brackets are not kept in the part.
    QStringView name = s;
    if (name.size() > 2 && name.front() == u'<' && name.back() == u'>')
        name = name.mid(1, name.size() - 2).trimmed();
    if (isIdentifier(name)) {
        part->kind = ExprPart::Kind::Variable;
        part->text = name.toString();
        return true;
    }
    return false;
}

// Expects digits only, with no sign or decimal point. A comma goes in wherever the digits left are
// a multiple of three: 1234567 has 6 left at index 1 and 3 left at index 4, giving 1,234,567.
QString groupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString formatNumber(double v, const DisplayFormat &format)
{
    if (format.kind != DisplayFormat::Kind::Number)
        return core::shortestDecimal(v);
    const int d = std::clamp(format.decimals, 0, 10);
    // Two decimals round like every amount of the system; other widths half to even too.
    const double scale = std::pow(10.0, d);
    // nearbyint rounds halves to even in the default rounding mode: 0.25 with one decimal becomes
    // 2.5, then 2, then 0.2. From 1e15 up the value is left unscaled, as a double has almost no
    // digits left there for a fraction.
    double r = d == 2 ? core::round2(v) : (std::abs(v) < 1e15 ? std::nearbyint(v * scale) / scale : v);
    // Negative zero equals zero but prints a sign: -0.04 with one decimal rounds to -0.0 and is
    // replaced by plain 0.
    if (r == 0)
        r = 0; // no "-0.00"
    QString s = QString::number(r, 'f', d);
    if (!format.thousands)
        return s;
    // The sign is taken off before grouping, or it would count as a digit and -123456 would become
    // -,123,456.
    const bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    const qsizetype point = s.indexOf(u'.');
    const QString intPart = point < 0 ? s : s.left(point);
    const QString frac = point < 0 ? QString() : s.mid(point);
    return (negative ? u"-"_s : QString()) + groupThousands(intPart) + frac;
}

} // namespace

bool CompiledText::usesTotalPages() const
{
    for (const ExprPart &p : parts)
        if (p.kind == ExprPart::Kind::TotalPages)
            return true;
    return false;
}

// Scans once from left to right, collecting literal text until an expression is recognised.
// Neighbouring literal characters end up in one part, and an empty text gives no parts.
CompiledText Expression::compile(const QString &text)
{
    CompiledText out;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // The closing bracket of this expression; quoted field names may hold ']'.
        qsizetype j = i + 1;
        bool quoted = false;
        while (j < n && (quoted || text[j] != u']')) {
            if (text[j] == u'"')
                quoted = !quoted;
            // An unquoted '[' starts a new attempt, so the earlier one is given up: "[a [PAGE]"
            // becomes the literal "[a " followed by the page number.
            if (!quoted && text[j] == u'[')
                break;
            ++j;
        }
        ExprPart part;
        if (j < n && text[j] == u']' && parseExpression(QStringView(text).mid(i + 1, j - i - 1), &part)) {
            if (!literal.isEmpty()) {
                out.parts.append({ExprPart::Kind::Literal, literal, {}, {}});
                literal.clear();
            }
            out.parts.append(part);
            i = j + 1;
        } else {
            // Only the bracket itself becomes literal and the scan goes on right behind it, so an
            // expression further inside is still found.
            literal += c;
            ++i;
        }
    }
    if (!literal.isEmpty())
        out.parts.append({ExprPart::Kind::Literal, literal, {}, {}});
    return out;
}

// On failure returns 0 and sets *ok to false, which lets callers tell a real zero from a text that
// is no number.
double Expression::toNumber(const QVariant &value, bool *ok)
{
    bool good = false;
    double v = 0;
    const int type = value.typeId();
    if (core::isNumberType(type) || type == QMetaType::Bool) {
        v = value.toDouble(&good);
    } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString s = value.toString().trimmed();
        v = s.toDouble(&good);
        // A second try without commas reads grouped amounts: "1,234.50" fails at first and then
        // gives 1234.5.
        if (!good && s.contains(u',')) {
            QString t = s;
            t.remove(u',');
            v = t.toDouble(&good);
        }
    }
    // Texts such as "nan" and "inf" parse as doubles, so they are turned away here before they can
    // spoil a sum.
    if (!good || !std::isfinite(v))
        v = 0, good = false;
    if (ok)
        *ok = good;
    return v;
}

// The first branch that can show the value wins: number, date, zero text, bool, then plain text. A
// value that does not fit its format falls through and is shown as it is instead of vanishing.
QString Expression::formatValue(const QVariant &value, const DisplayFormat &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    if (core::isNumberType(type) ||
        (format.kind == DisplayFormat::Kind::Number && type == QMetaType::QString)) {
        bool ok = false;
        const double v = toNumber(value, &ok);
        if (ok) {
            if (format.hideZeros && v == 0)
                return {};
            return formatNumber(v, format);
        }
    }
    if (format.kind == DisplayFormat::Kind::Date || type == QMetaType::QDate ||
        type == QMetaType::QDateTime) {
        const QString pattern = format.pattern.isEmpty() ? u"yyyy-MM-dd"_s : format.pattern;
        if (type == QMetaType::QDate)
            return value.toDate().toString(pattern);
        // Without a pattern of its own a date-time shows its time as well.
        if (type == QMetaType::QDateTime)
            return value.toDateTime().toString(format.pattern.isEmpty() ? u"yyyy-MM-dd HH:mm:ss"_s : pattern);
        if (format.kind == DisplayFormat::Kind::Date) {
            const QString s = value.toString().trimmed();
            // Only the first ten characters are read, so an ISO date followed by a time still
            // parses; a text that is no date goes on to the plain output below.
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid())
                return d.toString(pattern);
        }
    }
    // Reached by texts without a number format: "0.00" disappears, while any other number text
    // keeps its own spelling.
    if (format.hideZeros && type == QMetaType::QString) {
        bool ok = false;
        const double v = toNumber(value, &ok);
        if (ok && v == 0)
            return {};
    }
    if (type == QMetaType::Bool)
        return value.toBool() ? u"True"_s : u"False"_s;
    return value.toString();
}

} // namespace velmora::print
