/*
 * Joins a searchable invoice list to an editor for one invoice, whose header lives in fpHeader and
 * whose lines live in detailqry. Edits gather in the panel, the line grid, m_linesDirty and
 * m_removedLines until storePending writes them together; showInvoice discards them, so callers
 * that want them kept must store first. A key of 0 stands for no invoice or an unstored one, and
 * fpHeader->hasInvoice() tells the two apart. While m_listing is set, row changes made by the code
 * are not taken for the user choosing another invoice.
 */
#include "invoice/TfpForm.h"

#include "data/History.h"
#include "invoice/InvoiceTexts.h"
#include "ui/HistoryPanel.h"
#include "ui/HistoryTabs.h"

#include "invoice/InvoiceHeaderPanel.h"
#include "invoice/InvoicePrintMenu.h"

#include "core/DateText.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "data/DbError.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridView.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

const QString TfpForm::Title = u"发票管理"_s;

namespace {

const QString Cid = u"cid"_s;
// Key of a stored line. A line appended here has none until storePending copies it back from the
// saved lines.
const QString Id = u"id"_s;
const QString Date = u"开票日期"_s;
const QString Paid = u"是否收款"_s;
const QString Figures = u"小写金额"_s;
// The field name differs from the column's title, 含税单价. Edits are matched on the field name, and
// the unit price is worked out from this value.
const QString Inclusive = u"其它4"_s;
const QString AmountFormat = u"##,###,###,###.##"_s;
const QString PriceFormat = u"##,###,###.#########"_s;

// Builds what the list shows from a header: the date becomes short text and the paid flag 是 or 否.
// The cid has no column but must stay in the row, since keyOf finds the invoice through it.
QVariantMap listRow(const InvoiceHeader &h)
{
    return {{Cid, h.value(Cid)},
            {u"发票号码"_s, h.value(u"发票号码"_s)},
            {Date, core::shortDate(h.value(Date).toDate())},
            {u"购货单位名称"_s, h.value(u"购货单位名称"_s)},
            {Figures, h.value(Figures)},
            {Paid, h.value(Paid).toBool() ? u"是"_s : u"否"_s}};
}

// A row without a cid yields 0, the value the callers treat as "no invoice".
qint64 keyOf(const QVariantMap &row)
{
    const QVariant v = row.value(Cid);
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace

// buildUi must run before updateEnabling, which reads fpHeader and the buttons created there.
TfpForm::TfpForm(data::Database &db, QWidget *parent) : QDialog(parent), m_db(db), m_invoices(db)
{
    setObjectName(u"fpForm"_s);
    setWindowTitle(Title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    resize(1000, 700);
    updateEnabling();
}

TfpForm::~TfpForm()
{
    ui::detachChildren(this);
}

// ---- construction --------------------------------------------------------------------------------

QPushButton *TfpForm::addCommand(const QString &name, const QString &caption)
{
    QPushButton *b = ui::makeButton(name, caption, this);
    // A click leaves the focus where it is, so a cell editor may still be open when a command
    // runs. The commands that touch the invoice therefore call commitEdit themselves or through
    // storePending.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

void TfpForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *toolbar = new QHBoxLayout;
    lcLabel = new QLabel(u"查找:"_s, this);
    lcEdit = new QLineEdit(this);
    lcEdit->setObjectName(u"lcEdit"_s);
    lcEdit->setAccessibleName(u"查找"_s);
    lcEdit->setFixedWidth(220);
    lcLabel->setBuddy(lcEdit);
    addbtn = addCommand(u"addbtn"_s, u"&A 增加"_s);
    copybtn = addCommand(u"copybtn"_s, u"&C 复制"_s);
    savebtn = addCommand(u"savebtn"_s, u"&S 保存"_s);
    delbtn = addCommand(u"delbtn"_s, u"&D 删除"_s);
    toolbar->addWidget(lcLabel);
    toolbar->addWidget(lcEdit);
    toolbar->addSpacing(12);
    for (QPushButton *b : {addbtn, copybtn, savebtn, delbtn})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    layout->addLayout(toolbar);
    connect(lcEdit, &QLineEdit::textChanged, this, &TfpForm::lcEditChange);
    connect(addbtn, &QPushButton::clicked, this, &TfpForm::addbtnClick);
    connect(copybtn, &QPushButton::clicked, this, &TfpForm::copybtnClick);
    connect(savebtn, &QPushButton::clicked, this, &TfpForm::savebtnClick);
    connect(delbtn, &QPushButton::clicked, this, &TfpForm::delbtnClick);

    // The list and the invoice share the width; the user may move the border.
    auto *body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(u"fpSplitter"_s);
    body->setChildrenCollapsible(false);
    titleqry = new ui::DataGrid(this);
    titleqry->setObjectName(u"titleqry"_s);
    titleqry->setAccessibleName(u"发票列表"_s);
    titleqry->setColumns({
        {.field = u"发票号码"_s, .title = u"发票号码"_s, .width = 74, .code = true},
        {.field = Date, .title = Date, .width = 88},
        {.field = u"购货单位名称"_s, .title = u"购货单位名称"_s, .width = 92},
        {.field = Figures, .title = Figures, .width = 80, .displayFormat = u"#,##0.00"_s},
        {.field = Paid, .title = u"收款"_s, .width = 40, .align = Qt::AlignCenter},
    });
    titleqry->setReadOnly(true);
    titleqry->setRowSelect(true);
    titleqry->setMinimumWidth(200);
    body->addWidget(titleqry);
    connect(titleqry, &ui::DataGrid::currentRowChanged, this, &TfpForm::titleqryCurrentRowChanged);

    // fpHeader works on the same m_invoices object that this window loads and saves through.
    auto *invoicePane = new QWidget(body);
    auto *right = new QVBoxLayout(invoicePane);
    right->setContentsMargins(2, 0, 0, 0);
    right->setSpacing(4);
    fpHeader = new InvoiceHeaderPanel(m_invoices, invoicePane);
    right->addWidget(fpHeader);

    auto *lineCommands = new QHBoxLayout;
    addlinebtn = addCommand(u"addlinebtn"_s, u"增行 &I"_s);
    dellinebtn = addCommand(u"dellinebtn"_s, u"删行 &R"_s);
    lineCommands->addWidget(new QLabel(u"发票明细"_s, this));
    lineCommands->addStretch(1);
    lineCommands->addWidget(addlinebtn);
    lineCommands->addWidget(dellinebtn);
    right->addLayout(lineCommands);
    connect(addlinebtn, &QPushButton::clicked, this, &TfpForm::addlinebtnClick);
    connect(dellinebtn, &QPushButton::clicked, this, &TfpForm::dellinebtnClick);

    detailqry = new ui::DataGrid(this);
    detailqry->setObjectName(u"detailqry"_s);
    detailqry->setAccessibleName(u"发票明细"_s);
    using ui::ColumnSpec;
    detailqry->setColumns({
        {.field = u"货物应税名称"_s,
         .title = u"货物应税名称"_s,
         .width = 132,
         .footer = ColumnSpec::Footer::Text,
         .footerText = u"合计"_s},
        {.field = u"规格型号"_s, .title = u"规格型号"_s, .width = 66},
        {.field = u"单位"_s, .title = u"单位"_s, .width = 40},
        {.field = u"数量"_s, .title = u"数量"_s, .width = 50, .numeric = true},
        {.field = u"单价"_s, .title = u"单价"_s, .width = 74, .displayFormat = PriceFormat},
        {.field = u"金额"_s,
         .title = u"金额"_s,
         .width = 80,
         .footer = ColumnSpec::Footer::Sum,
         .displayFormat = AmountFormat},
        {.field = u"税率"_s, .title = u"税率"_s, .width = 40, .numeric = true},
        {.field = u"税额"_s,
         .title = u"税额"_s,
         .width = 66,
         .footer = ColumnSpec::Footer::Sum,
         .displayFormat = AmountFormat},
        {.field = Inclusive, .title = u"含税单价"_s, .width = 68, .numeric = true},
    });
    // The lines, and beside them the invoice's history.
    std::tie(detailTabs, historyPanel) =
        ui::makeHistoryTabs(u"detailTabs"_s, detailqry, u"明细"_s, u"明细与历史"_s, this);
    // The history is read when its tab comes to the front. The connection is made after both tab
    // pointers are set, because showHistory uses them.
    connect(detailTabs, &QTabWidget::currentChanged, this, [this](int) { showHistory(); });
    right->addWidget(detailTabs, 1);
    // Needs the grid's view, so it has to wait until detailqry exists, although fpHeader was built
    // earlier.
    fpHeader->setEnterChainEnd(detailqry->view());
    connect(detailqry, &ui::DataGrid::cellEdited, this, &TfpForm::detailqryCellEdited);
    connect(detailqry, &ui::DataGrid::editRefused, this, &TfpForm::detailqryEditRefused);
    connect(detailqry, &ui::DataGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Insert)
            addlinebtnClick();
    });

    body->addWidget(invoicePane);
    // The invoice pane gets the stretch, so widening the window mainly gives room to the lines
    // rather than the list.
    body->setStretchFactor(1, 1);
    body->setSizes({376, 640});
    layout->addWidget(body, 1);

    auto *buttonBar = new QHBoxLayout;
    prnbtn = addCommand(u"prnbtn"_s, u"&P 打印"_s);
    SpeedButton3 = addCommand(u"SpeedButton3"_s, u"&H 帮助"_s);
    ghdwbtn = addCommand(u"ghdwbtn"_s, u"购货单位 &G"_s);
    jsbtn = addCommand(u"jsbtn"_s, u"价税计算 &J"_s);
    closebtn = addCommand(u"closebtn"_s, u"关闭 &X"_s);
    for (QPushButton *b : {prnbtn, SpeedButton3, ghdwbtn, jsbtn})
        buttonBar->addWidget(b);
    buttonBar->addStretch(1);
    buttonBar->addWidget(closebtn);
    layout->addLayout(buttonBar);
    m_printMenu = new InvoicePrintMenu(m_db, this);
    m_printMenu->attach(prnbtn, SpeedButton3);
    // Both callbacks ask the window at the moment they are called, so the menu holds no key that
    // could go stale. Storing may give a new invoice its key, which currentCid then returns.
    m_printMenu->setCurrentInvoice([this] { return currentCid(); });
    m_printMenu->setBeforePrint([this] { return storePending(); });
    // The callback is tested at click time, so the owner may set or replace it after the window is
    // built.
    connect(ghdwbtn, &QPushButton::clicked, this, [this] {
        if (openBuyers)
            openBuyers();
    });
    connect(jsbtn, &QPushButton::clicked, this, [this] {
        if (openCalculator)
            openCalculator();
    });
    connect(closebtn, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- showing -------------------------------------------------------------------------------------

void TfpForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window,
    // and need no reload.
    if (event->spontaneous())
        return;
    const qint64 shown = currentCid();
    reloadList(shown);
    if (hasPending())
        return;
    // Another window may have changed or deleted the invoice meanwhile.
    const qint64 target = shown != 0 ? shown : listedCid(0);
    // Tries the invoice shown before, even if the present search doesn't list it. If 42 was shown
    // and has been deleted, header(42) finds nothing, the panel is left without an invoice, and
    // the first listed one is shown instead.
    showInvoice(target);
    if (!fpHeader->hasInvoice() && listedCid(0) != 0) {
        showInvoice(listedCid(0));
    }
    selectInList(currentCid());
}

qint64 TfpForm::currentCid() const
{
    return fpHeader->invoiceKey();
}

// An invoice with key 0 has no stored copy, so it counts as pending even before a field is
// touched. Removed lines are checked too, because they are no longer in the grid.
bool TfpForm::hasPending() const
{
    return fpHeader->hasInvoice() &&
           (fpHeader->isDirty() || m_linesDirty || !m_removedLines.isEmpty() || currentCid() == 0);
}

// Replaces the whole editor with the stored invoice and drops pending changes without asking. Key
// 0, an unknown key or a failed read leaves the panel without an invoice and the grid empty. The
// header is set first because the totals, the enabling and the history each ask fpHeader whether
// there is an invoice.
void TfpForm::showInvoice(qint64 key)
{
    clearPending();
    std::optional<InvoiceHeader> h;
    QVector<InvoiceLine> lines;
    if (key != 0 &&
        ui::Dialogs::guarded(this,
                             [&] {
                                 h = m_invoices.header(key);
                                 if (h)
                                     lines = m_invoices.lines(key);
                             }) &&
        h)
        fpHeader->showHeader(*h);
    else
        fpHeader->showNone();
    showLines(lines);
    updateEnabling();
    showHistory();
}

void TfpForm::showHistory()
{
    // Skips the query while the lines are in front; switching tabs calls this again, so the panel
    // catches up then.
    if (detailTabs->currentWidget() != historyPanel)
        return;
    if (!fpHeader->hasInvoice()) {
        historyPanel->clear();
        return;
    }
    // History is looked up by invoice number, not by cid.
    const QString number = fpHeader->header().value(u"发票号码"_s).toString();
    QVector<QVariantMap> rows;
    if (ui::Dialogs::guarded(this,
                             [&] { rows = data::History(m_db).rowsOf(data::History::Invoice, number); }))
        historyPanel->show(u"发票 "_s + number, rows);
}

void TfpForm::showLines(const QVector<InvoiceLine> &lines)
{
    detailqry->setRows(lines);
    detaildstDataChange();
}

void TfpForm::clearPending()
{
    m_linesDirty = false;
    m_removedLines.clear();
}

void TfpForm::updateEnabling()
{
    // Depends on an invoice being shown, not on its having a key, so a new unstored one can be
    // edited and deleted as well. Adding and saving stay enabled.
    const bool on = fpHeader->hasInvoice();
    for (QWidget *w : std::initializer_list<QWidget *>{copybtn, delbtn, addlinebtn, dellinebtn})
        w->setEnabled(on);
    detailqry->setReadOnly(!on);
}

// Restarts the list for m_query and then marks the row of the given key, without loading that
// invoice into the editor; callers do that with showInvoice. If the list can't be read it is
// emptied.
void TfpForm::reloadList(qint64 select)
{
    m_listing = true;
    if (!ui::Dialogs::guarded(this, [&] {
            // The grid asks for the list in pages. The cid of the last row it has is where the
            // next page starts, and 0 asks for the first. The search text is captured by value, so
            // later pages belong to the same search even if m_query has changed.
            titleqry->setPages([this, query = m_query](const std::optional<QVariantMap> &after, int limit) {
                QVector<QVariantMap> rows;
                for (const InvoiceHeader &h : m_invoices.list(query, after ? keyOf(*after) : 0, limit))
                    rows.append(listRow(h));
                return rows;
            });
        }))
        titleqry->clear();
    // m_listing is a plain flag, not a counter, and selectInList clears it on leaving. That call
    // therefore comes after the reload has finished with the flag.
    m_listing = false;
    selectInList(select);
}

// A row outside the list gives 0, so listedCid(0) can be used on an empty list and a current row
// of -1 is harmless.
qint64 TfpForm::listedCid(int row) const
{
    return row >= 0 && row < titleqry->rowCount() ? keyOf(titleqry->row(row)) : 0;
}

// Searches the rows the grid holds. With a paged list, -1 can also mean that the invoice lies on a
// page not loaded yet.
int TfpForm::rowOfCid(qint64 key) const
{
    const QVector<QVariantMap> &rows = titleqry->rows();
    for (int r = 0; r < rows.size(); ++r)
        if (keyOf(rows.at(r)) == key)
            return r;
    return -1;
}

// Moves the list's mark without opening the invoice. A key that is 0 or not listed removes the
// mark, so the list doesn't point at an invoice other than the one being edited.
void TfpForm::selectInList(qint64 key)
{
    m_listing = true;
    const int row = key != 0 ? rowOfCid(key) : -1;
    if (row >= 0) {
        titleqry->setCurrent(row);
    } else {
        // A new invoice is in no row yet.
        titleqry->view()->selectionModel()->clearSelection();
        titleqry->view()->setCurrentIndex({});
    }
    m_listing = false;
}

// Runs when the user picks a row: stores the current invoice, then opens the chosen one. If
// storing is refused, the mark goes back to the invoice still in the editor.
void TfpForm::titleqryCurrentRowChanged(int row)
{
    if (m_listing)
        return;
    // The key is taken before storing. Saving a new invoice reloads the list, after which the same
    // row number may belong to another invoice.
    const qint64 target = listedCid(row);
    if (target == 0 || (fpHeader->hasInvoice() && target == currentCid()))
        return;
    if (!storePending()) {
        selectInList(currentCid());
        return;
    }
    showInvoice(target);
    selectInList(currentCid());
}

// ---- storing -------------------------------------------------------------------------------------

QVector<InvoiceLine> TfpForm::gridLines() const
{
    return detailqry->rows();
}

// Commits the open cell, then saves header, lines and removals in one call. True also when nothing
// was pending; on false the pending state is kept, so the user can correct it and try again.
bool TfpForm::storePending()
{
    // Must precede hasPending, because committing the cell may be what makes the lines dirty.
    if (!detailqry->commitEdit())
        return false;
    if (!hasPending())
        return true;
    // Noted before the save, since once the saved header is shown the invoice has a key and no
    // longer looks new.
    const bool isNew = currentCid() == 0;
    InvoiceHeader header = fpHeader->header();
    QVector<InvoiceLine> lines = gridLines();
    if (!ui::Dialogs::guarded(this, [&] { m_invoices.save(header, lines, m_removedLines); }))
        return false;
    clearPending();
    // Puts the saved keys into the grid rows. Without the id, dellinebtnClick would take a stored
    // line for an unstored one and not record its removal.
    for (int r = 0; r < lines.size() && r < detailqry->rowCount(); ++r) {
        detailqry->setValue(r, Id, lines.at(r).value(Id));
        detailqry->setValue(r, Cid, lines.at(r).value(Cid));
    }
    fpHeader->showHeader(header);
    updateEnabling();
    // A new invoice has no row, so the list is reloaded to bring it in. For a known one its row is
    // rewritten in place, which keeps the list as it stands; an invoice outside the current search
    // has no row to update.
    if (isNew) {
        reloadList(currentCid());
    } else if (const int row = rowOfCid(currentCid()); row >= 0) {
        titleqry->setChangedValues(row, listRow(header));
    }
    return true;
}

// The close button reaches this through reject, as do Esc and the title bar. Returning without
// calling QDialog::done keeps the window open, which happens when the open cell or the save is
// refused.
void TfpForm::done(int result)
{
    if (!detailqry->commitEdit())
        return;
    if (hasPending()) {
        if (ui::Dialogs::instance().question(this, texts::info(), texts::saveChanges())) {
            if (!storePending())
                return;
        } else {
            // Forget the changes: the window shows the stored invoice when it opens again.
            const qint64 key = currentCid();
            // For an invoice that was never stored the key is 0, so this empties the editor.
            showInvoice(key);
        }
    }
    QDialog::done(result);
}

// ---- commands ------------------------------------------------------------------------------------

void TfpForm::addbtnClick()
{
    if (!storePending())
        return;
    clearPending();
    fpHeader->showHeader(Invoices::newHeader());
    showLines({});
    updateEnabling();
    selectInList(0);
    fpHeader->fphm->setFocus(Qt::OtherFocusReason);
}

// Pending changes are stored first because the copy is made from the stored invoice by its key.
// The call is given today's date, and the copy is then listed, opened and marked.
void TfpForm::copybtnClick()
{
    if (!storePending())
        return;
    const qint64 source = currentCid();
    if (source == 0)
        return;
    qint64 copy = 0;
    if (!ui::Dialogs::guarded(this, [&] { copy = m_invoices.copy(source, QDate::currentDate()); }))
        return;
    reloadList(copy);
    showInvoice(copy);
    selectInList(copy);
}

// Reports success even when nothing was pending; a refused save returns before the message.
void TfpForm::savebtnClick()
{
    if (!storePending())
        return;
    // The lines are read again, as stored.
    if (currentCid() != 0) {
        QVector<InvoiceLine> lines;
        if (ui::Dialogs::guarded(this, [&] { lines = m_invoices.lines(currentCid()); }))
            showLines(lines);
    }
    ui::Dialogs::instance().information(this, texts::info(), Invoices::SavedMessage);
}

void TfpForm::delbtnClick()
{
    // The open cell is committed first, so if the user declines, the typed value is already part
    // of the pending changes.
    if (!fpHeader->hasInvoice() || !detailqry->commitEdit())
        return;
    // Declining keeps everything, pending changes included.
    if (!ui::Dialogs::instance().question(this, texts::question(), texts::deleteRecord()))
        return;
    const qint64 key = currentCid();
    // An unstored invoice has nothing to remove from the database; showInvoice below simply
    // discards it along with its pending lines. Afterwards the first listed invoice is opened, or
    // none if the list is empty.
    if (key != 0 && !ui::Dialogs::guarded(this, [&] { m_invoices.remove(key); }))
        return;
    reloadList(0);
    showInvoice(listedCid(0));
    selectInList(currentCid());
}

// Runs at each change of the search text. The current invoice is stored first, because the first
// match replaces it in the editor.
void TfpForm::lcEditChange(const QString &text)
{
    if (!storePending())
        return;
    m_query = text;
    reloadList(0);
    showInvoice(listedCid(0));
    selectInList(currentCid());
}

// ---- lines ---------------------------------------------------------------------------------------

void TfpForm::addlinebtnClick()
{
    if (!fpHeader->hasInvoice() || !detailqry->commitEdit())
        return;
    // A new invoice's header is stored first, so the line can carry its cid.
    if (currentCid() == 0 && !storePending())
        return;
    const int row = detailqry->appendRow({{Cid, currentCid()}});
    // Set after the possible storePending above, which would have reset it. The appended row holds
    // just its cid, so the flag is what makes it pending.
    m_linesDirty = true;
    detailqry->setCurrent(row, u"货物应税名称"_s);
    detailqry->view()->setFocus(Qt::OtherFocusReason);
}

// Unlike other line changes, a removal is saved at once, together with whatever else is pending on
// the invoice.
void TfpForm::dellinebtnClick()
{
    const int row = detailqry->currentRow();
    if (!fpHeader->hasInvoice() || row < 0 || !detailqry->commitEdit())
        return;
    if (!ui::Dialogs::instance().question(this, texts::question(), texts::deleteRecord()))
        return;
    // Read before the row goes. A line without an id was never stored, so dropping its grid row is
    // enough. A stored one is queued in m_removedLines, which survives a failed save and goes
    // along with the next attempt.
    const QVariant id = detailqry->value(row, Id);
    if (!id.isNull() && id.toLongLong() != 0)
        m_removedLines.append(id.toLongLong());
    detailqry->removeRow(row);
    m_linesDirty = true;
    detaildstDataChange();
    storePending();
}

// Passes the whole row and the edited field to Invoices::edited and writes the values it returns
// into the row. A UserError means the entry is refused: the old value is put back, and the lines
// are not marked dirty.
void TfpForm::detailqryCellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &)
{
    try {
        detailqry->setChangedValues(row, Invoices::edited(detailqry->row(row), field));
        m_linesDirty = true;
    } catch (const core::UserError &e) {
        // Shown after the editor has closed: a box while it commits would take Qt down.
        detailqry->refuseEdit(row, field, oldValue);
        ui::Dialogs::instance().show(this, e);
        return;
    }
    // The unit price depends on both the tax-inclusive price and the rate, so a change to either
    // works it out anew. The totals come last, to be taken from the final row.
    if (field == Inclusive || field == u"税率"_s)
        detailqryDSDesigner42Change(row);
    detaildstDataChange();
}

void TfpForm::detailqryEditRefused(int, const QString &field, const QString &)
{
    const ui::ColumnSpec *column = detailqry->column(field);
    ui::Dialogs::instance().warning(this, texts::info(),
                                    texts::notANumber(column ? column->shownTitle() : field));
}

// Derives 单价 from the tax-inclusive price and the rate. If the inclusive price is empty or no
// number, the unit price is left as typed. The row is checked because this is a public slot.
void TfpForm::detailqryDSDesigner42Change(int row)
{
    if (row < 0 || row >= detailqry->rowCount())
        return;
    const std::optional<double> inclusive = core::numberOf(detailqry->value(row, Inclusive));
    if (!inclusive)
        return;
    const double price = Invoices::unitPrice(*inclusive, core::numberOf(detailqry->value(row, u"税率"_s)));
    // Writing an equal price would mark the lines dirty and make the window ask about a change
    // nobody made.
    if (!ui::DataGrid::sameValue(detailqry->value(row, u"单价"_s), price)) {
        detailqry->setValue(row, u"单价"_s, price);
        m_linesDirty = true;
    }
}

// Sums the lines as the grid holds them, unsaved edits included, and blanks the totals when there
// is no invoice.
void TfpForm::detaildstDataChange()
{
    fpHeader->showTotals(fpHeader->hasInvoice() ? Invoices::totals(gridLines()) : InvoiceTotals{});
}

void TfpForm::setTemplatesDir(const QString &dir)
{
    m_printMenu->setTemplatesDir(dir);
}

} // namespace velmora::invoice
