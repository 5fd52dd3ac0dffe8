#pragma once

#include "print/ReportTemplate.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <memory>

class QPainter;
class QTextLayout;

// The one painter of report content. Preview, print, PDF, the designer and the render command
// all paint through these functions, so they draw the same pixels.
//
// Coordinates: the painter's user space must be millimetres (scale it so 1.0 = 1 mm before
// calling). Each function saves and restores the painter's state.
namespace velmora::print {

struct PaintOptions {
    // Designer view: draws a faint outline for objects without a frame, shows expressions
    // as written, draws hidden objects greyed instead of skipping them.
    bool designMode = false;
    // Draw the non-printing background picture (preview and designer, never the printer).
    bool drawBackground = false;
};

class Renderer {
  public:
    // Paints one object whose rectangle is offset by `origin` (mm). Text objects paint their
    // `text` as it stands (a prepared page holds evaluated text; the designer holds the
    // expression). Invisible objects are skipped unless designMode.
    static void paintObject(QPainter &painter, const ReportObject &object, QPointF origin = {},
                            const PaintOptions &options = {});

    // Paints the objects of a band whose top-left lies at `origin` (mm), in object order.
    static void paintBand(QPainter &painter, const Band &band, QPointF origin,
                          const PaintOptions &options = {});

    // Paints a page's background picture over the whole sheet `sheetMm` (0,0,w,h).
    static void paintBackground(QPainter &painter, const QImage &background, const QSizeF &sheetMm);

    // The font used to paint text of the given spec: the family when installed, else a CJK font
    // whose PDF text extracts exactly (WenQuanYi Zen Hei), with that as glyph fallback.
    // Pixel size is in hundredths of a millimetre; painting scales by 1/100.
    static QFont resolveFont(const FontSpec &spec);
    // The font a text object is painted in: resolveFont, with the spacing of wrapped text.
    static QFont objectFont(const ReportObject &object);

    // Height (mm) a text needs in an object of the given width when word-wrapped with the
    // object's font, padding and spacing. Used by band stretching.
    static double textHeightMm(const ReportObject &object, const QString &text, double widthMm);

    // Loads a picture file (absolute, or relative to baseDir), refusing files over the size
    // limits of the template format and anything that is not a regular file (a FIFO, a
    // device); a null image when it cannot be read.
    static QImage loadPicture(const QString &file, const QString &baseDir);
    static constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

    // Scale of the font space: units per millimetre.
    static constexpr double FontUnitsPerMm = 100.0;
};

// The fonts and text layouts an ObjectPainter keeps: hand one to each page's painter to reuse
// layouts from page to page of one output. Belongs to one paint device; not thread-safe.
class TextCache {
  public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache &) = delete;
    TextCache &operator=(const TextCache &) = delete;

    // Layouts kept before the cache starts over; bounds memory on long reports of unique texts.
    static constexpr int MaxLayouts = 8192;

    struct Block; // a text laid out for a box
    struct Key {
        int font;
        QString text;
        QSizeF box; // wrapped text: the box it was laid out in
        bool operator==(const Key &) const = default;
    };

  private:
    friend class ObjectPainter;
    struct KnownFont {
        FontSpec spec;
        double spacing = 0; // letter spacing of wrapped text, font units
        QFont font;
    };
    QVector<KnownFont> m_fonts;
    QHash<Key, std::shared_ptr<Block>> m_blocks;
};

size_t qHash(const TextCache::Key &key, size_t seed = 0);

// Paints many objects in one pass, as a prepared page does: the same pixels as paintObject for
// each object, but the painter is put into font units once, a text's clip is set only when its
// text would reach past its box, and the layout of a text seen before (a date, a customer, an
// amount repeated down a statement) is reused. This keeps a page of a thousand cells cheap for
// the PDF writer and the printer, whose cost grows with every change of the painter's state.
//
// The painter's user space must be millimetres when the pass starts; it is restored when the
// pass ends. Lives for one pass over one painter (the cached layouts belong to its device).
class ObjectPainter {
  public:
    // `cache` may be shared by the painters of several pages of one output; without one the
    // painter keeps its own for its pass.
    explicit ObjectPainter(QPainter &painter, TextCache *cache = nullptr);
    ~ObjectPainter();
    ObjectPainter(const ObjectPainter &) = delete;
    ObjectPainter &operator=(const ObjectPainter &) = delete;

    // A text object standing at `rect` (mm, page coordinates) showing `text`; `object` gives
    // its style, `fontSize` (points, when above 0) the size a text shrunk to fit is painted at.
    // Invisible objects are skipped.
    void paintText(const ReportObject &object, const QRectF &rect, const QString &text, double fontSize = 0);
    // Any object, through Renderer::paintObject.
    void paintObject(const ReportObject &object);

  private:
    QPainter &m_painter;
    QTransform m_mm;
    std::unique_ptr<TextCache> m_ownCache;
    TextCache *m_cache;
    int m_font = -1; // index into the cache's fonts of the font the painter holds; -1 none yet

    void useFont(const ReportObject &object, double fontSize);
};

} // namespace velmora::print
