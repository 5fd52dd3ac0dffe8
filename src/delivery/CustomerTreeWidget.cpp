#include "delivery/CustomerTreeWidget.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString kMimeType = u"application/x-velmora-customer"_s;

bool hasNextSibling(const QModelIndex &index)
{
    return index.model()->rowCount(index.parent()) > index.row() + 1;
}

} // namespace

CustomerTreeWidget::CustomerTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false); // the node under the mouse is the target, never a gap
    setAnimated(false);

    // The selection stays visible when the tree loses the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

bool CustomerTreeWidget::acceptsDrop(const QTreeWidgetItem *dragged, const QTreeWidgetItem *target)
{
    if (!dragged || !target)
        return false;
    for (const QTreeWidgetItem *p = target; p; p = p->parent())
        if (p == dragged)
            return false;
    return true;
}

void CustomerTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    m_dragged = selected.first();
    auto *mime = new QMimeData;
    mime->setData(kMimeType, m_dragged->text(0).toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drop handler moves the node itself; whatever exec returns, nothing is removed here.
    drag->exec(Qt::MoveAction);
    m_dragged = nullptr;
}

void CustomerTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this && m_dragged) {
        setState(DraggingState);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CustomerTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class keeps the hover mark and scrolls near the edges; the decision is ours.
    QTreeWidget::dragMoveEvent(event);
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() == this && acceptsDrop(m_dragged, target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CustomerTreeWidget::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    setState(NoState);
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() != this || !acceptsDrop(m_dragged, target)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    Q_EMIT customerDropped(m_dragged, target);
    viewport()->update();
}

void CustomerTreeWidget::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Dotted lines joining siblings and parents, and a boxed plus or minus on nodes with
    // children, whatever the style draws by itself.
    const int indent = indentation();
    if (indent <= 0 || rect.width() < indent)
        return;
    painter->save();
    QPen dotted(palette().color(QPalette::Dark));
    dotted.setStyle(Qt::DotLine);
    painter->setPen(dotted);

    const int midY = rect.top() + rect.height() / 2;
    int left = rect.right() + 1 - indent;
    int cx = left + indent / 2;

    // The node's own column.
    const bool firstOfAll = !index.parent().isValid() && index.row() == 0;
    painter->drawLine(cx, firstOfAll ? midY : rect.top(), cx, hasNextSibling(index) ? rect.bottom() : midY);
    painter->drawLine(cx, midY, left + indent - 2, midY);

    // The columns of its ancestors: a line goes on where an ancestor has a next sibling.
    for (QModelIndex a = index.parent(); a.isValid(); a = a.parent()) {
        left -= indent;
        if (left + indent <= rect.left())
            break;
        if (hasNextSibling(a)) {
            const int ax = left + indent / 2;
            painter->drawLine(ax, rect.top(), ax, rect.bottom());
        }
    }

    if (model()->hasChildren(index)) {
        const QRect box(cx - 4, midY - 4, 8, 8);
        painter->setPen(QPen(palette().color(QPalette::Dark)));
        painter->fillRect(box, palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(QPen(palette().color(QPalette::Text)));
        painter->drawLine(cx - 2, midY, cx + 2, midY);
        if (!isExpanded(index))
            painter->drawLine(cx, midY - 2, cx, midY + 2);
    }
    painter->restore();
}

} // namespace velmora::delivery
