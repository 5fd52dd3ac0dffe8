/*
 * Paints the sheet behind the report: shadow, paper, background picture, margin frame and edge, in
 * that order, each over the one before.
 */
#include "print/designer/PageItem.h"

#include "print/Renderer.h"

#include <QPainter>
#include <QPen>

namespace velmora::print {

PageItem::PageItem(const QSizeF &sheetMm, const QMarginsF &marginsMm, const QImage &background)
    : m_sheet(sheetMm), m_margins(marginsMm), m_background(background)
{
    // Mouse events are left to the scene.
    setAcceptedMouseButtons(Qt::NoButton);
    // Below the objects, whose z values are their indexes and start at 0.
    setZValue(-10);
}

QRectF PageItem::boundingRect() const
{
    // Room for the drop shadow.
    return QRectF(QPointF(0, 0), m_sheet).adjusted(0, 0, 2, 2);
}

void PageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF sheet(QPointF(0, 0), m_sheet);
    // Offset by 1.2 mm, within the 2 mm that boundingRect adds.
    painter->fillRect(sheet.translated(1.2, 1.2), QColor(0, 0, 0, 60));
    painter->fillRect(sheet, Qt::white);
    if (!m_background.isNull())
        Renderer::paintBackground(*painter, m_background, m_sheet);

    QPen pen(QColor(150, 150, 200));
    pen.setCosmetic(true);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(sheet.marginsRemoved(m_margins));

    QPen edge(QColor(120, 120, 120));
    edge.setCosmetic(true);
    painter->setPen(edge);
    // Drawn last so that the background picture cannot cover the edge.
    painter->drawRect(sheet);
}

} // namespace velmora::print
