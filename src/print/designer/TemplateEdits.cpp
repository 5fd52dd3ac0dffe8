/*
 * Changes a template in memory: places, moves, resizes, renames and removes objects and bands, and
 * sets page geometry and pictures. The edits find their target through the selection's page plus a
 * band or object index, and write straight into the template they are given. Those that add or
 * remove something also rewrite the selection, because the old indexes no longer fit. Rectangles
 * of moved, resized or changed objects go through tidy(), and pictures through withinLimits(),
 * before they are stored.
 */
#include "print/designer/TemplateEdits.h"

#include "core/UserError.h"
#include "print/TemplateXml.h"
#include "print/designer/DesignerNames.h"
#include "print/designer/DesignerScene.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Arithmetic on tenths of a millimetre leaves binary noise (12.799999); keep files tidy.
double tidy(double mm)
{
    // Three decimals are kept: 0.1 + 0.2 gives 0.30000000000000004, which is scaled to about 300,
    // rounded and divided back to 0.3.
    return std::round(mm * 1000.0) / 1000.0;
}

// Also keeps the rectangle inside what the template reader accepts, so that a saved file
// always loads again (a far-flung nudge or a huge typed size would otherwise be refused).
QRectF tidy(const QRectF &r, ObjectKind kind)
{
    const double limit = TemplateXml::MaxLengthMm;
    auto clampPos = [limit](double v) { return std::clamp(tidy(v), -limit, limit); };
    const QPointF topLeft(clampPos(r.left()), clampPos(r.top()));
    // A line is kept as two end points, so its width or height may be negative: from (10, 10) to
    // (4, 10) is a width of -6. Clamping the size to zero or more, as for the other kinds, would
    // flatten such a line.
    if (kind == ObjectKind::Line)
        return QRectF(topLeft, QPointF(clampPos(r.right()), clampPos(r.bottom())));
    return QRectF(topLeft,
                  QSizeF(std::clamp(tidy(r.width()), 0.0, limit), std::clamp(tidy(r.height()), 0.0, limit)));
}

// The template reader refuses embedded pictures above its limit; shrink rather than write a
// file that would not load again.
QImage withinLimits(const QImage &image)
{
    const int side = TemplateXml::MaxImageSide;
    // A null image has width and height 0, so it comes back unchanged and can clear a picture.
    // Otherwise the longer side decides: a picture twice the limit wide and once the limit high
    // ends up at the limit by half of it.
    if (image.width() <= side && image.height() <= side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QSizeF defaultSize(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return {40, 6};
    case ObjectKind::Picture:
        return {30, 20};
    case ObjectKind::Barcode:
        return {50, 15};
    case ObjectKind::Line:
        // Height 0 makes a new line horizontal.
        return {40, 0};
    case ObjectKind::Rect:
        return {40, 20};
    }
    return {40, 6};
}

double defaultHeight(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return 20;
    case BandKind::PageHeader:
    case BandKind::PageFooter:
        return 10;
    case BandKind::MasterData:
        return 8;
    }
    return 10;
}

Band titleBand()
{
    // The band for a page that has none yet. It is 40 mm high, where a title band added through
    // addBand() gets 20 from defaultHeight().
    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = DesignerNames::namePrefix(BandKind::ReportTitle) + u'1';
    title.height = 40;
    return title;
}

ReportObject &objectAt(ReportTemplate &t, const DesignerSelection &sel, ObjectRef ref)
{
    // The result points into the template's own lists, so use it before objects or bands are added
    // or removed. The index counts within the band, and the band within page sel.page.
    Q_ASSERT(ref.isValid());
    return t.pages[sel.page].bands[ref.band].objects[ref.index];
}

// The one selected object, or nullptr when there are none or several.
ReportObject *selectedObject(ReportTemplate &t, const DesignerSelection &sel)
{
    return sel.objects.size() == 1 ? &objectAt(t, sel, sel.objects.first()) : nullptr;
}

} // namespace

int TemplateEdits::targetBand(const DesignerSelection &sel)
{
    // A selected object wins over sel.band. With objects from several bands selected, the first in
    // the list decides.
    return sel.objects.isEmpty() ? sel.band : sel.objects.first().band;
}

ReportPage TemplateEdits::defaultPage()
{
    ReportPage page;
    page.bands.append(titleBand());
    return page;
}

void TemplateEdits::addObject(ReportTemplate &t, DesignerSelection &sel, ObjectKind kind)
{
    ReportPage &page = t.pages[sel.page];
    int band = targetBand(sel);
    if (band < 0) {
        // The first band down the page, as the designer draws it.
        const QVector<QRectF> rects = DesignerScene::bandRects(page);
        // The strict comparison keeps the earlier band when two start at the same height. On a
        // page without bands the loop leaves -1, which the next step handles.
        for (int b = 0; b < rects.size(); ++b)
            if (band < 0 || rects[b].top() < rects[band].top())
                band = b;
    }
    if (band < 0) {
        page.bands.prepend(titleBand());
        band = 0;
    }
    ReportObject o;
    o.kind = kind;
    o.name = DesignerNames::freeName(DesignerNames::namePrefix(kind), t.objectNames());
    // Cascade new objects so that they do not hide each other.
    const double step = 3.0 * (page.bands[band].objects.size() % 8);
    // Each object already in the band shifts the new one by 3 mm both ways: the first sits at (2,
    // 2), the third at (8, 8), and the ninth starts again at (2, 2).
    o.rect = QRectF(QPointF(2 + step, 2 + step), defaultSize(kind));
    if (kind == ObjectKind::Text)
        o.text = u"文本"_s;
    else if (kind == ObjectKind::Barcode)
        o.text = u"123456789012"_s;
    page.bands[band].objects.append(o);
    // The object was appended, so its index is the last one in the band. Clearing sel.band leaves
    // the object as the only thing selected.
    sel.objects = {{band, int(page.bands[band].objects.size()) - 1}};
    sel.band = -1;
}

void TemplateEdits::deleteObjects(ReportTemplate &t, DesignerSelection &sel)
{
    // From the back, so that the indexes still to remove stay valid.
    QList<ObjectRef> refs = sel.objects;
    // Each ref must be in the list once: a second removal at the same index would take the object
    // that moved up into the gap.
    std::sort(refs.begin(), refs.end(), std::greater<>());
    for (const ObjectRef &ref : std::as_const(refs))
        t.pages[sel.page].bands[ref.band].objects.removeAt(ref.index);
    sel.objects.clear();
    sel.band = -1;
}

void TemplateEdits::moveObjects(ReportTemplate &t, const DesignerSelection &sel, const QList<ObjectRef> &refs,
                                QPointF deltaMm)
{
    for (const ObjectRef &ref : refs) {
        ReportObject &o = objectAt(t, sel, ref);
        // The refs need not be selected; sel only supplies the page.
        o.rect = tidy(o.rect.translated(deltaMm), o.kind);
    }
}

void TemplateEdits::resizeObject(ReportTemplate &t, const DesignerSelection &sel, ObjectRef ref,
                                 const QRectF &rectMm)
{
    ReportObject &o = objectAt(t, sel, ref);
    o.rect = tidy(rectMm, o.kind);
}

void TemplateEdits::changeObject(ReportTemplate &t, const DesignerSelection &sel, const ObjectChange &change)
{
    if (ReportObject *o = selectedObject(t, sel)) {
        change(*o);
        // Runs after the change because the callback may set any field, the rectangle and the kind
        // included.
        o->rect = tidy(o->rect, o->kind);
    }
}

void TemplateEdits::renameObject(ReportTemplate &t, const DesignerSelection &sel, const QString &name)
{
    ReportObject *o = selectedObject(t, sel);
    // Tested before the duplicate check, which would otherwise find the object's own name and
    // refuse a rename that changes nothing.
    if (!o || o->name == name)
        return;
    if (name.isEmpty())
        throw core::UserError(u"对象名称不能为空"_s);
    if (t.objectNames().contains(name))
        throw core::UserError(u"对象名称“%1”已经存在"_s.arg(name));
    o->name = name;
}

void TemplateEdits::setPicture(ReportTemplate &t, const DesignerSelection &sel, const QImage &image)
{
    if (ReportObject *o = selectedObject(t, sel)) {
        o->image = withinLimits(image);
        // Without its file name, the object has just the embedded image as its source.
        o->pictureFile.clear();
    }
}

void TemplateEdits::addBand(ReportTemplate &t, DesignerSelection &sel, BandKind kind)
{
    // Names are gathered from all pages, not just the current one, so the new band's name is free
    // in the whole template.
    QStringList names;
    for (const ReportPage &p : std::as_const(t.pages))
        for (const Band &b : p.bands)
            names << b.name;
    Band band;
    band.kind = kind;
    band.name = DesignerNames::freeName(DesignerNames::namePrefix(kind), names);
    band.height = defaultHeight(kind);
    ReportPage &page = t.pages[sel.page];
    page.bands.append(band);
    sel.objects.clear();
    sel.band = int(page.bands.size()) - 1;
}

void TemplateEdits::deleteBand(ReportTemplate &t, DesignerSelection &sel)
{
    const int band = targetBand(sel);
    // Leaving the template untouched makes TemplateEditCommand::create() return no command.
    if (band < 0)
        return;
    t.pages[sel.page].bands.removeAt(band);
    sel.objects.clear();
    sel.band = -1;
}

void TemplateEdits::resizeBand(ReportTemplate &t, const DesignerSelection &sel, int band, double heightMm)
{
    // A drag past the band's top gives a negative height, which becomes 0: 8 mm less 10 mm is
    // stored as 0, not -2.
    t.pages[sel.page].bands[band].height = tidy(std::max(0.0, heightMm));
}

void TemplateEdits::changeBand(ReportTemplate &t, const DesignerSelection &sel, const BandChange &change)
{
    // Reads sel.band and not targetBand(), so a band is not changed merely because one of its
    // objects is selected.
    if (sel.band >= 0)
        change(t.pages[sel.page].bands[sel.band]);
}

void TemplateEdits::setPageGeometry(ReportTemplate &t, const DesignerSelection &sel,
                                    const ReportPage &geometry)
{
    // Copies the geometry fields one by one, because assigning the whole page would also replace
    // its bands and background.
    ReportPage &page = t.pages[sel.page];
    page.paper = geometry.paper;
    page.customSize = geometry.customSize;
    page.landscape = geometry.landscape;
    page.feed = geometry.feed;
    page.margins = geometry.margins;
}

void TemplateEdits::setBackground(ReportTemplate &t, const DesignerSelection &sel, const QImage &image)
{
    ReportPage &page = t.pages[sel.page];
    page.background = withinLimits(image);
    page.backgroundFile.clear(); // embedded: the template travels with its picture
}

} // namespace velmora::print
