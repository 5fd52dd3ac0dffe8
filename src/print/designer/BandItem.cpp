/*
 * Draws one band as a tinted strip with a label tab to its left, in scene millimetres. The strip
 * rectangle is the only stored geometry: the tab, the bounding box and the painting all derive
 * from it, so a height preview moves them together. Selection and visibility change only the
 * colours and the outline.
 */
#include "print/designer/BandItem.h"

#include "print/Renderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace velmora::print {

BandItem::BandItem(int bandIndex, const QRectF &rect, const QString &kind, const QString &detail,
                   bool bandVisible)
    : m_index(bandIndex), m_rect(rect), m_kind(kind), m_detail(detail), m_bandVisible(bandVisible)
{
    setAcceptedMouseButtons(Qt::NoButton); // the scene handles the mouse
    // Below the default Z of 0, so items left at that value draw over the strip and stay readable.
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
    // Must run before the rectangle changes, because the scene still needs the old bounds to
    // repaint and reindex the item.
    prepareGeometryChange();
    m_rect.setHeight(std::max(0.0, heightMm));
}

QRectF BandItem::labelRect() const
{
    return QRectF(-LabelWidthMm - 1.0, m_rect.top(), LabelWidthMm, m_rect.height());
}

QRectF BandItem::boundingRect() const
{
    // The half millimetre leaves room for outlines, which straddle the rectangle's edge.
    return (m_rect | labelRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
}

void BandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QColor tint = m_selected ? QColor(255, 200, 80, 70) : QColor(120, 160, 220, 28);
    // Grey replaces the selection tint too; a selected hidden band still shows its solid outline
    // and amber tab.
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

    // The tab: kind on the first line, name or data set under it when the band is tall enough.
    const QRectF tab = labelRect();
    painter->fillRect(tab, m_selected ? QColor(255, 200, 80, 160) : QColor(225, 232, 245));
    painter->fillRect(QRectF(tab.right() - 0.8, tab.top(), 0.8, tab.height()),
                      m_bandVisible ? QColor(120, 150, 200) : QColor(160, 160, 160));
    QPen separator(QColor(170, 180, 200));
    separator.setCosmetic(true);
    painter->setPen(separator);
    painter->drawLine(tab.bottomLeft(), tab.bottomRight());

    painter->save();
    painter->setClipRect(tab);
    // Pixel sizes are whole numbers, so 2.8 mm would truncate to 2 without these finer units.
    painter->scale(1.0 / Renderer::FontUnitsPerMm, 1.0 / Renderer::FontUnitsPerMm);
    QFont font = Renderer::resolveFont(FontSpec{});
    font.setBold(false);
    auto line = [&](const QString &text, double sizeMm, double topMm, const QColor &color) {
        font.setPixelSize(int(sizeMm * Renderer::FontUnitsPerMm));
        painter->setFont(font);
        painter->setPen(color);
        const QRectF box(QPointF(tab.left() + 0.5, topMm) * Renderer::FontUnitsPerMm,
                         QPointF(tab.right() - 1.5, topMm + sizeMm * 1.3) * Renderer::FontUnitsPerMm);
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, shown);
    };
    line(m_kind, 2.8, tab.top() + 0.3, m_bandVisible ? QColor(40, 60, 110) : QColor(120, 120, 120));
    // The kind's box ends at 0.3 + 2.8 * 1.3 = 3.94 mm, so a second line at 4.0 clears it.
    if (tab.height() >= 6.5 && !m_detail.isEmpty())
        line(m_detail, 2.3, tab.top() + 4.0, QColor(90, 100, 130));
    painter->restore();
}

} // namespace velmora::print
