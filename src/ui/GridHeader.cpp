#include "ui/GridHeader.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora::ui {

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setSortIndicatorShown(false); // markers are ours; Qt's own indicator would flip on every click
}

void GridHeader::setMarker(int section, Qt::SortOrder order)
{
    m_markers.insert(section, order);
    viewport()->update();
}

void GridHeader::clearMarker(int section)
{
    m_markers.remove(section);
    viewport()->update();
}

void GridHeader::clearMarkers()
{
    m_markers.clear();
    viewport()->update();
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    int lines = 1;
    if (model()) {
        for (int i = 0; i < count(); ++i) {
            if (isSectionHidden(i))
                continue;
            const QString t = model()->headerData(i, orientation(), Qt::DisplayRole).toString();
            lines = std::max(lines, int(t.count(QLatin1Char('\n'))) + 1);
        }
    }
    s.setHeight(std::max(s.height(), lines * fontMetrics().height() + 8));
    return s;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The style leaves an empty clip region behind when it found none; keep ours.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const auto it = m_markers.constFind(logicalIndex);
    if (it == m_markers.constEnd() || rect.width() < 16)
        return;
    // A small triangle at the right edge: pointing down for ascending, up for descending.
    const int w = 8;
    const int h = 5;
    const int x = rect.right() - w - 4;
    const int y = rect.center().y() - h / 2;
    QPainterPath path;
    if (*it == Qt::AscendingOrder) {
        path.moveTo(x, y);
        path.lineTo(x + w, y);
        path.lineTo(x + w / 2.0, y + h);
    } else {
        path.moveTo(x, y + h);
        path.lineTo(x + w, y + h);
        path.lineTo(x + w / 2.0, y);
    }
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, palette().color(QPalette::ButtonText));
    painter->restore();
}

} // namespace velmora::ui
