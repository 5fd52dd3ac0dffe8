#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace velmora::ui {

class RowTableModel;

// Paints and edits the cells of a DataGrid: row colours that stay visible on the
// selected row, the "..." button of ellipsis columns, and the editors: a combo
// box for pick-list columns, a text box with a "..." button for ellipsis columns,
// a plain text box otherwise.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // opening(row, column) runs before a pick list opens; ellipsis(row, column)
    // when a "..." button is pressed.
    GridDelegate(RowTableModel *model, std::function<void(int, int)> opening,
                 std::function<void(int, int)> ellipsis, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect ellipsisRect(const QRect &cell);
    // Number and code editors switch the input method off; text editors keep it.
    static void setLatinInput(QWidget *editor, bool latin = true);
    // The editor last opened, while it exists.
    QWidget *openEditor() const { return m_openEditor; }
    // While an editor is being committed and closed because the focus left it: why it left.
    std::optional<Qt::FocusReason> focusOutReason() const { return m_focusOutReason; }

  Q_SIGNALS:
    // Enter in an open editor: the grid stores, closes and moves one column on.
    void enterPressed(QWidget *editor);
    // A value picked from a list counts at once; the editor stays open.
    void picked(QWidget *editor);

  protected:
    bool eventFilter(QObject *object, QEvent *event) override;

  private:
    bool showsEllipsis(const QModelIndex &index) const;

    RowTableModel *m_model;
    std::function<void(int, int)> m_opening;
    std::function<void(int, int)> m_ellipsis;
    mutable QPointer<QWidget> m_openEditor;
    std::optional<Qt::FocusReason> m_focusOutReason;
};

} // namespace velmora::ui
