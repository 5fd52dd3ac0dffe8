#include "ui/GridView.h"

#include <QKeyEvent>
#include <QTimer>

namespace velmora::ui {

GridView::GridView(QWidget *parent) : QTableView(parent) {}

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
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::commitKeepingOpen(QWidget *editor)
{
    commitData(editor);
    if (m_awaitingClose == editor)
        endCommit();
}

void GridView::commitAndMoveOn(QWidget *editor)
{
    commitAndClose(editor);
    moveToNextColumn();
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

void GridView::commitData(QWidget *editor)
{
    // A focus change during a message of this commit commits again: the text is the same.
    if (!editor || editor == m_committing || editor == m_closed)
        return;
    const QPointer<QWidget> guard(editor);
    m_committing = editor;
    m_closeDeferred = false;
    QTableView::commitData(editor);
    m_committing = nullptr;
    if (!guard) {
        endCommit();
        return;
    }
    m_awaitingClose = editor;
    if (m_closeDeferred) {
        closeEditor(editor, m_deferredHint);
        return;
    }
    // Every path of Qt's closes right after committing; should one not, release the held
    // signals once control is back in the event loop.
    QTimer::singleShot(0, this, [this, guard] {
        if (guard && m_awaitingClose == guard)
            endCommit();
    });
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!editor || editor == m_closed)
        return;
    if (editor == m_committing) {
        m_closeDeferred = true;
        m_deferredHint = hint;
        return;
    }
    m_closed = editor;
    // Enter is handled by the grid itself (one column on); Qt's own Enter path must not
    // move the current cell a second time.
    QTableView::closeEditor(
        editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (m_awaitingClose == editor)
        endCommit();
}

void GridView::endCommit()
{
    m_awaitingClose = nullptr;
    Q_EMIT editEnded();
}

} // namespace velmora::ui
