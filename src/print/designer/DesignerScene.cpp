/*
 * Lays out one report page as graphics items and turns mouse input into selection changes and edit
 * signals. setPage computes the band rectangles, then creates the page, band and object items, and
 * the item lists are indexed like the model so that an ObjectRef finds its item. A press picks the
 * selection and the gesture, moves only preview the result on the items, and the release emits one
 * signal with the final value. The selection is held here as indexes rather than item pointers,
 * which lets it outlive a rebuild. applySelectionToItems must run after each change to it.
 */
#include "print/designer/DesignerScene.h"

#include "print/designer/BandItem.h"
#include "print/designer/DesignerNames.h"
#include "print/designer/PageItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Order of bands down a first printed page; footers are placed apart, on the bottom margin.
int stackRank(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return 0;
    case BandKind::PageHeader:
        return 1;
    case BandKind::MasterData:
        return 2;
    case BandKind::ReportSummary:
        return 3;
    case BandKind::PageFooter:
        return 4;
    }
    // Reached only by a value outside the enum, which then stacks with the data bands.
    return 2;
}

// On-screen side of a resize handle; handleSizeMm converts it to scene units.
constexpr double HandlePixels = 7.0;
// Pointer travel in screen pixels, horizontal plus vertical, before a press counts as a drag.
constexpr int DragStartPixels = 3;

} // namespace

DesignerScene::DesignerScene(QObject *parent) : QGraphicsScene(parent)
{
    setBackgroundBrush(QColor(200, 200, 204));
}

// Works in two passes over the display order: the first stacks everything except footers and sums
// the footer heights, the second places the footers, which needs both results. On a 297 mm sheet
// with a 10 mm bottom margin, a 15 mm footer starts at 272; if the other bands end at 280, it
// starts at 280 instead.
QVector<QRectF> DesignerScene::bandRects(const ReportPage &page)
{
    const QSizeF sheet = page.pageSize();
    const double left = page.margins.left();
    // Margins wider than the sheet would give a negative width, so at least 1 mm is kept.
    const double width = std::max(1.0, sheet.width() - page.margins.left() - page.margins.right());
    QVector<int> order(page.bands.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so bands of the same kind keep their model order. Only the index list is sorted; the
    // results are stored under the original band index.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return stackRank(page.bands[a].kind) < stackRank(page.bands[b].kind);
    });

    QVector<QRectF> rects(page.bands.size());
    double y = page.margins.top();
    double footerHeight = 0;
    for (int i : std::as_const(order)) {
        const Band &band = page.bands[i];
        if (band.kind == BandKind::PageFooter) {
            footerHeight += band.height;
            continue;
        }
        rects[i] = QRectF(left, y, width, band.height);
        y += band.height;
    }
    // Footers on the bottom margin as printed, unless the bands above already reach there:
    // then right under them, so that every band stays visible and can be clicked.
    double footerY = std::max(y, sheet.height() - page.margins.bottom() - footerHeight);
    for (int i : std::as_const(order)) {
        const Band &band = page.bands[i];
        if (band.kind != BandKind::PageFooter)
            continue;
        rects[i] = QRectF(left, footerY, width, band.height);
        footerY += band.height;
    }
    return rects;
}

QRectF DesignerScene::bandRect(int band) const
{
    return m_bandRects.value(band);
}

void DesignerScene::setPage(const ReportPage &page, const QImage &background)
{
    // A rebuild can happen in the middle of a drag, whose items are about to be deleted.
    m_gesture = Gesture::None;
    // clear() deletes the items, so both pointer lists must be emptied with it or they would
    // dangle.
    clear();
    m_bandItems.clear();
    m_objectItems.clear();

    const QSizeF sheet = page.pageSize();
    addItem(new PageItem(sheet, page.margins, background));

    m_bandRects = bandRects(page);
    QRectF extent(QPointF(0, 0), sheet);
    // One inner list per band, even for a band without objects, so the band index can be used
    // directly.
    m_objectItems.resize(page.bands.size());
    for (int b = 0; b < page.bands.size(); ++b) {
        const Band &band = page.bands[b];
        QString kind = DesignerNames::bandKind(band.kind);
        if (!band.visible)
            kind += u"(隐藏)"_s;
        const QString detail =
            band.kind == BandKind::MasterData && !band.dataset.isEmpty() ? band.dataset : band.name;
        auto *bandItem = new BandItem(b, m_bandRects[b], kind, detail, band.visible);
        addItem(bandItem);
        m_bandItems.append(bandItem);
        // Items may reach beyond the sheet; the scene rectangle grows with them so they can be
        // scrolled into view.
        extent |= bandItem->mapRectToScene(bandItem->boundingRect());
        for (int i = 0; i < band.objects.size(); ++i) {
            auto *item = new ObjectItem({b, i}, band.objects[i], m_bandRects[b].topLeft());
            item->setHandleSize(handleSizeMm());
            addItem(item);
            m_objectItems[b].append(item);
            extent |= item->mapRectToScene(item->boundingRect());
        }
    }
    setSceneRect(extent.adjusted(-12, -12, 12, 12));

    // Keep what is still there selected.
    QList<ObjectRef> kept;
    // Refs are plain indexes: after an object is removed, a kept ref selects whichever object now
    // has that index. A caller that wants another selection sets it after the rebuild.
    for (const ObjectRef &ref : std::as_const(m_selectedObjects))
        if (objectItem(ref))
            kept.append(ref);
    m_selectedObjects = kept;
    if (m_selectedBand >= m_bandItems.size())
        m_selectedBand = -1;
    applySelectionToItems();
}

// Drops unknown and duplicate refs. Objects win over a band: the band is taken only when no valid
// object remains and its index exists. Emits no signal, since selectionEdited is for changes made
// with the mouse.
void DesignerScene::setSelection(const QList<ObjectRef> &objects, int band)
{
    m_selectedObjects.clear();
    for (const ObjectRef &ref : objects)
        if (objectItem(ref) && !m_selectedObjects.contains(ref))
            m_selectedObjects.append(ref);
    m_selectedBand = m_selectedObjects.isEmpty() && band >= 0 && band < m_bandItems.size() ? band : -1;
    applySelectionToItems();
}

ObjectItem *DesignerScene::objectItem(const ObjectRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_objectItems.size())
        return nullptr;
    // value() also covers a negative or too large object index by returning null.
    return m_objectItems[ref.band].value(ref.index, nullptr);
}

BandItem *DesignerScene::bandItem(int band) const
{
    return m_bandItems.value(band, nullptr);
}

// An unknown ref gives (0, 0), which is also the sheet corner, so check the ref first if the
// difference matters.
QPointF DesignerScene::objectCenter(const ObjectRef &ref) const
{
    const ObjectItem *item = objectItem(ref);
    return item ? item->mapToScene(item->object().rect.normalized().center()) : QPointF();
}

void DesignerScene::setPixelsPerMm(double pixels)
{
    // handleSizeMm divides by this value, so zero must never be stored.
    if (pixels <= 0)
        return;
    m_pixelsPerMm = pixels;
    for (const auto &band : std::as_const(m_objectItems))
        for (ObjectItem *item : band)
            item->setHandleSize(handleSizeMm());
}

double DesignerScene::handleSizeMm() const
{
    // At 96 dpi and 100 % zoom there are about 3.78 pixels per mm, so 7 pixels become about 1.85
    // mm.
    return HandlePixels / m_pixelsPerMm;
}

void DesignerScene::applySelectionToItems()
{
    // Handles appear only for a single selected object, matching the press code, which starts a
    // resize only then.
    const bool handles = m_selectedObjects.size() == 1;
    for (const auto &band : std::as_const(m_objectItems))
        for (ObjectItem *item : band)
            item->setSelectedState(m_selectedObjects.contains(item->ref()), handles);
    for (BandItem *item : std::as_const(m_bandItems))
        item->setSelectedState(item->bandIndex() == m_selectedBand);
}

ObjectItem *DesignerScene::objectAt(const QPointF &scenePos) const
{
    // Descending order lists the topmost item first, so the first object found is the one the user
    // sees. The cast skips page and band items.
    const QList<QGraphicsItem *> hits = items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *hit : hits)
        if (auto *item = dynamic_cast<ObjectItem *>(hit))
            return item;
    return nullptr;
}

int DesignerScene::bandAt(const QPointF &scenePos) const
{
    // The strip is extended below its bottom edge by half a handle, so that the edge can also be
    // grabbed from just outside. Where areas overlap, the band with the higher model index wins.
    for (int b = int(m_bandRects.size()) - 1; b >= 0; --b)
        if (m_bandRects[b].adjusted(0, 0, 0, handleSizeMm() / 2).contains(scenePos) ||
            m_bandItems[b]->labelRect().contains(scenePos))
            return b;
    return -1;
}

bool DesignerScene::nearBandBottom(int band, const QPointF &scenePos) const
{
    const QRectF r = m_bandRects.value(band);
    // The grab line starts at the label's left edge, so the bottom can be dragged along the label
    // too.
    const double left = m_bandItems.value(band) ? m_bandItems[band]->labelRect().left() : r.left();
    return scenePos.x() >= left && scenePos.x() <= r.right() &&
           std::abs(scenePos.y() - r.bottom()) <= handleSizeMm() / 2;
}

double DesignerScene::roundStep(double value)
{
    // With the 0.1 mm step, 12.34 becomes 12.3 and -0.26 becomes -0.3.
    return std::round(value / MouseStepMm) * MouseStepMm;
}

// Tests in the same order as mousePressEvent (handle, object, band edge), so the cursor announces
// the gesture a press would start. Keep the two in step.
void DesignerScene::updateCursor(const QPointF &scenePos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_selectedObjects.size() == 1) {
        if (const ObjectItem *item = objectItem(m_selectedObjects.first())) {
            switch (item->handleAt(scenePos)) {
            case ObjectItem::TopLeft:
            case ObjectItem::BottomRight:
                shape = Qt::SizeFDiagCursor;
                break;
            case ObjectItem::TopRight:
            case ObjectItem::BottomLeft:
                shape = Qt::SizeBDiagCursor;
                break;
            case ObjectItem::Top:
            case ObjectItem::Bottom:
                shape = Qt::SizeVerCursor;
                break;
            case ObjectItem::Left:
            case ObjectItem::Right:
                shape = Qt::SizeHorCursor;
                break;
            case ObjectItem::LineStart:
            case ObjectItem::LineEnd:
                shape = Qt::CrossCursor;
                break;
            case ObjectItem::NoHandle:
                break;
            }
        }
    }
    // Still an arrow means that no handle was hit.
    if (shape == Qt::ArrowCursor) {
        if (objectAt(scenePos))
            shape = Qt::SizeAllCursor;
        else if (const int band = bandAt(scenePos); band >= 0 && nearBandBottom(band, scenePos))
            shape = Qt::SplitVCursor;
    }
    for (QGraphicsView *view : views())
        view->viewport()->setCursor(shape);
}

void DesignerScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF p = event->scenePos();
    m_pressScene = p;
    m_pressScreen = event->screenPos();
    m_dragStarted = false;
    m_delta = {};
    m_gesture = Gesture::None;

    // Copies for the comparison at the end, so that a press which leaves the selection as it was
    // emits nothing.
    const QList<ObjectRef> before = m_selectedObjects;
    const int bandBefore = m_selectedBand;

    // Handles come before objects, so a handle lying over another object still resizes the
    // selected one. The early return leaves the selection alone.
    if (m_selectedObjects.size() == 1) {
        ObjectItem *item = objectItem(m_selectedObjects.first());
        if (item) {
            const ObjectItem::Handle handle = item->handleAt(p);
            if (handle != ObjectItem::NoHandle) {
                m_gesture = Gesture::Resize;
                m_handle = handle;
                // Band-relative, unlike the band case below, which stores a scene rectangle but
                // uses only its height.
                m_startRect = item->object().rect;
                return;
            }
        }
    }

    if (ObjectItem *item = objectAt(p)) {
        const ObjectRef ref = item->ref();
        // With Ctrl or Shift the press toggles this object and leaves the others selected.
        if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            if (m_selectedObjects.contains(ref))
                m_selectedObjects.removeAll(ref);
            else
                m_selectedObjects.append(ref);
        } else if (!m_selectedObjects.contains(ref)) {
            // Only an unselected object replaces the selection. Pressing one of several selected
            // objects keeps them all, so the group can be dragged.
            m_selectedObjects = {ref};
        }
        m_selectedBand = -1;
        // An object just toggled off must not start a drag of the remaining ones.
        if (m_selectedObjects.contains(ref))
            m_gesture = Gesture::Move;
    } else if (const int band = bandAt(p); band >= 0) {
        m_selectedObjects.clear();
        m_selectedBand = band;
        if (nearBandBottom(band, p)) {
            m_gesture = Gesture::BandResize;
            m_startRect = m_bandRects[band];
        }
    } else {
        m_selectedObjects.clear();
        m_selectedBand = -1;
    }
    // The items are updated before the signal, because a handler may rebuild the scene.
    applySelectionToItems();
    if (before != m_selectedObjects || bandBefore != m_selectedBand)
        Q_EMIT selectionEdited();
}

void DesignerScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->scenePos();
    // Sent for every move, also during a drag, with the unrounded position.
    Q_EMIT cursorMoved(p);
    if (!(event->buttons() & Qt::LeftButton) || m_gesture == Gesture::None) {
        updateCursor(p);
        return;
    }
    if (!m_dragStarted) {
        // Keeps a shaky click from moving anything: 1 pixel right and 1 down is 2, no drag; 2
        // right and 1 down is 3 and starts it. After that, small distances count as well.
        if ((event->screenPos() - m_pressScreen).manhattanLength() < DragStartPixels)
            return;
        m_dragStarted = true;
    }
    // Measured from the press point rather than the previous event, so rounding errors don't add
    // up.
    const QPointF d(roundStep(p.x() - m_pressScene.x()), roundStep(p.y() - m_pressScene.y()));
    switch (m_gesture) {
    case Gesture::Move:
        m_delta = d;
        // The whole group shifts by one delta and keeps its spacing. Only item positions change;
        // each object's rectangle stays as in the model.
        for (const ObjectRef &ref : std::as_const(m_selectedObjects))
            if (ObjectItem *item = objectItem(ref))
                item->setPos(item->bandOrigin() + d);
        break;
    case Gesture::Resize:
        // Starts from the rectangle at press time, since the item's own one already holds the last
        // preview.
        if (ObjectItem *item = objectItem(m_selectedObjects.value(0)))
            item->setPreviewRect(ObjectItem::resized(m_startRect, m_handle, d));
        break;
    case Gesture::BandResize:
        // Dragging the edge above the band's top stops at height 0.
        if (BandItem *item = bandItem(m_selectedBand))
            item->setPreviewHeight(std::max(0.0, m_startRect.height() + d.y()));
        break;
    case Gesture::None:
        break;
    }
}

void DesignerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The gesture is cleared before any signal goes out, so a rebuild or a nested event finds the
    // scene idle.
    const Gesture gesture = std::exchange(m_gesture, Gesture::None);
    // A plain click ends here: the press has already handled the selection.
    if (!m_dragStarted)
        return;
    m_dragStarted = false;
    // The signals below make the designer rebuild the scene: touch no item after emitting.
    switch (gesture) {
    case Gesture::Move:
        // Dragged back to the start, the rounded delta is zero and there is nothing to edit.
        if (!m_delta.isNull()) {
            Q_EMIT objectsMoved(m_selectedObjects, m_delta);
        }
        break;
    case Gesture::Resize:
        if (ObjectItem *item = objectItem(m_selectedObjects.value(0))) {
            // A copy, because the item may be gone once the signal has been handled.
            const QRectF rect = item->object().rect;
            if (rect != m_startRect)
                Q_EMIT objectResized(item->ref(), rect);
        }
        break;
    case Gesture::BandResize:
        if (BandItem *item = bandItem(m_selectedBand)) {
            // The previewed height is read back from the item, so the signal carries what was
            // shown.
            const double height = item->stripRect().height();
            if (!qFuzzyCompare(height, m_startRect.height()))
                Q_EMIT bandResized(m_selectedBand, height);
        }
        break;
    case Gesture::None:
        break;
    }
}

void DesignerScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Qt delivers the second press of a double click as this event. Treating it as a press lets
    // quick clicks toggle, select or start a drag like single ones.
    mousePressEvent(event);
}

} // namespace velmora::print
