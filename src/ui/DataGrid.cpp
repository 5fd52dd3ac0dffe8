/*
 * Joins a paged row model, a table view, a header, an editing delegate and a footer into one grid
 * addressed by row number and field name. Rows go into the model, whose signals repaint the footer
 * and refit the column widths. An edit travels from the delegate through the model and comes out
 * as cellEdited or editRefused, held back until the editor has closed. A refused value either
 * makes commitEdit() return false or brings the focus back to its cell. Anything that replaces or
 * reorders rows or columns stores the open edit first.
 */
#include "ui/DataGrid.h"

#include "core/Money.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/GridFooter.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/NumberFormat.h"
#include "ui/RowTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

// While it lives, the mouse buttons of one window do nothing: the click that took the focus
// from a refused value goes nowhere, as it would under the message box shown for it.
class ClickSwallower : public QObject {
  public:
    ClickSwallower(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
    {
        // On the application, so that the filter sees a click before the widget under it does,
        // whichever widget of the window that is.
        qApp->installEventFilter(this);
    }
    ~ClickSwallower() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window;
        default:
            return false;
        }
    }

  private:
    // Null once the window is gone, and then no widget's window matches it.
    QPointer<QWidget> m_window;
};

} // namespace

// GridHeader is constructed from m_view, so m_view has to stay declared before m_header in the
// class: members are initialised in declaration order.
DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_model(new PagedRowModel(this)), m_view(new GridView(this)),
      m_header(new GridHeader(m_view))
{
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setObjectName(u"gridView"_s);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->setWordWrap(false);
    m_view->setTabKeyNavigation(true);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed row heights keep large lists cheap: the view never measures rows.
    QHeaderView *rowsHeader = m_view->verticalHeader();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum first: the default size is bounded by it (the style's is larger than 20).
    rowsHeader->setMinimumSectionSize(10);
    rowsHeader->setDefaultSectionSize(20);
    rowsHeader->hide();
    m_header->setStretchLastSection(false);

    // The two callbacks turn the delegate's column numbers into field names. A click on the
    // ellipsis button first makes its cell current, so that a slot asking currentRow() or
    // currentField() gets the clicked cell.
    m_delegate = new GridDelegate(
        m_model, [this](int row, int column) { Q_EMIT pickListOpening(row, m_model->column(column).field); },
        [this](int row, int column) {
            setCurrent(row, m_model->column(column).field);
            Q_EMIT ellipsisClicked(row, m_model->column(column).field);
        },
        this);
    m_view->setItemDelegate(m_delegate);

    m_footer = new GridFooter(
        m_view,
        [this](int column) {
            const ColumnSpec &col = m_model->column(column);
            GridFooter::Cell cell;
            cell.colour = col.footerColor;
            cell.text = footerDisplayText(col.field);
            Qt::Alignment align = col.footerAlign;
            // The footer's own alignment wins, then the column's horizontal one, then a default by
            // kind: text left, sums and counts right. A Sum column with align left and no
            // footerAlign thus shows its total on the left.
            if (align == Qt::Alignment()) {
                align = col.align & Qt::AlignHorizontal_Mask;
                if (align == Qt::Alignment())
                    align = col.footer == ColumnSpec::Footer::Text ? Qt::AlignLeft : Qt::AlignRight;
            }
            cell.align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            cell.number = col.isNumeric();
            return cell;
        },
        this);
    m_footer->setObjectName(u"gridFooter"_s);
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);

    // The footer itself, not this grid: a commit while the window is being torn down may
    // still change the model after the grid's own destructor has run.
    auto footerUpdate = [footer = m_footer] { footer->update(); };
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, footerUpdate);
    connect(m_model, &QAbstractItemModel::rowsInserted, m_footer, footerUpdate);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_footer, footerUpdate);
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, footerUpdate);
    // Figures are never cut: number columns grow to what they are given to show.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { fitNumberColumns(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitNumberColumns(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // An edit in row 3, column 2 measures just that cell, as fitNumberColumns(3, 3,
                // 2). Without valid corners there is no range to measure.
                if (from.isValid() && to.isValid())
                    for (int c = from.column(); c <= to.column(); ++c)
                        fitNumberColumns(from.row(), to.row(), c);
            });
    // Held while an editor is being committed: a window's message for the value must come
    // once the editor is closed (see GridView).
    connect(m_model, &RowTableModel::cellEdited, this,
            [this](int row, const QString &field, const QVariant &oldValue, const QVariant &newValue) {
                // Captured by value: the call may run from m_held after the model's signal has
                // returned and its reference arguments are gone.
                deliver([=, this] { Q_EMIT cellEdited(row, field, oldValue, newValue); });
            });
    connect(m_model, &RowTableModel::editRefused, this,
            [this](int row, const QString &field, const QString &text) {
                // Recorded at once, while the focus still shows how the commit came about; just
                // the message waits.
                recordRefusal(row, field);
                deliver([=, this] { Q_EMIT editRefused(row, field, text); });
            });
    connect(m_view, &GridView::editEnded, this, &DataGrid::releaseHeld);
    connect(m_delegate, &GridDelegate::enterPressed, m_view, &GridView::commitAndMoveOn);
    connect(m_delegate, &GridDelegate::picked, m_view, &GridView::commitKeepingOpen);

    // The selection model came with setModel() above. Another setModel() would bring a new one and
    // leave these connections on the old.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) {
                const int row = now.isValid() ? now.row() : -1;
                // When one row has been read, end() is 1 and row 0 is also the last row. Without
                // the m_startingPages test, filling such a list would ask for the next page
                // straight away.
                Q_EMIT currentRowChanged(row);
                // Moving onto the last row read reads on, as scrolling to the end does; a list
                // starting on its first row has not moved there.
                if (!m_startingPages && row >= 0 && row == m_model->end() - 1)
                    m_model->readPage();
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &now) {
                Q_EMIT currentFieldChanged(now.isValid() ? m_model->column(now.column()).field : QString());
            });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT rowDoubleClicked(index.row()); });
    connect(m_view, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        Q_EMIT cellPressed(index.row(), m_model->column(index.column()).field);
    });
    connect(m_view, &GridView::keyPressed, this, &DataGrid::keyPressed);
    connect(m_view, &GridView::findRequested, this, [this] {
        const std::optional<QString> text =
            Dialogs::instance().inputText(this, u"查找"_s, u"查找内容："_s, m_lastFind);
        // A cancelled or empty question leaves m_lastFind as it was. A text that is not found is
        // still remembered and offered next time.
        if (text && !text->isEmpty()) {
            m_lastFind = *text;
            if (!findNext(*text))
                QApplication::beep();
        }
    });
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &DataGrid::showContextMenu);
    // The application's signal, since the focus may sit in the view, in a cell editor or in a pick
    // list's drop-down, and all of these count as inside the grid.
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::focusMoved);
    connect(this, &QObject::objectNameChanged, this, &DataGrid::updateNames);
}

DataGrid::~DataGrid()
{
    // The view and the model outlive this object's members while QWidget deletes the
    // children; an editor committed or closed then must not reach what is held here.
    disconnect(m_view, nullptr, this, nullptr);
    disconnect(m_model, nullptr, this, nullptr);
    // QWidget's destructor moves the focus out of the grid: focusMoved must not run then.
    disconnect(qApp, nullptr, this, nullptr);
    // Signals still held are dropped without being emitted.
    m_held.clear();
}

// ---- columns -------------------------------------------------------------------------------

void DataGrid::setColumns(const QVector<ColumnSpec> &columns)
{
    // The editor belongs to a cell of the old columns, so its value is stored while those are
    // still in place. The sort markers are kept by column number and would point at the wrong
    // titles afterwards.
    storeOpenEdit();
    m_header->clearMarkers();
    m_model->setColumns(columns);
    applyColumnsToView();
    resetCurrent();
}

const QVector<ColumnSpec> &DataGrid::columns() const
{
    return m_model->columns();
}

int DataGrid::columnIndex(const QString &field) const
{
    return m_model->columnOf(field);
}

const ColumnSpec *DataGrid::column(const QString &field) const
{
    const int i = m_model->columnOf(field);
    // Points into the model's own list: use it at once and do not keep it across a change of
    // columns.
    return i < 0 ? nullptr : &m_model->column(i);
}

void DataGrid::applyColumnsToView()
{
    bool anyFooter = false;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const ColumnSpec &col = m_model->column(i);
        m_view->setColumnWidth(i, col.width);
        m_view->setColumnHidden(i, !col.visible);
        // Hidden columns count too, so the footer line does not come and go as columns are shown
        // and hidden.
        anyFooter = anyFooter || col.footer != ColumnSpec::Footer::None;
    }
    m_footer->setVisible(anyFooter);
    m_header->updateGeometry();
    m_view->updateGeometry();
    updateNames();
    // After the loop has put back the widths from the specs, because fitting starts from the
    // present width and just widens number columns.
    fitNumberColumns();
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int i = m_model->columnOf(field);
    if (i < 0)
        return;
    // The pattern of all these setters: copy the spec, change the copy, hand it back through
    // updateColumn(), so the model learns of the change.
    ColumnSpec spec = m_model->column(i);
    spec.visible = visible;
    m_model->updateColumn(i, spec);
    m_view->setColumnHidden(i, !visible);
    if (visible) {
        m_view->setColumnWidth(i, spec.width);
        // The range 0 to -1 means all rows. It must follow setColumnHidden(), as hidden columns
        // are skipped when measuring.
        fitNumberColumns(0, -1, i);
    }
    // The shown case has already done this at the end of fitNumberColumns().
    if (!visible)
        fitColumnsToView();
    // The current cell must stay on a shown column.
    const QModelIndex current = m_view->currentIndex();
    if (!visible && current.isValid() && current.column() == i)
        m_view->setCurrentIndex(firstVisible(current.row()));
    m_footer->update();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const int i = m_model->columnOf(field);
    return i >= 0 && !m_view->isColumnHidden(i);
}

void DataGrid::setColumnTitle(const QString &field, const QString &title)
{
    const int i = m_model->columnOf(field);
    if (i < 0)
        return;
    ColumnSpec spec = m_model->column(i);
    spec.title = title;
    m_model->updateColumn(i, spec);
}

void DataGrid::setPickList(const QString &field, const QStringList &values)
{
    const int i = m_model->columnOf(field);
    if (i < 0)
        return;
    ColumnSpec spec = m_model->column(i);
    spec.pickList = values;
    // Marks the column as a pick list even when values is empty; hasPickList() would otherwise be
    // false and the cell would get no combo box.
    spec.pickListColumn = true;
    m_model->updateColumn(i, spec);
}

void DataGrid::setFooterText(const QString &field, const QString &text)
{
    const int i = m_model->columnOf(field);
    if (i < 0)
        return;
    ColumnSpec spec = m_model->column(i);
    spec.footerText = text;
    // A Sum or Count column keeps its computed footer: the text is stored, but footerDisplayText()
    // does not use it for those kinds.
    if (spec.footer == ColumnSpec::Footer::None)
        spec.footer = ColumnSpec::Footer::Text;
    m_model->updateColumn(i, spec);
    m_footer->setVisible(true);
    fitNumberColumns(0, -1, i);
    m_footer->update();
}

// ---- rows ----------------------------------------------------------------------------------

void DataGrid::setRows(QVector<QVariantMap> rows)
{
    // A pending cell edit belongs to the rows being replaced: store it, don't drop it.
    storeOpenEdit();
    // These rows are the whole list, so reading in pages ends before they go in.
    m_model->stop();
    m_model->setRows(std::move(rows));
    resetCurrent();
}

void DataGrid::setPages(PagedRowModel::Reader reader, int atLeast)
{
    storeOpenEdit();
    m_model->start(std::move(reader), atLeast);
    // Set around resetCurrent() alone: making row 0 current runs the currentRowChanged handler,
    // which must not take that for the user reaching the end. The rollback restores the flag on
    // leaving.
    const QScopedValueRollback starting(m_startingPages, true);
    resetCurrent();
}

void DataGrid::setPages(QVector<QVariantMap> first, PagedRowModel::Reader reader)
{
    storeOpenEdit();
    // Here the caller has the first rows already, and the reader supplies what follows.
    m_model->start(std::move(first), std::move(reader));
    const QScopedValueRollback starting(m_startingPages, true);
    resetCurrent();
}

const QVector<QVariantMap> &DataGrid::rows() const
{
    return m_model->rows();
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

QVariantMap DataGrid::row(int row) const
{
    // A row out of range gives an empty map, so callers may pass the -1 of currentRow().
    return row >= 0 && row < m_model->rowCount() ? m_model->row(row) : QVariantMap();
}

QVariant DataGrid::value(int row, const QString &field) const
{
    return m_model->value(row, field);
}

void DataGrid::setValue(int row, const QString &field, const QVariant &value)
{
    m_model->setValue(row, field, value);
}

bool DataGrid::sameValue(const QVariant &a, const QVariant &b)
{
    // Null and invalid are one kind of empty: they equal each other but differ from a real value
    // such as 0.
    const bool aEmpty = a.isNull() || !a.isValid();
    const bool bEmpty = b.isNull() || !b.isValid();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return a == b;
}

void DataGrid::setChangedValues(int row, const QVariantMap &values)
{
    // A copy taken before the first write: slots that run on setValue() may change the row, and
    // the comparison must not shift under the loop. Fields whose value stays the same are not
    // written, so they cause no change signal.
    const QVariantMap current = m_model->row(row);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (!sameValue(current.value(it.key()), it.value()))
            m_model->setValue(row, it.key(), it.value());
}

int DataGrid::appendRow(const QVariantMap &row)
{
    // Row numbers start at 0, so the count before inserting is the new row's number: with 5 rows
    // the new one is row 5.
    const int at = m_model->rowCount();
    insertRow(at, row);
    return at;
}

void DataGrid::insertRow(int at, const QVariantMap &row)
{
    // Read before inserting. An empty grid has no current cell, so its first rows need one; in a
    // filled grid the user's current cell is left alone.
    const bool wasEmpty = m_model->rowCount() == 0;
    m_model->insertRow(at, row);
    if (wasEmpty)
        resetCurrent();
}

void DataGrid::insertRows(int at, QVector<QVariantMap> rows)
{
    const bool wasEmpty = m_model->rowCount() == 0;
    m_model->insertRows(at, std::move(rows));
    if (wasEmpty)
        resetCurrent();
}

void DataGrid::removeRow(int row)
{
    m_model->removeRowAt(row);
    // With the last row gone there is nothing to make current, and listeners are told so with -1.
    if (m_model->rowCount() == 0)
        Q_EMIT currentRowChanged(-1);
}

void DataGrid::clear()
{
    setRows({});
}

void DataGrid::resetCurrent()
{
    // An empty grid has no cell to set, so -1 is announced here and does not depend on the view
    // noticing a change.
    if (m_model->rowCount() == 0) {
        Q_EMIT currentRowChanged(-1);
        return;
    }
    m_view->setCurrentIndex(firstVisible(0));
}

QModelIndex DataGrid::firstVisible(int row) const
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!m_view->isColumnHidden(c))
            return m_model->index(row, c);
    }
    // With all columns hidden the row still gets a valid index, in column 0.
    return m_model->index(row, 0);
}

// ---- footer --------------------------------------------------------------------------------

double DataGrid::footerSum(const QString &field) const
{
    return core::round4(m_model->sum(field));
}

QString DataGrid::footerDisplayText(const QString &field) const
{
    const ColumnSpec *col = column(field);
    if (!col)
        return {};
    switch (col->footer) {
    case ColumnSpec::Footer::None:
        return {};
    case ColumnSpec::Footer::Text:
        return col->footerText;
    case ColumnSpec::Footer::Count:
        return QString::number(m_model->rowCount());
    case ColumnSpec::Footer::Sum: {
        // A sum over no rows is blank, while a Count in the same state shows 0.
        if (m_model->rowCount() == 0)
            return {};
        ColumnSpec shown = *col;
        shown.hideZero = false; // a total of 0 is still a total
        return NumberFormat::display(footerSum(field), shown);
    }
    }
    return {};
}

// ---- current cell --------------------------------------------------------------------------

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString DataGrid::currentField() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_model->column(i.column()).field : QString();
}

void DataGrid::setCurrent(int row, const QString &field)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // An empty or unknown field keeps the present column: with the current cell in column 3,
    // setCurrent(7, {}) goes to row 7, column 3. With no current cell it takes the first shown
    // column.
    const int c = field.isEmpty() ? -1 : m_model->columnOf(field);
    QModelIndex index;
    if (c >= 0) {
        index = m_model->index(row, c);
    } else {
        const QModelIndex current = m_view->currentIndex();
        index = current.isValid() ? m_model->index(row, current.column()) : firstVisible(row);
    }
    m_view->setCurrentIndex(index);
    // Setting the cell that is already current changes nothing in the view, so scrolling it back
    // into sight takes a call of its own.
    m_view->scrollTo(index);
}

void DataGrid::deliver(std::function<void()> signal)
{
    // Outside a commit, for example on a change made when no editor is being closed, the signal
    // goes out immediately.
    if (m_view->isCommitting())
        m_held.push_back(std::move(signal));
    else
        signal();
}

void DataGrid::releaseHeld()
{
    // Each entry leaves the list before it runs. A slot that ends another edit may come back into
    // this function, and the same signal must not go out twice; entries added meanwhile are
    // handled by the same loop.
    while (!m_held.isEmpty())
        m_held.takeFirst()();
    // The message for a value refused as the focus left has been shown.
    if (m_takeBack)
        takeFocusBack();
}

void DataGrid::storeOpenEdit()
{
    if (!isEditing())
        return;
    // The view can count as editing when the delegate has no editor to give; then there is nothing
    // to store.
    if (QWidget *editor = m_delegate->openEditor())
        m_view->commitAndClose(editor);
}

bool DataGrid::commitEdit()
{
    // No open editor means nothing can be refused, which counts as success.
    if (!isEditing() || !m_delegate->openEditor())
        return true;
    // A refusal left from an earlier commit must not decide this one.
    m_refused.reset();
    {
        // While this is set, recordRefusal() files the cell in m_refused for the answer below and
        // leaves the focus handling alone.
        const QScopedValueRollback commanding(m_commanding, true);
        storeOpenEdit();
    }
    if (!m_refused)
        return true;
    const Cell refused = *std::exchange(m_refused, std::nullopt);
    // Slots may have moved the current cell during the commit, so it is put back on the refused
    // one. The focus follows unless it is already somewhere in the grid.
    setCurrent(refused.row, refused.field);
    if (!contains(QApplication::focusWidget()))
        m_view->setFocus(Qt::OtherFocusReason);
    return false;
}

void DataGrid::refuseEdit(int row, const QString &field, const QVariant &oldValue)
{
    // Puts the old value back, then records the refusal like one made by the model. Called from a
    // held cellEdited slot, this sets m_takeBack while releaseHeld() is still in its loop, and
    // releaseHeld() checks it right after.
    m_model->setValue(row, field, oldValue);
    recordRefusal(row, field);
}

void DataGrid::recordRefusal(int row, const QString &field)
{
    if (m_commanding) {
        m_refused = Cell{row, field};
        return;
    }
    // Committed because the focus went to another control of this window (Qt has moved it
    // already): it is to come back.
    const std::optional<Qt::FocusReason> reason = m_delegate->focusOutReason();
    QWidget *now = QApplication::focusWidget();
    // The focus is left where it is when the edit did not end by losing it, when the application
    // has no focus, when it went to another window, or when it merely moved within the grid.
    if (!reason || !now || now->window() != window() || contains(now))
        return;
    m_takeBack = Cell{row, field};
    // Just a mouse click has a press still on its way to the other control; leaving by Tab has
    // nothing to swallow.
    m_swallowClick = *reason == Qt::MouseFocusReason;
}

void DataGrid::takeFocusBack()
{
    // Emptied first, so that neither an early return below nor the focus change leaves a stale
    // request behind.
    const Cell back = *std::exchange(m_takeBack, std::nullopt);
    // The window's own focus: after a message box it may not be active again yet.
    QWidget *now = window()->focusWidget();
    // Nothing to bring back if no control has the focus or the grid has it already, and a hidden
    // or disabled view could not take it.
    if (!now || contains(now) || !m_view->isVisible() || !m_view->isEnabled())
        return;
    // Still inside the focus change: the control it was going to never gets the focus.
    setCurrent(back.row, back.field);
    m_view->setFocus(Qt::OtherFocusReason);
    if (m_swallowClick) {
        // Gone once the press of the click has been delivered (to nothing).
        auto *swallower = new ClickSwallower(window(), this);
        // The swallower is the timer's context object and a child of the grid: if the grid goes
        // first, the swallower goes with it and the timer does not fire on a dead pointer.
        QTimer::singleShot(0, swallower, [swallower] { delete swallower; });
    }
}

QWidget *DataGrid::cellEditor() const
{
    return isEditing() ? m_delegate->openEditor() : nullptr;
}

bool DataGrid::isEditing() const
{
    return m_view->isEditing();
}

// ---- behaviour -----------------------------------------------------------------------------

void DataGrid::setReadOnly(bool readOnly)
{
    // Stored before the switch, while the model still accepts edits.
    if (readOnly && isEditing())
        storeOpenEdit();
    m_model->setReadOnly(readOnly);
    m_view->viewport()->update();
}

bool DataGrid::isReadOnly() const
{
    return m_model->isReadOnly();
}

void DataGrid::setRowSelect(bool wholeRows)
{
    m_view->setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::setRowHeight(int pixels)
{
    m_view->verticalHeader()->setDefaultSectionSize(pixels);
}

void DataGrid::setRowBackground(RowColour colour)
{
    m_model->setRowBackground(std::move(colour));
}

void DataGrid::setRowForeground(RowColour colour)
{
    m_model->setRowForeground(std::move(colour));
}

void DataGrid::setEvenRowColour(const QColor &colour)
{
    m_model->setEvenRowColour(colour);
}

void DataGrid::setContextMenu(QMenu *menu)
{
    m_menu = menu;
}

void DataGrid::showContextMenu(const QPoint &pos)
{
    // The cell under the pointer becomes current before the menu opens, so its actions work on the
    // row that was clicked. A click below the rows keeps the current cell. The position is in
    // viewport coordinates, which indexAt() and mapToGlobal() on the viewport both expect.
    const QModelIndex index = m_view->indexAt(pos);
    if (index.isValid())
        m_view->setCurrentIndex(index);
    if (m_menu)
        m_menu->popup(m_view->viewport()->mapToGlobal(pos));
}

// ---- sorting -------------------------------------------------------------------------------

void DataGrid::titleClicked(int section)
{
    if (section < 0 || section >= m_model->columnCount() || !m_model->column(section).sortable)
        return;
    // Read before the markers are cleared. A title without a marker, or marked descending, turns
    // ascending; one marked ascending turns descending.
    const Qt::SortOrder order =
        m_header->hasMarker(section) && m_header->marker(section) == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder;
    m_header->clearMarkers();
    m_header->setMarker(section, order);
    // The rows are not touched here: the owner decides how to sort, by a new query or through
    // sortLocally().
    Q_EMIT sortRequested(m_model->column(section).field, order);
}

void DataGrid::setSortMarker(const QString &field, Qt::SortOrder order)
{
    m_header->clearMarkers();
    // A field that is not in the grid just leaves all titles unmarked.
    const int i = m_model->columnOf(field);
    if (i >= 0)
        m_header->setMarker(i, order);
}

void DataGrid::clearSortMarkers()
{
    m_header->clearMarkers();
}

std::optional<Qt::SortOrder> DataGrid::sortMarker(const QString &field) const
{
    const int i = m_model->columnOf(field);
    if (i < 0 || !m_header->hasMarker(i))
        return std::nullopt;
    return m_header->marker(i);
}

void DataGrid::sortLocally(const QString &field, Qt::SortOrder order)
{
    // Sorting moves the rows, and an editor left open could store its value in the wrong one.
    storeOpenEdit();
    m_model->sortRows(field, order);
    setSortMarker(field, order);
}

// ---- find ----------------------------------------------------------------------------------

bool DataGrid::findNext(const QString &text)
{
    const int rows = m_model->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    const int start = std::max(0, currentRow());
    // Starts after the current row and wraps round, ending on the current row itself: with 5 rows
    // and row 3 current the order is 4, 0, 1, 2, 3. Repeating a search therefore moves on, and a
    // sole match is found again. With no current row it begins at row 1 and reaches row 0 last.
    for (int step = 1; step <= rows; ++step) {
        const int r = (start + step) % rows;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (m_view->isColumnHidden(c))
                continue;
            // Compares the text as displayed, so a number is found by its formatted form,
            // separators included. The first matching shown column of a row is the one taken.
            const QString shown = m_model->index(r, c).data(Qt::DisplayRole).toString();
            if (shown.contains(text, Qt::CaseInsensitive)) {
                setCurrent(r, m_model->column(c).field);
                return true;
            }
        }
    }
    return false;
}

// ---- sizing ----------------------------------------------------------------------------------

void DataGrid::fitNumberColumns(int first, int last, int onlyColumn)
{
    const int rows = m_model->rowCount();
    // A negative or too large last means up to the final row. In an empty grid it becomes -1, so
    // no cell is measured, though a footer may still be.
    if (last < 0 || last >= rows)
        last = rows - 1;
    const QFontMetrics cells = m_view->fontMetrics();
    const QFontMetrics totals = m_footer->fontMetrics();
    // The room a cell's text leaves around it: the item view's text margins, the footer's inset.
    const int cellMargins =
        2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    constexpr int FooterMargins = GridFooter::TextMargins + 2;
    // An onlyColumn below 0 runs through all columns; otherwise the loop body runs for that one at
    // most.
    for (int c = onlyColumn < 0 ? 0 : onlyColumn;
         c < m_model->columnCount() && (onlyColumn < 0 || c == onlyColumn); ++c) {
        const ColumnSpec &col = m_model->column(c);
        if (m_view->isColumnHidden(c))
            continue;
        int needed = 0;
        if (col.isNumeric())
            if (const QString total = footerDisplayText(col.field); !total.isEmpty())
                needed = totals.horizontalAdvance(total) + FooterMargins;
        // Figures of one length are about as wide: measure the longest few only. A column of
        // texts still shows whole the numbers it holds.
        qsizetype longest = 0;
        QStringList widest;
        const QVector<QVariantMap> &held = m_model->rows();
        for (int r = first; r <= last; ++r) {
            if (!col.isNumeric() && !NumberFormat::isNumber(held[r].value(col.field)))
                continue;
            const QString shown = m_model->index(r, c).data(Qt::DisplayRole).toString();
            // Texts one character shorter than the longest stay in, since in a proportional font
            // they can be the wider ones. After a 7-character figure, one of 6 is kept and one of
            // 5 skipped; one of 9 empties the list and starts it afresh.
            if (shown.size() + 1 < longest)
                continue;
            if (shown.size() > longest + 1)
                widest.clear();
            longest = std::max(longest, shown.size());
            // Bounds the costly pixel measuring when thousands of figures have the same length.
            if (widest.size() < 64)
                widest << shown;
        }
        for (const QString &shown : std::as_const(widest))
            needed = std::max(needed, cells.horizontalAdvance(shown) + cellMargins);
        // Only widens. When the figures get shorter the column keeps its width until the spec's
        // width is applied again.
        if (needed > m_view->columnWidth(c))
            m_view->setColumnWidth(c, needed);
    }
    // Wider number columns leave less room, so the text columns are shared out anew.
    fitColumnsToView();
}

void DataGrid::setColumnsFitView(bool fit)
{
    // Keeps repeated calls from doing the work again. Switching off leaves the widths as they
    // stand, because fitColumnsToView() returns at once.
    if (fit == m_fitView)
        return;
    m_fitView = fit;
    if (fit)
        m_view->viewport()->installEventFilter(this);
    else
        m_view->viewport()->removeEventFilter(this);
    fitColumnsToView();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is watched and not the grid: a vertical scroll bar that appears narrows the
    // viewport while the grid keeps its size.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumnsToView();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::fitColumnsToView()
{
    // Before the first layout the viewport may have no width, and there is nothing to share out
    // yet.
    const int available = m_view->viewport()->width();
    if (!m_fitView || available <= 0)
        return;
    const QFontMetrics fm = m_view->fontMetrics();
    const int margins =
        2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    // The narrowest a text column gets: a few characters and the start of its title; one whose
    // texts are all short (dates, plates, months) keeps them whole while the others give way.
    const int narrowest = fm.horizontalAdvance(u"0000"_s) + margins;
    constexpr qsizetype Short = 10;
    struct Text {
        int column, wanted, least;
    };
    QVector<Text> texts;
    int numbers = 0;
    const QVector<QVariantMap> &held = m_model->rows();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        const ColumnSpec &col = m_model->column(c);
        if (col.isNumeric()) {
            // Number columns keep their width and are simply taken off the room.
            numbers += m_view->columnWidth(c);
            continue;
        }
        int least = narrowest;
        QString widest;
        // An empty list says nothing about its texts, so its columns may shrink to the general
        // minimum.
        bool allShort = !held.isEmpty();
        // Stops at the first long text and after 2000 rows, which keeps the cost down, as this
        // runs on every resize. The longest text by character count stands for the widest.
        for (int r = 0; r < held.size() && r < 2000 && allShort; ++r) {
            const QString shown = m_model->index(r, c).data(Qt::DisplayRole).toString();
            allShort = shown.size() <= Short;
            if (shown.size() > widest.size())
                widest = shown;
        }
        if (allShort)
            least = std::max(least, fm.horizontalAdvance(widest) + margins);
        // least is held down to wanted because std::clamp() needs its lower bound not above its
        // upper one; a column specified narrower than the minimum keeps its own width.
        texts.append({c, col.width, std::min(col.width, least)});
    }
    if (texts.isEmpty())
        return;
    // The widest columns give way first: every text column at most `cap` wide, never below its
    // least, the largest cap whose widths fit the room the figures leave.
    const int room = available - numbers;
    auto total = [&](int cap) {
        int sum = 0;
        for (const Text &t : std::as_const(texts))
            sum += std::clamp(cap, t.least, t.wanted);
        return sum;
    };
    int lo = 0, hi = 0;
    for (const Text &t : std::as_const(texts))
        hi = std::max(hi, t.wanted);
    // Binary search, possible because total() does not fall as the cap rises. With wanted widths
    // 100, 200 and 300, least 40 and a room of 450, it ends at 175: 100 + 175 + 175 = 450. If even
    // the least widths do not fit, lo stays 0, each column gets its least, and together they are
    // wider than the view.
    while (lo < hi) {
        // Rounded up, or the search would hang: with lo 4 and hi 5, rounding down gives mid 4 and
        // lo = mid changes nothing.
        const int mid = (lo + hi + 1) / 2;
        if (total(mid) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    for (const Text &t : std::as_const(texts)) {
        const int width = std::clamp(lo, t.least, t.wanted);
        // Skipping equal widths avoids needless resizing of sections.
        if (m_view->columnWidth(t.column) != width)
            m_view->setColumnWidth(t.column, width);
    }
}

// ---- names and focus -----------------------------------------------------------------------

void DataGrid::updateNames()
{
    // The view and footer are separate widgets to a screen reader, so both are named after the
    // grid, with the object name standing in when no accessible name is set.
    const QString name = accessibleName().isEmpty() ? objectName() : accessibleName();
    m_view->setAccessibleName(name);
    m_footer->setAccessibleName(name.isEmpty() ? u"合计"_s : name + u" 合计"_s);
}

bool DataGrid::contains(const QWidget *w) const
{
    // Walks across windows too: a pick list's drop-down is a window of its own.
    for (; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

void DataGrid::focusMoved(QWidget *, QWidget *now)
{
    if (!now)
        return; // the application lost the focus; nothing moved between controls
    const bool inside = contains(now);
    // m_focusInside makes the two signals fire on crossing the grid's edge alone; moving between
    // the view and a cell editor is silent.
    if (inside && !m_focusInside) {
        m_focusInside = true;
        Q_EMIT focusEntered();
    } else if (!inside && m_focusInside && now->window() == window() && !m_takeBack) {
        // Reached only for a control of the same window. A dialog opened from the grid does not
        // count as leaving, so coming back from it emits nothing; and while m_takeBack is set the
        // focus is due to return, so leaving is not announced.
        m_focusInside = false;
        Q_EMIT focusLeft();
    }
}

} // namespace velmora::ui
