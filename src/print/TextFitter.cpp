#include "print/TextFitter.h"

#include "print/Expression.h"
#include "print/Renderer.h"

#include <QTextLayout>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Lengths within this many font units (1/100 mm) count as fitting: rounding, not a cut.
constexpr double Slack = 2.0;

// Glyphs, not UTF-16 units: a character outside the BMP takes one digit box too.
QStringList glyphsOf(QStringView line)
{
    QStringList out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        out << line.mid(i, n).toString();
        i += n - 1;
    }
    return out;
}

QString stripEnd(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

} // namespace

struct TextFitter::Metrics {
    QFont font;
    QFontMetricsF fm;
    QHash<char16_t, double> advances; // of single characters, for the quick estimate
    explicit Metrics(const QFont &f) : font(f), fm(f) {}

    // The width of a line of plain characters as the sum of theirs: within a few percent of
    // the shaped width, which is measured only when the estimate is close to the box.
    double estimate(QStringView line)
    {
        double w = 0;
        for (const QChar c : line) {
            auto it = advances.constFind(c.unicode());
            if (it == advances.constEnd()) {
                if (advances.size() > 4096)
                    advances.clear();
                it = advances.insert(c.unicode(), fm.horizontalAdvance(c));
            }
            w += it.value();
        }
        return w;
    }
};

TextFitter::TextFitter() = default;
TextFitter::~TextFitter() = default;

bool TextFitter::isNumberText(QStringView text)
{
    // [-+][¥￥$€|USD|HKD|EUR|RMB][-+]d[d,]*[.d+][%], scanned by hand: every field of every row
    // of a statement passes here.
    QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() >= 64)
        return false;
    auto sign = [&t] {
        if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+'))
            t = t.mid(1);
    };
    auto isDigit = [](QChar c) { return c.isDigit(); };
    sign();
    if (!t.isEmpty() && (t.front() == u'¥' || t.front() == u'￥' || t.front() == u'$' || t.front() == u'€'))
        t = t.mid(1);
    else
        for (const char16_t *code : {u"USD", u"HKD", u"EUR", u"RMB"})
            if (t.startsWith(QStringView(code))) {
                t = t.mid(3);
                break;
            }
    sign();
    if (t.isEmpty() || !isDigit(t.front()))
        return false;
    qsizetype i = 0;
    while (i < t.size() && (isDigit(t[i]) || t[i] == u','))
        ++i;
    if (i < t.size() && t[i] == u'.') {
        const qsizetype dot = ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        if (i == dot)
            return false;
    }
    if (i < t.size() && t[i] == u'%')
        ++i;
    return i == t.size();
}

size_t qHash(const TextFitter::MetricsKey &k, size_t seed)
{
    return qHashMulti(seed, k.family, k.size, k.style, k.spacing);
}

TextFitter::Metrics &TextFitter::metrics(const ReportObject &object, double size)
{
    const MetricsKey key{object.font.family, size,
                         int(object.font.bold) | int(object.font.italic) << 1 |
                             int(object.font.underline) << 2 | int(object.pitch > 0) << 3,
                         object.wordWrap ? object.charSpacing : 0.0};
    auto it = m_metrics.constFind(key);
    if (it == m_metrics.constEnd()) {
        // Shrunk sizes vary with every text: keep the set small.
        if (m_metrics.size() >= 512)
            m_metrics.clear();
        ReportObject sized = object;
        sized.font.size = size;
        it = m_metrics.insert(key, std::make_shared<Metrics>(Renderer::objectFont(sized)));
    }
    return *it.value();
}

// One unwrapped line's width as the renderer lays it out (font units), and whether each of its
// characters fits its cell when the object gives every character a cell of its own.
static double lineWidth(const ReportObject &o, const QFontMetricsF &fm, const QString &line, bool *cellsFit)
{
    if (o.pitch > 0 || o.charSpacing != 0) {
        const QStringList glyphs = glyphsOf(line);
        const double pitch = o.pitch * Renderer::FontUnitsPerMm;
        double width = 0;
        for (const QString &g : glyphs) {
            const double advance = fm.horizontalAdvance(g);
            if (o.pitch > 0 && advance > pitch + Slack && cellsFit)
                *cellsFit = false;
            width += o.pitch > 0 ? pitch : advance;
        }
        if (o.pitch <= 0 && glyphs.size() > 1)
            width += o.charSpacing * Renderer::FontUnitsPerMm * double(glyphs.size() - 1);
        return width;
    }
    return fm.horizontalAdvance(line);
}

static bool wrapped(const ReportObject &o)
{
    return o.wordWrap && o.pitch <= 0;
}

bool TextFitter::fitsAt(const ReportObject &o, const QString &text, const QSizeF &inner, double size)
{
    const Metrics &m = metrics(o, size);
    if (wrapped(o)) {
        const QRectF r =
            m.fm.boundingRect(QRectF(0, 0, inner.width(), 1e7), Qt::AlignLeft | Qt::TextWordWrap, text);
        return r.width() <= inner.width() + Slack && r.height() <= inner.height() + Slack;
    }
    bool cellsFit = true;
    for (const QString &line : text.split(u'\n'))
        if (lineWidth(o, m.fm, line, &cellsFit) > inner.width() + Slack)
            return false;
    return cellsFit;
}

QString TextFitter::marked(const ReportObject &o, const QString &text, const QSizeF &inner)
{
    const Metrics &m = metrics(o, o.font.size);
    const QString ellipsis(QChar{Ellipsis});
    // A line cut short: its characters up to where "…" still fits after them.
    auto shortened = [&](const QString &line) -> QString {
        QStringList glyphs = glyphsOf(stripEnd(line));
        while (!glyphs.isEmpty() &&
               lineWidth(o, m.fm, glyphs.join(QString()) + ellipsis, nullptr) > inner.width() + Slack)
            glyphs.removeLast();
        return stripEnd(glyphs.join(QString())) + ellipsis;
    };
    QStringList out;
    if (!wrapped(o)) {
        for (const QString &line : text.split(u'\n'))
            out << (lineWidth(o, m.fm, line, nullptr) > inner.width() + Slack ? shortened(line) : line);
        return out.join(u'\n');
    }
    // Wrapped: the lines the box's height holds (at least one), the last ending in "…".
    const double step = m.fm.lineSpacing();
    const int room = std::max(1, int((inner.height() + m.fm.leading() + Slack) / step));
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, m.font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(inner.width());
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    const bool cut = lines.size() > room;
    for (qsizetype i = 0; i < lines.size() && i < room; ++i) {
        const QString line = stripEnd(lines[i]);
        const bool last = i + 1 == room && cut;
        out << (last || lineWidth(o, m.fm, line, nullptr) > inner.width() + Slack ? shortened(line) : line);
    }
    return out.join(u'\n');
}

std::optional<QString> TextFitter::numberKept(const ReportObject &o, const QString &text, const QSizeF &inner,
                                              const Spans &spans)
{
    const double size = std::clamp(o.minFontSize, 1.0, std::clamp(o.font.size, 1.0, 500.0));
    // The text's values that may give way, with what is left of each.
    struct Part {
        qsizetype from, to;
        qsizetype kept;
    };
    QVector<Part> parts;
    for (const Span &s : spans)
        if (!s.number && s.to > s.from)
            parts.append({s.from, s.to, s.to - s.from});
    const QString ellipsis(QChar{Ellipsis});
    auto compose = [&] {
        QString out;
        qsizetype at = 0;
        for (const Part &p : std::as_const(parts)) {
            out += QStringView(text).mid(at, p.from - at);
            out += QStringView(text).mid(p.from, p.kept);
            if (p.kept < p.to - p.from)
                out += ellipsis;
            at = p.to;
        }
        out += QStringView(text).mid(at);
        return out;
    };
    for (;;) {
        Part *longest = nullptr;
        for (Part &p : parts)
            if (p.kept > 0 && (!longest || p.kept > longest->kept))
                longest = &p;
        if (!longest)
            break;
        longest->kept -= std::max<qsizetype>(1, longest->kept / 6);
        const QString candidate = compose();
        if (fitsAt(o, candidate, inner, size))
            return candidate;
    }
    return std::nullopt;
}

QString TextFitter::overflowMark(const ReportObject &o, const QSizeF &inner)
{
    // As many marks as the box holds at the object's size: plainly not a figure.
    const Metrics &m = metrics(o, o.font.size);
    const double one = o.pitch > 0 ? o.pitch * Renderer::FontUnitsPerMm
                                   : m.fm.horizontalAdvance(QString(QChar(OverflowMark)));
    const int n = std::clamp(int((inner.width() + Slack) / std::max(one, 1.0)), 1, 40);
    return QString(n, QChar(OverflowMark));
}

QString TextFitter::widestNumbers(const ReportObject &o, Spans *spans)
{
    const CompiledText compiled = Expression::compile(o.text);
    QString out;
    bool any = false;
    for (const ExprPart &p : compiled.parts) {
        const qsizetype before = out.size();
        const bool number = p.kind == ExprPart::Kind::Sum ||
                            (p.kind == ExprPart::Kind::Field && o.format.kind == DisplayFormat::Kind::Number);
        if (p.kind == ExprPart::Kind::Literal) {
            out += p.text;
            continue;
        }
        if (!number)
            continue;
        DisplayFormat format = o.format;
        format.hideZeros = false;
        out += Expression::formatValue(999999999.99, format);
        spans->append({before, out.size(), true});
        any = true;
    }
    return any ? out : QString();
}

bool TextFitter::holdsNumber(const Spans &spans)
{
    return std::any_of(spans.begin(), spans.end(), [](const Span &s) { return s.number; });
}

TextFitter::Estimate TextFitter::estimated(const ReportObject &o, const QString &text, double innerWidth)
{
    if (wrapped(o) || o.pitch > 0 || text.isRightToLeft())
        return Estimate::Unknown;
    // Plain characters on one line (no surrogates, nothing that joins): estimated, and only
    // texts close to the box's width measured.
    for (const QChar c : text)
        if (c == u'\n' || c.isSurrogate() || c.category() == QChar::Mark_NonSpacing)
            return Estimate::Unknown;
    const double width =
        metrics(o, std::clamp(o.font.size, 1.0, 500.0)).estimate(text) +
        o.charSpacing * Renderer::FontUnitsPerMm * double(std::max<qsizetype>(0, text.size() - 1));
    if (width <= innerWidth * 0.97)
        return Estimate::Fits;
    return width > innerWidth * 1.03 + Slack ? Estimate::TooWide : Estimate::Unknown;
}

bool TextFitter::plainlyFits(const ReportObject &o, const QString &text, const QSizeF &sizeMm)
{
    const double inner = (sizeMm.width() - 2 * o.padding) * Renderer::FontUnitsPerMm;
    return text.isEmpty() || (inner > 0 && estimated(o, text, inner) == Estimate::Fits);
}

TextFitter::Result TextFitter::fit(const ReportObject &o, const QString &text, const QSizeF &sizeMm,
                                   const Spans &spans)
{
    const bool number = holdsNumber(spans);
    const double k = Renderer::FontUnitsPerMm;
    const QSizeF inner((sizeMm.width() - 2 * o.padding) * k, (sizeMm.height() - 2 * o.padding) * k);
    // A box with no room inside is a line or a marker, not a place for text.
    if (text.isEmpty() || inner.width() <= 0 || inner.height() <= 0)
        return {};
    const double size = std::clamp(o.font.size, 1.0, 500.0);
    const Estimate estimate = estimated(o, text, inner.width());
    if (estimate == Estimate::Fits)
        return {};
    if (estimate != Estimate::TooWide && fitsAt(o, text, inner, size))
        return {};
    const double smallest = std::clamp(o.minFontSize, 1.0, size);
    if ((number || o.overflow == TextOverflow::Shrink) && smallest < size &&
        fitsAt(o, text, inner, smallest)) {
        // The largest size in tenths of a point that fits.
        int lo = int(std::ceil(smallest * 10)), hi = int(std::floor(size * 10)) - 1;
        if (!fitsAt(o, text, inner, lo / 10.0))
            return {TextFit::Shrunk, smallest, {}};
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (fitsAt(o, text, inner, mid / 10.0))
                lo = mid;
            else
                hi = mid - 1;
        }
        return {TextFit::Shrunk, lo / 10.0, {}};
    }
    if (number) {
        // At the smallest size, so the figures keep as much room as they can.
        if (std::optional<QString> kept = numberKept(o, text, inner, spans))
            return {TextFit::Marked, smallest, std::move(*kept)};
        return {TextFit::Marked, 0, overflowMark(o, inner)};
    }
    return {TextFit::Marked, 0, marked(o, text, inner)};
}

} // namespace velmora::print
