/*
 * Draws one report object and answers where it can be clicked or grabbed. The item holds its own
 * copy of the object, so previews during a drag change the copy and not the template. handlePoints
 * is the common source for painting, hit testing and the clickable shape, which keeps the three
 * aligned. Sizes are in millimetres, and the handle size comes from outside whenever the zoom
 * changes.
 */
#include "print/designer/ObjectItem.h"

#include "print/Renderer.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

namespace velmora::print {

ObjectItem::ObjectItem(ObjectRef ref, const ReportObject &object, QPointF bandOrigin)
    : m_ref(ref), m_object(object), m_bandOrigin(bandOrigin)
{
    setAcceptedMouseButtons(Qt::NoButton); // the scene handles the mouse
    setPos(bandOrigin);
    // Later objects in the band lie on top. Bands share the same range, so objects of different
    // bands can have equal values.
    setZValue(ref.index);
}

void ObjectItem::setPreviewRect(const QRectF &rect)
{
    // Must come before the change, here and in the setters below: Qt needs the old bounds to
    // update its index and repaint the area being left.
    prepareGeometryChange();
    m_object.rect = rect;
}

void ObjectItem::setSelectedState(bool selected, bool withHandles)
{
    // Skips the repaint when nothing changes, as the scene sends the state to all items on each
    // selection change.
    if (m_selected == selected && m_handles == (selected && withHandles))
        return;
    prepareGeometryChange();
    m_selected = selected;
    m_handles = selected && withHandles;
}

void ObjectItem::setHandleSize(double mm)
{
    prepareGeometryChange();
    m_handleMm = mm;
}

QRectF ObjectItem::outline() const
{
    return m_object.rect.normalized();
}

QVector<QPointF> ObjectItem::handlePoints() const
{
    const QRectF r = m_object.rect;
    // Uses the raw rectangle: normalising it would swap the ends of a line drawn upwards or to the
    // left.
    if (m_object.kind == ObjectKind::Line)
        return {r.topLeft(), r.bottomRight()};
    const QRectF n = r.normalized();
    const QPointF c = n.center();
    // Clockwise from the top left, exactly the order of the Handle enum; handleAt casts the index.
    return {n.topLeft(),     QPointF(c.x(), n.top()),    n.topRight(),   QPointF(n.right(), c.y()),
            n.bottomRight(), QPointF(c.x(), n.bottom()), n.bottomLeft(), QPointF(n.left(), c.y())};
}

ObjectItem::Handle ObjectItem::handleAt(const QPointF &scenePos) const
{
    if (!m_handles)
        return NoHandle;
    const QPointF p = mapFromScene(scenePos);
    const QVector<QPointF> points = handlePoints();
    // Reaches beyond the drawn square, which extends only half its size from the centre: a 1.5 mm
    // handle is caught within 1.125 mm each way.
    const double reach = m_handleMm * 0.75;
    // Last first: on a tiny object the bottom-right handle is the useful one.
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        const QPointF d = p - points[i];
        if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach) {
            if (m_object.kind == ObjectKind::Line)
                return i == 0 ? LineStart : LineEnd;
            return Handle(i);
        }
    }
    return NoHandle;
}

// Moves only the edges that belong to the handle; a corner belongs to two. With x from 10 to 30,
// dragging Left by 25 puts the left edge at 35, and normalising turns that into 30 to 35.
QRectF ObjectItem::resized(const QRectF &rect, Handle handle, QPointF delta)
{
    QRectF r = rect;
    switch (handle) {
    case LineStart:
        // Lines return before the normalising below, which would lose their direction.
        r.setTopLeft(r.topLeft() + delta);
        return r;
    case LineEnd:
        r.setBottomRight(r.bottomRight() + delta);
        return r;
    case NoHandle:
        return r;
    default:
        break;
    }
    r = r.normalized();
    double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    if (handle == TopLeft || handle == Left || handle == BottomLeft)
        left += delta.x();
    if (handle == TopRight || handle == Right || handle == BottomRight)
        right += delta.x();
    if (handle == TopLeft || handle == Top || handle == TopRight)
        top += delta.y();
    if (handle == BottomLeft || handle == Bottom || handle == BottomRight)
        bottom += delta.y();
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

QRectF ObjectItem::boundingRect() const
{
    // Must cover everything painted and the grab areas in shape(), or Qt leaves traces and misses
    // clicks. Those areas reach 0.75 of a handle outwards, less than the full handle allowed here.
    const double extra = std::max(m_handleMm, std::max(m_object.lineWidth, m_object.frame.width)) + 0.5;
    return outline().adjusted(-extra, -extra, extra, extra);
}

QPainterPath ObjectItem::shape() const
{
    QPainterPath path;
    if (m_object.kind == ObjectKind::Line) {
        QPainterPath line(m_object.rect.topLeft());
        line.lineTo(m_object.rect.bottomRight());
        QPainterPathStroker stroker;
        // A thin line is clickable over at least one handle's width.
        stroker.setWidth(std::max(m_object.lineWidth, m_handleMm));
        path = stroker.createStroke(line);
    } else {
        // A zero-height object still needs something to click.
        QRectF r = outline();
        // Widened by half a handle on each side: 0.2 mm wide with a 1.5 mm handle becomes 1.7 mm.
        if (r.width() < m_handleMm)
            r.adjust(-m_handleMm / 2, 0, m_handleMm / 2, 0);
        if (r.height() < m_handleMm)
            r.adjust(0, -m_handleMm / 2, 0, m_handleMm / 2);
        path.addRect(r);
    }
    // Same squares as handleAt accepts, 1.5 handles wide, so the shape includes the whole grab
    // area.
    if (m_handles)
        for (const QPointF &p : handlePoints())
            path.addRect(
                QRectF(p - QPointF(m_handleMm, m_handleMm) * 0.75, QSizeF(m_handleMm, m_handleMm) * 1.5));
    return path;
}

void ObjectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    PaintOptions options;
    options.designMode = true;
    Renderer::paintObject(*painter, m_object, {}, options);

    if (!m_selected)
        return;
    QPen pen(QColor(0, 90, 220));
    // Cosmetic pens are measured in pixels, so the outline stays thin at any zoom.
    pen.setCosmetic(true);
    pen.setWidthF(1.0);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (m_object.kind == ObjectKind::Line)
        painter->drawLine(m_object.rect.topLeft(), m_object.rect.bottomRight());
    else
        painter->drawRect(outline());
    if (!m_handles)
        return;
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::white);
    const QSizeF size(m_handleMm, m_handleMm);
    // Centred on the points, in the size that the scene keeps constant on screen.
    for (const QPointF &p : handlePoints())
        painter->drawRect(QRectF(p - QPointF(m_handleMm, m_handleMm) / 2, size));
}

} // namespace velmora::print
