/*
 * Paints a row of cells below a table, reading the header's geometry anew at each paint and asking
 * m_cells for the contents of the columns in view. No contents are stored: the connected signals
 * report layout and scrolling only, so new values show after an update() from outside.
 */
#include "ui/GridFooter.h"

#include "ui/NumberFormat.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace velmora::ui {

GridFooter::GridFooter(QTableView *view, CellProvider cells, QWidget *parent)
    : QWidget(parent), m_view(view), m_cells(std::move(cells))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    // The fixed vertical policy makes this the row's height: a font 16 high gives 24. The width is
    // only nominal.
    return {100, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));

    // Where the grid's cells start and end, in our coordinates.
    QWidget *viewport = m_view->viewport();
    // Mapped through global coordinates, as the viewport is not a parent of this widget and may
    // start further right, for instance beside a row header.
    const int left = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).x();
    const int right = left + viewport->width();
    p.setClipRect(QRect(left, 0, right - left, height()));

    const QHeaderView *header = m_view->horizontalHeader();
    const QColor grid = pal.color(QPalette::Mid);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        // i is the logical column; the header turns it into a position that already includes moved
        // columns and scrolling, so the loop order does not matter.
        const int x = left + header->sectionViewportPosition(i);
        const int w = header->sectionSize(i);
        if (x + w < left || x > right)
            continue;
        const QRect cell(x, 0, w, height());
        p.setPen(grid);
        p.drawLine(cell.topRight(), cell.bottomRight());
        const Cell c = m_cells(i);
        if (c.text.isEmpty())
            continue;
        p.setPen(c.colour.isValid() ? c.colour : pal.color(QPalette::ButtonText));
        // Three pixels are kept free on the left and four on the right: a column 60 wide leaves
        // 53, the width a figure must fit.
        const QRect inner = cell.adjusted(3, 0, -(TextMargins - 3), 0);
        p.drawText(inner, int(c.align),
                   c.number ? NumberFormat::fitted(c.text, fontMetrics(), inner.width()) : c.text);
    }
    // The top line spans the whole widget, beyond the viewport's edges, so the clip has to go
    // first.
    p.setClipping(false);
    p.setPen(grid);
    p.drawLine(0, 0, width(), 0);
}

} // namespace velmora::ui
