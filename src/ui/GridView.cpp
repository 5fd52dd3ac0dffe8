#include "ui/GridView.h"

#include <QKeyEvent>

namespace velmora::ui {

GridView::GridView(QWidget *parent)
    : QTableView(parent)
{
}

void GridView::moveToNextColumn()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    const int columns = model()->columnCount();
    for (int step = 1; step <= columns; ++step) {
        const int c = (current.column() + step) % columns;
        if (!isColumnHidden(c)) {
            setCurrentIndex(model()->index(current.row(), c));
            return;
        }
    }
}

void GridView::commitAndClose(QWidget *editor)
{
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyPressed(event->key(), event->modifiers());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moveToNextColumn();
        event->accept();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        // No row is added or removed by a key alone: the window decides.
        event->ignore();
        return;
    case Qt::Key_F:
        if (event->modifiers() == Qt::ControlModifier) {
            Q_EMIT findRequested();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate ends an edit with SubmitModelCache when Enter is pressed in the editor.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache;
    QTableView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    if (enter)
        moveToNextColumn();
}

} // namespace velmora::ui
