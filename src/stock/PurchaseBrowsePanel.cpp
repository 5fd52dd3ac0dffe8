/*
 * Lists purchase documents in an upper grid and shows the lines of one document in a lower grid.
 * Typing a query or choosing a row only emits a signal; the owner answers by calling setQuery and
 * reload, or showLines. While the list is read or a row is selected by code, m_listing is set so
 * that the resulting row changes are not taken for the user's choice. Rows are found by rid and
 * lines by ID, never by a remembered position.
 */
#include "stock/PurchaseBrowsePanel.h"

#include "core/DateText.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

namespace {

const QString Id = u"ID"_s;
const QString Rid = u"rid"_s;
const QString Number = u"单据编号"_s;

// The keys are the field names of the grid's columns, so a renamed key would leave its column
// without a value. rid has no column: it travels in the row so that listedRid and rowOfRid can
// match rows to documents, and together with 单据编号 it marks where the next page starts.
QVariantMap headerRow(const PurchaseHeader &h)
{
    return {{Rid, h.rid},
            {u"日期"_s, core::shortDate(h.date)},
            {Number, h.number},
            {u"供应商"_s, h.supplier},
            {u"仓库名称"_s, h.warehouse},
            {u"工号"_s, h.operatorName},
            {u"状态"_s, h.state}};
}

} // namespace

PurchaseBrowsePanel::PurchaseBrowsePanel(Purchases &purchases, QWidget *parent)
    : QWidget(parent), m_purchases(purchases)
{
    setObjectName(u"TabSheet2"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(u"智能查询："_s, this);
    jhloc = new QLineEdit(this);
    jhloc->setObjectName(u"jhloc"_s);
    jhloc->setAccessibleName(u"智能查询"_s);
    jhloc->setMinimumWidth(240);
    label->setBuddy(jhloc);
    connect(jhloc, &QLineEdit::textChanged, this, &PurchaseBrowsePanel::queryTyped);
    row->addWidget(label);
    row->addWidget(jhloc);
    row->addStretch(1);
    layout->addLayout(row);

    purMgrid = new ui::DataGrid(this);
    purMgrid->setObjectName(u"purMgrid"_s);
    purMgrid->setAccessibleName(u"进货单"_s);
    purMgrid->setColumns({
        {.field = u"日期"_s, .title = u"日期"_s, .width = 100},
        {.field = Number, .title = Number, .width = 120},
        {.field = u"供应商"_s, .title = u"供应商"_s, .width = 200},
        {.field = u"仓库名称"_s, .title = u"仓库名称"_s, .width = 120},
        {.field = u"工号"_s, .title = u"工号"_s, .width = 60},
        {.field = u"状态"_s, .title = u"状态"_s, .width = 60},
    });
    purMgrid->setReadOnly(true);
    purMgrid->setRowSelect(true);
    purMgrid->setRowHeight(20);
    layout->addWidget(purMgrid, 3);
    connect(purMgrid, &ui::DataGrid::currentRowChanged, this, [this](int r) {
        // listedRid gives 0 when the grid has no current row, as after clearing, so no document is
        // asked for then. m_listing holds back the row changes that reload and select cause
        // themselves.
        if (const qint64 rid = listedRid(r); !m_listing && rid != 0)
            Q_EMIT documentChosen(rid);
    });
    connect(purMgrid, &ui::DataGrid::rowDoubleClicked, this, [this](int) { Q_EMIT documentOpened(); });

    purDgrid = new ui::DataGrid(this);
    purDgrid->setObjectName(u"purDgrid"_s);
    purDgrid->setAccessibleName(u"进货单货品"_s);
    setLineColumns(purDgrid, false);
    purDgrid->setReadOnly(true);
    layout->addWidget(purDgrid, 2);
}

PurchaseBrowsePanel::~PurchaseBrowsePanel()
{
    ui::detachChildren(this);
}

// Static because the entry panel's grid takes the same columns; a change here alters both grids.
// The field names must match the keys of PurchaseLine.
void PurchaseBrowsePanel::setLineColumns(ui::DataGrid *grid, bool entry)
{
    using ui::ColumnSpec;
    const QColor red(Qt::red);
    const QColor green(0xc0, 0xdc, 0xc0); // "money green", set apart from the green rows
    // The footers read together as one line: 合计： stands at the right edge of the 单位 column, next
    // to the sum of 数量, and the sum of 金额 follows further on.
    grid->setColumns({
        {.field = u"商品编号"_s, .title = u"商品编号"_s, .width = 90, .ellipsis = entry, .code = true},
        {.field = u"名称"_s, .title = u"名称"_s, .width = 200},
        {.field = u"单位"_s,
         .title = u"单位"_s,
         .width = 60,
         .footer = ColumnSpec::Footer::Text,
         .footerText = u"合计："_s,
         .footerColor = red,
         .footerAlign = Qt::AlignRight},
        {.field = u"数量"_s,
         .title = u"数量"_s,
         .width = 80,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .footerColor = red,
         .background = green},
        {.field = u"进价"_s, .title = u"进价"_s, .width = 80, .numeric = true, .background = green},
        {.field = u"折扣"_s, .title = u"折扣(%)"_s, .width = 60, .numeric = true, .background = green},
        {.field = u"金额"_s,
         .title = u"金额"_s,
         .width = 80,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .footerColor = red,
         .background = green},
        {.field = u"规格型号"_s, .title = u"规格型号"_s, .width = 100},
        {.field = u"类别"_s, .title = u"类别"_s, .width = 100},
        {.field = u"产地"_s, .title = u"产地"_s, .width = 100},
        {.field = u"备注"_s, .title = u"备注"_s, .width = 120},
    });
    grid->setRowHeight(20);
}

void PurchaseBrowsePanel::reload(qint64 current)
{
    // The rollback restores the value found, not simply false. The nested one in select, called at
    // the end of reload, therefore puts back true, and the flag drops only when reload itself
    // returns.
    const QScopedValueRollback listing(m_listing, true);
    if (!ui::Dialogs::guarded(this, [&] {
            // The query is captured by value: pages fetched later continue the list with the text
            // it was started with, even if setQuery has changed m_query in the meantime. Mixing
            // two queries in one list would break the paging.
            purMgrid->setPages([this, query = m_query](const std::optional<QVariantMap> &after, int limit) {
                // The list follows 单据编号, then rid.
                PurchaseHeader last;
                // The first page has no row to follow, so a null pointer is passed. For later
                // pages only the two sort keys are filled in: after a row with rid 12 and number
                // "A7", the read continues behind ("A7", 12). rid is needed to separate documents
                // with equal numbers.
                if (after) {
                    last.rid = after->value(Rid).toLongLong();
                    last.number = after->value(Number).toString();
                }
                QVector<QVariantMap> rows;
                for (const PurchaseHeader &h : m_purchases.headers(query, after ? &last : nullptr, limit))
                    rows.append(headerRow(h));
                return rows;
            });
        }))
        purMgrid->clear();
    // Also runs after a failed read, when the grid has been cleared; rowOfRid then finds nothing
    // and select does nothing.
    select(current);
}

// Accepts any row number, including the -1 of no current row, and answers 0 outside the list. 0
// therefore has to stay unused as a document's rid.
qint64 PurchaseBrowsePanel::listedRid(int row) const
{
    return row >= 0 && row < purMgrid->rowCount() ? purMgrid->value(row, Rid).toLongLong() : 0;
}

int PurchaseBrowsePanel::rowOfRid(qint64 rid) const
{
    const QVector<QVariantMap> &rows = purMgrid->rows();
    for (int r = 0; r < rows.size(); ++r)
        if (rows.at(r).value(Rid).toLongLong() == rid)
            return r;
    return -1;
}

void PurchaseBrowsePanel::select(qint64 rid)
{
    // A document that is not among the grid's rows leaves the current row where it was.
    if (const int r = rowOfRid(rid); r >= 0) {
        const QScopedValueRollback listing(m_listing, true);
        purMgrid->setCurrent(r);
    }
}

void PurchaseBrowsePanel::showStoredHeader(const PurchaseHeader &header)
{
    // Overwrites the row in place without reading the list again, so the row keeps its position
    // even if its 单据编号 changed, until the next reload. A document that is not listed is passed
    // over.
    if (const int r = rowOfRid(header.rid); r >= 0) {
        const QVariantMap row = headerRow(header);
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            purMgrid->setValue(r, it.key(), it.value());
    }
}

void PurchaseBrowsePanel::showLines(QVector<PurchaseLine> lines)
{
    purDgrid->setRows(std::move(lines));
}

void PurchaseBrowsePanel::showStoredLine(const PurchaseLine &line)
{
    const QVariant id = line.value(Id);
    for (int r = 0; r < purDgrid->rowCount(); ++r)
        if (ui::DataGrid::sameValue(purDgrid->value(r, Id), id)) {
            purDgrid->setChangedValues(r, line);
            return;
        }
    purDgrid->appendRow(line);
}

} // namespace velmora::stock
