#pragma once

#include "print/PreparedPage.h"
#include "print/ReportTemplate.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <optional>

namespace velmora::print {

// Decides how a text stands in its box, measured with the font the renderer paints it in: as it
// is, in a smaller font (TextFit::Shrunk, with the size to paint), or marked as too long
// (TextFit::Marked, with the text to paint). A number is never cut: a text holding one shrinks
// down to the object's minimum size, then its other values give way, and past that it becomes
// the overflow mark. Other texts follow the object's `overflow`: shrink first, or keep their
// size; either way what still does not fit ends in "…".
// Wrapped text fits when its lines fit the box's height; unwrapped text when every line fits
// its width. Keeps the fonts it measured with; not thread-safe.
class TextFitter {
  public:
    struct Result {
        TextFit fit = TextFit::Fits;
        double fontSize = 0; // Shrunk: points
        QString text;        // Marked: what is painted in place of the text
    };

    // Where the values of a text's expressions stand in it: numbers, which are never cut, and
    // texts, which give way to them. What lies between is the object's own wording.
    struct Span {
        qsizetype from = 0, to = 0;
        bool number = false;
    };
    using Spans = QVarLengthArray<Span, 4>; // most texts hold one or two values: no allocation

    TextFitter();
    ~TextFitter();
    TextFitter(const TextFitter &) = delete;
    TextFitter &operator=(const TextFitter &) = delete;

    // `text` in the object's box of `sizeMm` (the placed rectangle, padding included). A text
    // holding numbers that does not fit even at the minimum size is shortened in its text spans,
    // longest first, each ending in "…"; when that is not enough it shows the overflow mark.
    Result fit(const ReportObject &object, const QString &text, const QSizeF &sizeMm, const Spans &spans);
    static bool holdsNumber(const Spans &spans);
    // True when the text surely fits its box as it is (an estimate, no shaping): the quick
    // answer for the many short texts of a long report.
    bool plainlyFits(const ReportObject &object, const QString &text, const QSizeF &sizeMm);

    struct MetricsKey {
        QString family;
        double size;
        int style;
        double spacing;
        bool operator==(const MetricsKey &) const = default;
    };

    // Whether a text reads as a number: digits with thousands separators and a decimal point, a
    // sign, a currency in front ("￥", "USD"), "%" after. Such texts are never cut.
    static bool isNumberText(QStringView text);

    // For the designer: the object's text with each number it shows (a field with a number
    // format, a sum) at its widest, 999,999,999.99 in the object's format, and the spans of those
    // numbers; an empty text when it shows none.
    static QString widestNumbers(const ReportObject &object, Spans *spans);

    // The mark a number too wide for its box shows in place of its digits.
    static constexpr char16_t OverflowMark = u'#';
    static constexpr char16_t Ellipsis = u'\u2026';

  private:
    struct Metrics;
    enum class Estimate { Fits, TooWide, Unknown };
    Estimate estimated(const ReportObject &object, const QString &text, double innerWidth);
    Metrics &metrics(const ReportObject &object, double size);
    bool fitsAt(const ReportObject &object, const QString &text, const QSizeF &inner, double size);
    QString marked(const ReportObject &object, const QString &text, const QSizeF &inner);
    std::optional<QString> numberKept(const ReportObject &object, const QString &text, const QSizeF &inner,
                                      const Spans &spans);
    QString overflowMark(const ReportObject &object, const QSizeF &inner);

    QHash<MetricsKey, std::shared_ptr<Metrics>> m_metrics;
};

size_t qHash(const TextFitter::MetricsKey &key, size_t seed = 0);

} // namespace velmora::print
