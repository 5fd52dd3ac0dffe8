#pragma once

#include "print/ReportTemplate.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVector>

#include <memory>

// The result of preparing a report: pages of placed objects, ready to paint and to inspect.
namespace velmora::print {

// How a text came to stand in its box: as it is, in a smaller font, or marked as too long
// (a text ending in "…", a number replaced by "###").
enum class TextFit : quint8 { Fits, Shrunk, Marked };

struct PlacedObject {
    // The template object as it stood when the report was prepared, shared by all its printings.
    std::shared_ptr<const ReportObject> source;
    QRectF pageRect;             // mm, from the sheet's top-left corner
    QString value;               // texts and barcodes: the evaluated text
    QImage picture;              // pictures: the image shown (set by the program, embedded or from its file)
    QString band;                // name of the band it came from
    int bandInstance = 0;        // which printing of a band on the page it belongs to (0, 1, ...)
    bool barcodeError = false;   // barcode data the symbology refused (painted as an error note)
    TextFit fit = TextFit::Fits; // texts: Shrunk paints at fontSize, Marked shows the marked `value`
    float fontSize = 0;          // texts: the size painted, points; 0: the object's own

    ObjectKind kind() const { return source->kind; }
    const QString &name() const { return source->name; }
    const QRectF &rect() const { return pageRect; }
    const QString &text() const { return value; }
    const QImage &image() const { return picture; }
    // The object as painted: the template object with the placed rectangle, text, font size and
    // picture.
    ReportObject object() const;
};

struct PreparedPage {
    int number = 0; // 1-based
    QSizeF size;    // sheet size, mm, orientation applied
    PaperFeed feed = PaperFeed::Sheet;
    QImage background; // non-printing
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
