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
    bool ok() const { return error.isEmpty(); }
};

class Barcode {
  public:
    // Encodes the data (UTF-8; QR codes of non-Latin text carry the UTF-8 ECI).
    static BarcodeSymbol encode(BarcodeType type, const QString &data);

    // Data that shows what a symbol of the type looks like (the designer's sample for data that
    // comes from the report).
    static QString sampleData(BarcodeType type);

    // Paints a barcode object's symbol into its rectangle (mm): 1D symbols fill the width with
    // the human-readable line under them when showText; 2D symbols keep square modules, centred.
    // Data the symbology refuses paints the error note instead. Returns false in that case.
    static bool paint(QPainter &painter, const ReportObject &object, const QRectF &rectMm);
};

} // namespace velmora::print
