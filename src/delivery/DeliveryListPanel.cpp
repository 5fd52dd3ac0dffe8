/*
 * Shows one customer's working list in an editable grid and keeps grid, store and the amount in
 * capitals in step. A change to a row passes through the DeliveryList rules, goes back into the
 * grid, and marks the row pending; m_pendingRow remembers at most one such row. That row is stored
 * when the current row changes, when the grid loses focus, or before another row becomes pending.
 * New rows go the other way, into the store first and then into the grid, so they arrive with
 * their key. Since m_pendingRow is a grid index, it has to be settled or dropped before rows are
 * removed or replaced.
 */
#include "delivery/DeliveryListPanel.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "delivery/DeliveryHeaderPanel.h"
#include "delivery/DeliveryTexts.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/MenuAction.h"
#include "ui/RowTableModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

// Keys into a ListRow, matched by exact text, so they must equal the stored field names and not
// the column titles: 类别, for one, is shown as 出片尺寸. 客户名称 has no column and lives only in the row
// data.
const QString Code = u"商品编号"_s;
const QString Model = u"规格型号"_s;
const QString Size = u"类别"_s;
const QString Quantity = u"数量"_s;
const QString Amount = u"金额"_s;
const QString Customer = u"客户名称"_s;

} // namespace

DeliveryListPanel::DeliveryListPanel(DeliveryList &list, DeliveryHeaderPanel &header, QWidget *parent)
    : QWidget(parent), m_list(list), m_header(header)
{
    setObjectName(u"listPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    // jedx is still null while the grid is built. The model signals that lead to updateCapitals
    // are therefore connected only at the end of buildGrid, after the columns are set.
    buildGrid();
    layout->addWidget(hgrid, 1);

    auto *dxpan = new QHBoxLayout;
    dxpan->setSpacing(4);
    auto *dxLabel = new QLabel(u"金额(大写)："_s, this);
    dxLabel->setObjectName(u"Label13"_s);
    jedx = new QLineEdit(this);
    jedx->setObjectName(u"jedx"_s);
    jedx->setAccessibleName(u"金额(大写)"_s);
    jedx->setReadOnly(true);
    // Click focus keeps the box out of the Tab order while its text can still be selected and
    // copied with the mouse.
    jedx->setFocusPolicy(Qt::ClickFocus);
    dxLabel->setBuddy(jedx);
    dxpan->addWidget(dxLabel);
    dxpan->addWidget(jedx, 1);
    layout->addLayout(dxpan);
    // No model signal has reached the box yet, so the text for the empty list is set by hand.
    updateCapitals();
}

// The QWidget base deletes the children only after this class's own members are gone, and their
// signals lead to slots that use those members. The children are therefore dealt with here, while
// the panel is still whole.
DeliveryListPanel::~DeliveryListPanel()
{
    ui::detachChildren(this);
}

void DeliveryListPanel::buildGrid()
{
    using ui::ColumnSpec;
    hgrid = new ui::DataGrid(this);
    hgrid->setObjectName(u"hgrid"_s);
    hgrid->setAccessibleName(u"送货清单"_s);
    const QColor red(Qt::red);
    // The three fees and 金额 are read-only because the rules fill them, from the catalogue or from
    // the other fields. Only 编号/条码, the two pick list columns, 数量 and 备注 take typing.
    hgrid->setColumns({
        {.field = Code, .title = u"编号/条码"_s, .width = 100, .ellipsis = true, .code = true},
        {.field = Model,
         .title = u"产品规格"_s,
         .width = 100,
         .footer = ColumnSpec::Footer::Text,
         .footerText = u"合计："_s,
         .pickListColumn = true,
         .footerColor = red,
         .footerAlign = Qt::AlignRight},
        {.field = Size, .title = u"出片尺寸"_s, .width = 150, .pickListColumn = true},
        {.field = Quantity,
         .title = u"数量"_s,
         .width = 50,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .titleColor = red,
         .footerColor = red},
        {.field = u"散数"_s, .title = u"出片费"_s, .width = 60, .readOnly = true, .numeric = true},
        {.field = u"售价"_s, .title = u"制作费"_s, .width = 60, .readOnly = true, .numeric = true},
        {.field = u"散数单价"_s, .title = u"设计费"_s, .width = 60, .readOnly = true, .numeric = true},
        {.field = Amount,
         .title = u"金额"_s,
         .width = 80,
         .readOnly = true,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .footerColor = red},
        {.field = u"备注"_s, .title = u"备注"_s, .width = 90},
    });
    hgrid->setRowHeight(20);
    // Two title lines, as the shop's grids have.
    hgrid->header()->setMinimumHeight(2 * hgrid->header()->fontMetrics().height() + 8);

    PopupMenu1 = new QMenu(hgrid);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    addAct = PopupMenu1->addAction(u"增加"_s);
    addAct->setObjectName(u"addAct"_s);
    // 增加 and 修改 are the page's: they need the customer and the catalogue.
    deleteAct =
        ui::addMenuAction(PopupMenu1, u"deleteAct"_s, u"删除"_s, this, &DeliveryListPanel::deleteActClick);
    editAct = PopupMenu1->addAction(u"修改"_s);
    editAct->setObjectName(u"editAct"_s);
    PopupMenu1->addSeparator();
    deleteAllAct = ui::addMenuAction(PopupMenu1, u"deleteAllAct"_s, u"全部删除"_s, this,
                                     &DeliveryListPanel::deleteAllActClick);
    hgrid->setContextMenu(PopupMenu1);

    connect(hgrid, &ui::DataGrid::cellEdited, this,
            [this](int row, const QString &field, const QVariant &oldValue, const QVariant &) {
                hgridCellEdited(row, field, oldValue);
            });
    connect(hgrid, &ui::DataGrid::pickListOpening, this, &DeliveryListPanel::hgridPickListOpening);
    // A signal for the pending row itself stores nothing; leaving it for another row does.
    connect(hgrid, &ui::DataGrid::currentRowChanged, this, [this](int row) {
        if (m_pendingRow >= 0 && m_pendingRow != row)
            storeRow();
    });
    connect(hgrid, &ui::DataGrid::focusEntered, &m_header, &DeliveryHeaderPanel::storeHeader);
    connect(hgrid, &ui::DataGrid::focusLeft, this, [this] { storeRow(); });
    // Clicking a cell or pressing Tab gives a row without a customer the name in the header, even
    // if nothing is typed.
    connect(hgrid, &ui::DataGrid::cellPressed, this, [this] { claimOwner(); });
    connect(hgrid, &ui::DataGrid::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Tab)
            claimOwner();
    });
    // A quantity typed as text is refused by the grid; say why.
    connect(hgrid, &ui::DataGrid::editRefused, this,
            [this](int, const QString &field, const QString &) { hgridEditRefused(field); });

    ui::RowTableModel *model = hgrid->model();
    connect(model, &QAbstractItemModel::dataChanged, this, &DeliveryListPanel::updateCapitals);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DeliveryListPanel::updateCapitals);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DeliveryListPanel::updateCapitals);
    connect(model, &QAbstractItemModel::modelReset, this, &DeliveryListPanel::updateCapitals);
}

void DeliveryListPanel::load(const QString &owner)
{
    // Dropped before reload, whose first step would otherwise store the pending row of the list
    // being left. A caller that wants that row kept calls storeRow first.
    m_pendingRow = -1;
    m_owner = owner;
    reload();
}

// Stores the pending row first, so that reading again does not bring back its old values. When the
// read fails, rows stays empty and the grid is emptied too.
void DeliveryListPanel::reload()
{
    storeRow();
    m_pendingRow = -1;
    QVector<ListRow> rows;
    ui::Dialogs::guarded(this, [&] { rows = m_list.load(m_owner); });
    hgrid->setRows(std::move(rows));
}

void DeliveryListPanel::clear()
{
    m_pendingRow = -1;
    m_owner.clear();
    hgrid->clear();
}

void DeliveryListPanel::rebuildModelPickList()
{
    ui::Dialogs::guarded(this, [&] { hgrid->setPickList(Model, m_list.models(customerName())); });
}

double DeliveryListPanel::listTotal() const
{
    return DeliveryList::total(hgrid->rows());
}

QString DeliveryListPanel::capitalsText() const
{
    return jedx->text();
}

// The name as it stands in the header now. It can differ from m_owner, the name the list was
// loaded by, once the header has been typed over.
QString DeliveryListPanel::customerName() const
{
    return m_header.custname->text();
}

// With nothing pending, or an index past the last row, there is nothing to store and the result is
// true.
bool DeliveryListPanel::storeRow()
{
    if (m_pendingRow < 0)
        return true;
    if (m_pendingRow >= hgrid->rowCount()) {
        m_pendingRow = -1;
        return true;
    }
    ListRow row = hgrid->row(m_pendingRow);
    return ui::Dialogs::guarded(this, [&] {
        // Read before store, which writes the new key into the row. The key is then copied to the
        // grid so that the next store updates the row instead of inserting it twice.
        const bool isNew = row.value(u"id"_s).isNull();
        m_list.store(row);
        if (isNew)
            hgrid->setValue(m_pendingRow, u"id"_s, row.value(u"id"_s));
        // Reached only when the store succeeded; after a failure the row stays pending and the
        // next storeRow tries again.
        m_pendingRow = -1;
    });
}

// Stores another pending row before taking its place, as only one index is held. Marking the same
// row again just keeps it pending.
void DeliveryListPanel::markPending(int row)
{
    if (m_pendingRow >= 0 && m_pendingRow != row)
        storeRow();
    m_pendingRow = row;
}

void DeliveryListPanel::claimOwner()
{
    const int row = hgrid->currentRow();
    if (row < 0)
        return;
    ListRow r = hgrid->row(row);
    if (DeliveryList::claimOwner(r, customerName())) {
        hgrid->setValue(row, Customer, r.value(Customer));
        markPending(row);
    }
}

void DeliveryListPanel::updateCapitals()
{
    jedx->setText(DeliveryList::capitalsText(listTotal()));
}

// Store errors pass through to the caller, so calls belong inside Dialogs::guarded. The row is a
// copy that receives its key from store before it goes into the grid.
int DeliveryListPanel::appendStoredRow(ListRow row)
{
    m_list.store(row); // throws before the grid changes
    const int at = hgrid->appendRow(row);
    return at;
}

void DeliveryListPanel::addProductRow(const QVariantMap &product, qint64 psid, bool focusGrid)
{
    // A scanned product counts one until the count is typed over it.
    ListRow row{{Customer, customerName()}, {Quantity, 1.0}};
    row = DeliveryList::withProduct(std::move(row), product, psid);
    ui::Dialogs::guarded(this, [&] {
        const int at = appendStoredRow(row);
        hgrid->setCurrent(at, Quantity);
        if (focusGrid)
            hgrid->setFocus(Qt::OtherFocusReason);
    });
}

// Looks for the product among the rows shown, not in the store. With the code on two lines, the
// last one is counted up.
void DeliveryListPanel::countOrAdd(const QVariantMap &product, qint64 psid)
{
    const int at = DeliveryList::lineOfCode(hgrid->rows(), product.value(Code).toString());
    if (at < 0) {
        addProductRow(product, psid, false);
        return;
    }
    // The same product scanned again: one more on its line, without a question that the
    // next scan's Enter would answer.
    ui::Dialogs::guarded(this, [&] {
        ListRow row = hgrid->row(at);
        // An empty 数量 reads as 0 and becomes 1. With fees of 10, 3 and 2 and a quantity of 2, the
        // line goes to 3 and edited makes its amount 15 × 3 = 45.
        row.insert(Quantity, row.value(Quantity).toDouble() + 1.0);
        row = m_list.edited(std::move(row), Quantity, customerName());
        // Stored before the grid is touched, so a refusal or a database failure leaves the line
        // showing its old count.
        m_list.store(row);
        hgrid->setChangedValues(at, row);
        hgrid->setCurrent(at, Quantity);
    });
}

// Applies the rules that follow from the changed field. A UserError turns the edit down with the
// old value and does not mark the row; a DbError, as from a failed fee lookup, leaves the typed
// value in the grid and pending, without the values the rules would have added.
void DeliveryListPanel::hgridCellEdited(int row, const QString &field, const QVariant &oldValue)
{
    try {
        const ListRow changed = m_list.edited(hgrid->row(row), field, customerName());
        hgrid->setChangedValues(row, changed);
        markPending(row);
    } catch (const core::UserError &e) {
        hgrid->refuseEdit(row, field, oldValue);
        ui::Dialogs::instance().show(this, e);
    } catch (const data::DbError &e) {
        markPending(row);
        ui::Dialogs::instance().show(this, e);
    }
}

void DeliveryListPanel::hgridEditRefused(const QString &field)
{
    const ui::ColumnSpec *column = hgrid->column(field);
    const QString title = column ? column->shownTitle() : field;
    ui::Dialogs::instance().warning(this, texts::info(), texts::notANumber(title));
}

// Runs as the list opens, before a choice is made: opening 规格型号 already empties the size and
// zeroes the fees, even if nothing is then picked. Sizes are looked up on each opening because
// they depend on the 规格型号 of that row.
void DeliveryListPanel::hgridPickListOpening(int row, const QString &field)
{
    ui::Dialogs::guarded(this, [&] {
        if (field == Model) {
            // A new 规格型号 starts without the old size and fees.
            rebuildModelPickList();
            hgrid->setChangedValues(row, DeliveryList::resetForModel(hgrid->row(row)));
            markPending(row);
        } else if (field == Size) {
            hgrid->setPickList(Size, m_list.sizes(hgrid->value(row, Model).toString(), customerName()));
        }
    });
}

void DeliveryListPanel::addEmptyRow()
{
    ui::Dialogs::guarded(this, [&] {
        const int at = appendStoredRow(ListRow{{Customer, customerName()}});
        hgrid->setCurrent(at, Code);
        hgrid->setFocus(Qt::OtherFocusReason);
    });
}

// Changes only the grid and leaves the row pending, unlike addProductRow, which stores at once.
void DeliveryListPanel::fillRow(int row, const QVariantMap &product, qint64 psid)
{
    ListRow filled = DeliveryList::withProduct(hgrid->row(row), product, psid);
    DeliveryList::claimOwner(filled, customerName());
    hgrid->setChangedValues(row, filled);
    markPending(row);
}

void DeliveryListPanel::deleteActClick()
{
    const int row = hgrid->currentRow();
    // An open cell edit is finished first; if the grid cannot commit it, nothing is deleted.
    if (row < 0 || !hgrid->commitEdit())
        return;
    if (!ui::Dialogs::instance().question(this, texts::info(), u"是否删除此送货商品?"_s))
        return;
    // Removing a row moves the later ones up: with row 5 pending and row 2 deleted, index 5 would
    // point at the wrong row. Another pending row is therefore stored first, while edits of the
    // row being deleted are simply dropped.
    if (m_pendingRow != row)
        storeRow();
    m_pendingRow = -1;
    const QVariant id = hgrid->value(row, u"id"_s);
    // A row without a key was never stored and only leaves the grid. If the store refuses the
    // removal, the row stays in view.
    if (!id.isNull() && !ui::Dialogs::guarded(this, [&] { m_list.remove(id.toLongLong()); }))
        return;
    hgrid->removeRow(row);
}

void DeliveryListPanel::deleteAllActClick()
{
    if (hgrid->rowCount() == 0 || !hgrid->commitEdit())
        return;
    if (!ui::Dialogs::instance().question(this, texts::info(), u"是否删除全部送货商品?"_s))
        return;
    m_pendingRow = -1;
    // Rows added under a name typed into the header since the list was loaded go too:
    // what is shown is what is deleted.
    QVector<qint64> shown;
    for (const ListRow &row : hgrid->rows())
        if (!row.value(u"id"_s).isNull())
            shown.append(row.value(u"id"_s).toLongLong());
    // m_owner covers the rows stored under the loaded name, the keys those under another: loaded
    // as A with the header since changed to B, a row added now belongs to B. On failure the list
    // is read again, because the pending edit was already dropped and the grid may no longer match
    // the store.
    if (!ui::Dialogs::guarded(this, [&] { m_list.removeAll(m_owner, shown); })) {
        reload();
        return;
    }
    hgrid->clear();
}

} // namespace velmora::delivery
