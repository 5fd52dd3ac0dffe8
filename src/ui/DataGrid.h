#pragma once

#include "ui/ColumnSpec.h"
#include "ui/PagedRowModel.h"

#include <QVariantMap>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;
class QModelIndex;

namespace velmora::ui {

class GridDelegate;
class GridFooter;
class GridHeader;
class GridView;

// The one grid of the program: rows of named values under column specs, with
// titles of one or two lines, sort markers, a footer row of sums and texts,
// pick-list and "..." editors, per-row colours, and Enter moving to the next
// shown column of the row (wrapping to the first).
//
// The grid never sorts or saves on its own: a title click emits sortRequested
// (the caller re-queries, or calls sortLocally), and a user edit emits cellEdited
// after the value is stored, so the window can recompute the row with setValue.
//
// A refused value (text in a number cell, or refuseEdit) stops what stored it: commitEdit
// returns false to the command, and a value refused as the focus leaves for another control
// of the window brings the focus back to its cell; the click that moved it goes nowhere, as
// under the message box, and the grid is not left (no focusLeft).
class DataGrid : public QWidget {
    Q_OBJECT
  public:
    using RowColour = std::function<QColor(const QVariantMap &row)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Columns. Fields are the keys of the row maps.
    void setColumns(const QVector<ColumnSpec> &columns);
    const QVector<ColumnSpec> &columns() const;
    int columnIndex(const QString &field) const; // -1 when the grid has no such column
    const ColumnSpec *column(const QString &field) const;
    void setColumnVisible(const QString &field, bool visible); // no-op for an unknown field
    bool isColumnVisible(const QString &field) const;
    void setColumnTitle(const QString &field, const QString &title);
    void setPickList(const QString &field, const QStringList &values);
    void setFooterText(const QString &field, const QString &text);

    // Rows. setRows takes the vector as it is (move it in for large results); an open
    // cell edit is stored first (cellEdited for the old row), then the current cell
    // goes to the first row, emitting currentRowChanged (-1 for no rows).
    void setRows(QVector<QVariantMap> rows);
    const QVector<QVariantMap> &rows() const;
    int rowCount() const;
    QVariantMap row(int row) const;
    QVariant value(int row, const QString &field) const;
    // Writes a value as the program (not the user): repaints, updates the footer,
    // emits no cellEdited.
    void setValue(int row, const QString &field, const QVariant &value);
    // setValue for each value that differs from the row's (an empty value equals an
    // empty one), so a recomputed row repaints only what changed.
    void setChangedValues(int row, const QVariantMap &values);
    // Two cell values are the same: equal, or both empty (null or invalid).
    static bool sameValue(const QVariant &a, const QVariant &b);
    int appendRow(const QVariantMap &row = {}); // returns the new row's index
    void insertRow(int at, const QVariantMap &row = {});
    // Inserts the rows before row `at` at once (a page read on demand); the current cell
    // stays on the row it was on.
    void insertRows(int at, QVector<QVariantMap> rows);
    void removeRow(int row);
    void clear();

    // A long list read a page at a time by key (PagedRowModel): the open cell edit is stored,
    // the list's first rows replace every row (a page, or atLeast rows when more) and the
    // current cell goes to the first row, as setRows does; the next pages are read as the
    // list is scrolled to its end or the last row read becomes current. Throws what the
    // reader throws, the rows shown staying as they were. setRows ends the paging.
    void setPages(PagedRowModel::Reader reader, int atLeast = 0);
    // The same for a list whose first rows were read already (PagedRowModel::start).
    void setPages(QVector<QVariantMap> first, PagedRowModel::Reader reader);

    // Footer. A Sum footer is the column's sum held with four decimals
    // (0 when the grid is empty, where the footer shows nothing).
    double footerSum(const QString &field) const;
    QString footerDisplayText(const QString &field) const; // as painted

    // Current cell. -1 / empty when the grid has no rows.
    int currentRow() const;
    QString currentField() const;
    void setCurrent(int row, const QString &field = {});
    // Ends an open cell edit, storing its text (as leaving the cell would). False when the
    // value was refused: the message has been shown, the cell keeps its old value and is
    // current again with the focus, and the command that called this stops without a word
    // more. True otherwise, and when no edit is open.
    [[nodiscard]] bool commitEdit();
    // For a cellEdited handler refusing the value (before it shows why): writes the old value
    // back, and the commit under way counts as refused.
    void refuseEdit(int row, const QString &field, const QVariant &oldValue);
    bool isEditing() const;
    // The open cell editor (a QLineEdit, PickListEditor or EllipsisEditor), or nullptr.
    QWidget *cellEditor() const;

    // Behaviour.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setRowSelect(bool wholeRows); // highlight whole rows (read-only lists)
    void setRowHeight(int pixels);
    // Fits the shown columns into the grid's width when they would run past it: text columns
    // give way (down to a narrow minimum; their texts elide), number columns keep the width of
    // their figures, so every figure and its sum stays in view. Off by default.
    void setColumnsFitView(bool fit);
    void setRowBackground(RowColour colour); // invalid colour: the normal one
    void setRowForeground(RowColour colour);
    // Background of the even rows (the 2nd, 4th... row) where the row colour gives none.
    void setEvenRowColour(const QColor &colour);
    // Shown on a right click, at the mouse, after the clicked cell becomes current.
    // Takes no ownership.
    void setContextMenu(QMenu *menu);

    // Sort markers. A click on a sortable title moves its marker none -> Ascending
    // -> Descending -> Ascending, clears the others, then emits sortRequested.
    void setSortMarker(const QString &field, Qt::SortOrder order); // clears the others
    void clearSortMarkers();
    std::optional<Qt::SortOrder> sortMarker(const QString &field) const;
    // Sorts the rows held (for lists sorted on the client side) and sets the marker.
    void sortLocally(const QString &field, Qt::SortOrder order);

    // Moves to the next row (after the current one, wrapping) holding text in a shown
    // cell. Returns false when none does. Ctrl+F asks for the text through Dialogs.
    bool findNext(const QString &text);

    GridView *view() const { return m_view; }
    PagedRowModel *model() const { return m_model; }
    GridHeader *header() const { return m_header; }
    GridFooter *footer() const { return m_footer; }

  Q_SIGNALS:
    void cellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &newValue);
    // A user typed text that is not a number into a numeric cell; the cell kept its value.
    void editRefused(int row, const QString &field, const QString &text);
    void ellipsisClicked(int row, const QString &field);
    // Before a pick list opens: the window may call setPickList (and setValue) first.
    void pickListOpening(int row, const QString &field);
    void sortRequested(const QString &field, Qt::SortOrder order);
    void currentRowChanged(int row);
    void currentFieldChanged(const QString &field);
    void rowDoubleClicked(int row);
    void cellPressed(int row, const QString &field); // a mouse button went down on a cell
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    // The focus came into the grid (its editor and drop-downs count as inside) from
    // another control of the same window, or left it for one. Focus going to another
    // window (a message box, a dialog opened from the grid) and coming back is neither.
    void focusEntered();
    void focusLeft();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void fitColumnsToView();
    // Widens the shown number columns to their widest value in rows first..last (all rows when
    // last < 0) and to their footer, so that no figure is cut or elided; never narrows one.
    void fitNumberColumns(int first = 0, int last = -1, int onlyColumn = -1);
    void applyColumnsToView();
    void titleClicked(int section);
    void updateNames();
    void focusMoved(QWidget *old, QWidget *now);
    void showContextMenu(const QPoint &pos);
    void resetCurrent();
    QModelIndex firstVisible(int row) const;
    void deliver(std::function<void()> signal);
    void releaseHeld();
    void storeOpenEdit();
    void recordRefusal(int row, const QString &field);
    void takeFocusBack();

    PagedRowModel *m_model;
    GridView *m_view;
    GridHeader *m_header;
    GridDelegate *m_delegate;
    GridFooter *m_footer;
    bool contains(const QWidget *w) const;

    QMenu *m_menu = nullptr;
    QString m_lastFind;
    bool m_focusInside = false;
    QVector<std::function<void()>> m_held; // edit signals of the commit under way
    bool m_fitView = false;
    bool m_startingPages = false; // setPages puts the current cell on the first row

    struct Cell {
        int row = -1;
        QString field;
    };
    std::optional<Cell> m_refused;  // the value refused by the last commitEdit
    bool m_commanding = false;      // inside commitEdit: the caller hears of a refusal
    std::optional<Cell> m_takeBack; // refused as the focus left: where it comes back to
    bool m_swallowClick = false;    // ... and it left by a click
};

} // namespace velmora::ui
