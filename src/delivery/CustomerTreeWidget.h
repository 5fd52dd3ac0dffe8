#pragma once

#include <QTreeWidget>

namespace velmora::delivery {

// The customer tree `trv`: a tree with lines and buttons whose drags stay inside it.
// A drag carries the selected node; a drop is accepted on any node that is neither the
// dragged one nor in its subtree, and is handed on through customerDropped (the tree
// itself moves nothing). There is no drop target for the top level.
class CustomerTreeWidget : public QTreeWidget {
    Q_OBJECT
  public:
    explicit CustomerTreeWidget(QWidget *parent = nullptr);

    // The drag-over rule: target exists and is neither dragged nor inside dragged's subtree.
    static bool acceptsDrop(const QTreeWidgetItem *dragged, const QTreeWidgetItem *target);

    // The node being dragged, while a drag from this tree is under way.
    QTreeWidgetItem *draggedItem() const { return m_dragged; }

  Q_SIGNALS:
    void customerDropped(QTreeWidgetItem *dragged, QTreeWidgetItem *target);

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

  private:
    QTreeWidgetItem *m_dragged = nullptr;
};

} // namespace velmora::delivery
