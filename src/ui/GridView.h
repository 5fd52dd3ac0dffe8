#pragma once

#include <QPointer>
#include <QTableView>

namespace velmora::ui {

// The table inside a DataGrid. Enter moves to the next shown column of the row
// and wraps to the first; Delete and Insert are left to the window.
//
// Committing an editor's text may show a message box (a refused value). The box
// takes the focus, and the editor's focus-out would close and delete it in the
// box's own event loop while the commit is still running. So a close asked for
// during a commit waits until the commit returns, a second commit or close of the
// same editor is ignored, and the grid holds its edit signals until the editor is
// closed (editEnded), so that windows show their messages with no editor open.
class GridView : public QTableView {
    Q_OBJECT
  public:
    explicit GridView(QWidget *parent = nullptr);

    void moveToNextColumn();
    // Stores the editor's text and closes it, as leaving the cell does.
    void commitAndClose(QWidget *editor);
    // Stores the editor's text and leaves it open (a value picked from a list).
    void commitKeepingOpen(QWidget *editor);
    // Enter in an open editor: store, close, move one column on.
    void commitAndMoveOn(QWidget *editor);
    bool isEditing() const { return state() == EditingState; }
    // True from the start of a commit until its editor is closed (or stays open).
    bool isCommitting() const { return m_committing || m_awaitingClose; }

  Q_SIGNALS:
    // Every key that reaches the grid, before the grid acts on it.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void findRequested();
    // A commit is over: its editor is closed, or stays open on purpose.
    void editEnded();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    void endCommit();

    QPointer<QWidget> m_committing;    // inside the model write
    QPointer<QWidget> m_awaitingClose; // written; its close is expected next
    QPointer<QWidget> m_closed;        // the editor last closed
    bool m_closeDeferred = false;
    QAbstractItemDelegate::EndEditHint m_deferredHint = QAbstractItemDelegate::NoHint;
};

} // namespace velmora::ui
