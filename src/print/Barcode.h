#pragma once

#include "print/ReportTemplate.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;

// Barcode symbols through zint, as vector bars, so a printed or PDF symbol stays sharp at any
// resolution and scans.
namespace velmora::print {

struct BarcodeSymbol {
    QVector<QRectF> bars;  // dark modules, in symbol units, origin top-left, quiet zones included
    QSizeF size;           // symbol size in the same units
    QString humanText;     // the human-readable line (EAN-13 with its check digit)
    QString error;         // empty when the data was encoded
    bool isMatrix = false; // 2D symbol: scaled uniformly
    double modules = 0;    // 1D symbols: modules across, quiet zones included
    bool ok() const { return error.isEmpty(); }
};

class Barcode {
  public:
    // The smallest size (points) the human-readable line shrinks to.
    static constexpr double MinTextSize = 3.0;

    // Encodes the data (UTF-8; QR codes of non-Latin text carry the UTF-8 ECI).
    static BarcodeSymbol encode(BarcodeType type, const QString &data);

    // The first character of `data` the symbology cannot carry (Code 128 takes Latin-1, Code 39
    // its 43 characters, EAN-13 digits); empty when it can carry them all or the data is empty.
    static QString refusedCharacter(BarcodeType type, const QString &data);

    // The narrowest bar (mm) of the symbol printed `widthMm` wide; 0 when it cannot be encoded or
    // is a 2D symbol.
    static double moduleWidthMm(BarcodeType type, const QString &data, double widthMm);
    // The narrowest bar a printer of `dpi` prints so that it scans: 1.4 dots, so that rounding
    // each bar to whole dots keeps it within the symbology's tolerance, and never under 0.15 mm,
    // what a shop's scanner reads.
    static double minimumModuleMm(int dpi);

    // Data that shows what a symbol of the type looks like (the designer's sample for data that
    // comes from the report).
    static QString sampleData(BarcodeType type);

    // Paints a barcode object's symbol into its rectangle (mm): 1D symbols fill the width with
    // the human-readable line under them when showText; 2D symbols keep square modules, centred.
    // Data the symbology refuses paints the error note instead. Returns false in that case.
    static bool paint(QPainter &painter, const ReportObject &object, const QRectF &rectMm);
};

} // namespace velmora::print
