#pragma once

#include <QTableView>

namespace velmora::ui {

// The table inside a DataGrid. Enter moves to the next shown column of the row
// and wraps to the first; Delete and Insert are left to the window.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    void moveToNextColumn();
    // Stores the editor's text and closes it, as leaving the cell does.
    void commitAndClose(QWidget *editor);
    bool isEditing() const { return state() == EditingState; }

Q_SIGNALS:
    // Every key that reaches the grid, before the grid acts on it.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void findRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};

} // namespace velmora::ui
