#include "print/designer/BandItem.h"

#include "print/Renderer.h"

#include <QPainter>
#include <QPen>

namespace velmora::print {

BandItem::BandItem(int bandIndex, const QRectF &rect, const QString &label, bool bandVisible)
    : m_index(bandIndex), m_rect(rect), m_label(label), m_bandVisible(bandVisible)
{
    setAcceptedMouseButtons(Qt::NoButton); // the scene handles the mouse
    setZValue(-5);
}

void BandItem::setSelectedState(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void BandItem::setPreviewHeight(double heightMm)
{
    prepareGeometryChange();
    m_rect.setHeight(std::max(0.0, heightMm));
}

QRectF BandItem::boundingRect() const
{
    return m_rect.adjusted(-0.5, -0.5, 0.5, 0.5);
}

void BandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QColor tint = m_selected ? QColor(255, 200, 80, 70) : QColor(120, 160, 220, 28);
    if (!m_bandVisible)
        tint = QColor(160, 160, 160, 60);
    painter->fillRect(m_rect, tint);

    QPen edge(m_selected ? QColor(230, 140, 0) : QColor(120, 150, 200));
    edge.setCosmetic(true);
    edge.setStyle(Qt::DashLine);
    painter->setPen(edge);
    painter->drawLine(m_rect.bottomLeft(), m_rect.bottomRight());
    if (m_selected) {
        edge.setStyle(Qt::SolidLine);
        painter->setPen(edge);
        painter->drawRect(m_rect);
    }

    // Label about 2.6 mm tall, in the font space the renderer uses (1/100 mm).
    painter->save();
    painter->translate(m_rect.topLeft() + QPointF(0.6, 0.4));
    painter->scale(1.0 / Renderer::FontUnitsPerMm, 1.0 / Renderer::FontUnitsPerMm);
    QFont font = Renderer::resolveFont(FontSpec{});
    font.setPixelSize(int(2.6 * Renderer::FontUnitsPerMm));
    font.setBold(false);
    painter->setFont(font);
    painter->setPen(QColor(90, 110, 150, 200));
    painter->drawText(QPointF(0, font.pixelSize() * 0.9), m_label);
    painter->restore();
}

} // namespace velmora::print
