#pragma once

#include "print/ReportTemplate.h"

#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <QVector>

// The result of preparing a report: pages of placed objects, ready to paint and to inspect.
namespace velmora::print {

struct PlacedObject {
    // A copy of the template object with its rectangle moved to page coordinates (mm, from the
    // sheet's top-left corner) and, for texts and barcodes, its text evaluated.
    ReportObject object;
    QString band;   // name of the band it came from
    int bandInstance = 0; // which printing of a band on the page it belongs to (0, 1, ...)
    bool barcodeError = false; // barcode data the symbology refused (painted as an error note)

    ObjectKind kind() const { return object.kind; }
    const QString &name() const { return object.name; }
    const QRectF &rect() const { return object.rect; }
    const QString &text() const { return object.text; }
};

struct PreparedPage {
    int number = 0;        // 1-based
    QSizeF size;           // sheet size, mm, orientation applied
    QImage background;     // non-printing
    QVector<PlacedObject> objects;

    // Texts of the visible text objects in placement order.
    QStringList texts() const;
    // The same texts, one line per row of the page: texts of one band standing at the same
    // height are joined by " | ", left to right. Line breaks inside a text read "\n".
    QStringList textLines() const;
    // Objects of one kind / of one name, in placement order.
    QVector<const PlacedObject *> ofKind(ObjectKind kind) const;
    QVector<const PlacedObject *> named(const QString &name) const;
};

} // namespace velmora::print
