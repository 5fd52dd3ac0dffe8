#pragma once

#include "print/ReportTemplate.h"
#include "print/designer/DesignerSelection.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>

namespace velmora::print {

// The designer's edits of a template, one function per kind of edit, on the model alone (no
// widget, no undo stack): the designer wraps each call into one TemplateEditCommand.
//
// Every function works on page `sel.page` of `t`; object refs and band indexes address that
// page and must be valid (the designer only passes what it shows). Commands of the toolbar
// and the property panel act on the selection; mouse gestures name what they moved. Functions
// that change what should be selected afterwards update `sel`. Lengths are millimetres;
// rectangles and band heights are rounded to 1/1000 mm and kept within what the template
// reader accepts, so that a saved template always loads again.
class TemplateEdits {
  public:
    using ObjectChange = std::function<void(ReportObject &)>;
    using BandChange = std::function<void(Band &)>;

    // A new object of that kind, named "<prefix><n>", in the band of the first selected object
    // or the selected band; else in the top band of the page, or in a new title band on a page
    // without bands. The new object becomes the selection.
    static void addObject(ReportTemplate &t, DesignerSelection &sel, ObjectKind kind);
    // Removes the selected objects and clears the selection.
    static void deleteObjects(ReportTemplate &t, DesignerSelection &sel);
    static void moveObjects(ReportTemplate &t, const DesignerSelection &sel, const QList<ObjectRef> &refs,
                            QPointF deltaMm);
    static void resizeObject(ReportTemplate &t, const DesignerSelection &sel, ObjectRef ref,
                             const QRectF &rectMm);
    // Applies a property change to the one selected object; nothing when not exactly one is.
    static void changeObject(ReportTemplate &t, const DesignerSelection &sel, const ObjectChange &change);
    // Renames the one selected object. Throws core::UserError for an empty name or one another
    // object has: the program finds objects by name.
    static void renameObject(ReportTemplate &t, const DesignerSelection &sel, const QString &name);
    // Embeds the picture in the one selected object (a null image clears it); shrinks it to what
    // the template reader accepts.
    static void setPicture(ReportTemplate &t, const DesignerSelection &sel, const QImage &image);

    // A new band of that kind at the end of the page, named "<prefix><n>", selected.
    static void addBand(ReportTemplate &t, DesignerSelection &sel, BandKind kind);
    // Removes the band of the first selected object, or the selected band, with its objects.
    static void deleteBand(ReportTemplate &t, DesignerSelection &sel);
    static void resizeBand(ReportTemplate &t, const DesignerSelection &sel, int band, double heightMm);
    // Applies a property change to the selected band; nothing when no band is selected.
    static void changeBand(ReportTemplate &t, const DesignerSelection &sel, const BandChange &change);

    // Takes paper, orientation and margins from `geometry`.
    static void setPageGeometry(ReportTemplate &t, const DesignerSelection &sel, const ReportPage &geometry);
    // Embeds the background picture (a null image clears it), dropping any background file.
    static void setBackground(ReportTemplate &t, const DesignerSelection &sel, const QImage &image);

    // The band commands of the selection act on: the first selected object's, or the selected
    // band; -1 when neither.
    static int targetBand(const DesignerSelection &sel);
    // What the designer shows for a template without pages: one page with a title band.
    static ReportPage defaultPage();
};

} // namespace velmora::print
