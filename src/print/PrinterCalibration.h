#pragma once

#include "print/PreparedPage.h"
#include "print/ReportTemplate.h"

#include <QSizeF>
#include <QString>

// Printer calibration for pre-printed forms: many printers feed each form a little off (and
// some print a little larger or smaller), so the shop sets, per printer, an offset and a scale
// that printing applies to every page it sends to that printer. The template is never changed,
// so one template serves several printers, and PDF output is never shifted.
namespace velmora::print {

struct Calibration {
    double dxMm = 0;           // positive: to the right
    double dyMm = 0;           // positive: down
    double scalePercent = 100; // about the sheet's top-left corner

    bool isIdentity() const { return dxMm == 0 && dyMm == 0 && scalePercent == 100; }
    bool operator==(const Calibration &) const = default;
};

class PrinterCalibration {
  public:
    // Wider offsets or scales are never a feed error: they would only hide a wrong template or
    // a wrong paper size.
    static constexpr double MaxOffsetMm = 50;
    static constexpr double MinScalePercent = 50;
    static constexpr double MaxScalePercent = 200;

    // Empty when the values are within the limits, else the Chinese message saying which one
    // is wrong and what is allowed.
    static QString check(const Calibration &calibration);

    // The calibration of a printer, from [calibration] of the velmora.ini that PrinterMemory
    // names. None (identity) when nothing is stored, the file is not set, or the stored values
    // are damaged or outside the limits (a hand-edited file must not throw the print off the page).
    static Calibration load(const QString &printerName);
    // Stores it (an identity calibration removes the entry). Throws core::UserError with the
    // message of check() for values outside the limits, and when there is no printer or no
    // settings file to keep it in.
    static void save(const QString &printerName, const Calibration &calibration);

    // The key a printer name is stored under: QSettings treats '/' and '\' as group separators,
    // which Windows share names ("\\server\printer") contain.
    static QString keyOf(const QString &printerName);
};

// The page as the calibrated printer must receive it: every placed object scaled about the
// sheet's top-left corner (with its font, lines and frames), then moved by the offset. The
// sheet size, feed and background stay.
PreparedPage calibrated(const PreparedPage &page, const Calibration &calibration);

// A one-page template of a millimetre grid at the given sheet size and feed: light lines
// every millimetre, darker every 5, labelled every 10, and a cross 10 mm in from each
// corner, to see where a printer really puts things.
ReportTemplate alignmentGrid(QSizeF pageMm, PaperFeed feed);
// How far the corner crosses stand in from the sheet's edges, in mm.
constexpr double GridCrossInsetMm = 10;

} // namespace velmora::print
