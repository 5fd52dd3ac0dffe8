#pragma once

#include "print/ReportTemplate.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QFont;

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

} // namespace velmora::print
