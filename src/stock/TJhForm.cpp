/*
 * Runs the purchase window: an entry tab for one document, a browse tab listing the documents of
 * the query, and a history tab. The tabs follow m_current, the header as last read or stored,
 * whose rid of 0 means that no document is shown. Commands usually store what is pending, call the
 * Purchases service and then read the document again through showDocument(), which refreshes
 * header, lines, enabling and history together. Service calls run inside a guarded() wrapper that
 * reports a refusal as false, and the handler then stops. As a refusal can also clear m_current,
 * handlers must not go on with the old document after one.
 */
#include "stock/TJhForm.h"

#include "data/History.h"
#include "stock/StockTexts.h"
#include "ui/HistoryPanel.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "stock/PurchaseBrowsePanel.h"
#include "stock/PurchaseEntryPanel.h"
#include "stock/PurchaseHeaderPanel.h"
#include "stock/TSpForm.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

const QString TJhForm::Title =
    u"进货入库--过账后不能再修改，自动更新库存，有错误请开新单进行冲帐调整库存，数量可以为负数。"_s;

namespace {

const QString Hint = u"鼠标右键选择弹出菜单功能进行增加进货货品"_s;
const QString Id = u"ID"_s;
const QString Code = u"商品编号"_s;
const QString NoDocument = u"请先增加进货单!"_s;

} // namespace

TJhForm::TJhForm(data::Database &db, const data::Session &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_purchases(db)
{
    setObjectName(u"JhForm"_s);
    setWindowTitle(Title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
    // No document is loaded before the first showing, so the document commands start out disabled.
    updateEnabling();
}

TJhForm::~TJhForm()
{
    // The base classes delete child widgets only after this form's own members are gone, among
    // them m_purchases, with which two of the panels were built. This call runs while those
    // members still exist.
    ui::detachChildren(this);
}

// ---- construction --------------------------------------------------------------------------------

QPushButton *TJhForm::addCommand(const QString &name, const QString &caption)
{
    QPushButton *b = ui::makeButton(name, caption, this);
    // With tab focus only, a mouse click on a command does not take the focus from the field being
    // edited, so no leave signal stores the typed text. That is why the command handlers deal with
    // pending input themselves.
    b->setFocusPolicy(Qt::TabFocus);
    b->setStatusTip(Hint);
    return b;
}

void TJhForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    auto *commands = new QHBoxLayout;
    addbtn = addCommand(u"addbtn"_s, u"增加 &A"_s);
    copybtn = addCommand(u"copybtn"_s, u"复制 &C"_s);
    copybtn->setToolTip(u"复制当前记录，生成新的进货记录。"_s);
    editbtn = addCommand(u"editbtn"_s, u"修改 &E"_s);
    savebtn = addCommand(u"savebtn"_s, u"保存 &S"_s);
    postbtn = addCommand(u"postbtn"_s, u"过账 &U"_s);
    delbtn = addCommand(u"delbtn"_s, u"删除 &D"_s);
    closebtn = addCommand(u"closebtn"_s, u"关闭 &X"_s);
    for (QPushButton *b : {addbtn, copybtn, editbtn, savebtn, postbtn, delbtn, closebtn})
        commands->addWidget(b);
    commands->addStretch(1);
    connect(addbtn, &QPushButton::clicked, this, &TJhForm::addbtnClick);
    connect(copybtn, &QPushButton::clicked, this, &TJhForm::copybtnClick);
    connect(editbtn, &QPushButton::clicked, this, &TJhForm::editbtnClick);
    connect(savebtn, &QPushButton::clicked, this, &TJhForm::savebtnClick);
    connect(postbtn, &QPushButton::clicked, this, &TJhForm::postbtnClick);
    connect(delbtn, &QPushButton::clicked, this, &TJhForm::delbtnClick);
    connect(closebtn, &QPushButton::clicked, this, &TJhForm::closebtnClick);
    layout->addLayout(commands);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setAccessibleName(u"进货入库"_s);
    PageControl1->tabBar()->setAccessibleName(u"录入与浏览"_s);
    // Created before the entry panel because the lineStored connection below needs it as receiver.
    // The lambda for documentOpened reads TabSheet1 only when it runs, by which time it is set.
    TabSheet2 = new PurchaseBrowsePanel(m_purchases, this);
    connect(TabSheet2, &PurchaseBrowsePanel::queryTyped, this, &TJhForm::jhlocChange);
    connect(TabSheet2, &PurchaseBrowsePanel::documentChosen, this, &TJhForm::purMgridCurrentRowChanged);
    connect(TabSheet2, &PurchaseBrowsePanel::documentOpened, this,
            [this] { PageControl1->setCurrentWidget(TabSheet1); });
    TabSheet1 = new PurchaseEntryPanel(m_purchases, this);
    connect(TabSheet1, &PurchaseEntryPanel::codeLeft, this, &TJhForm::spExit);
    // The result is not needed here: after a refusal the header is not marked as stored, and the
    // next command tries again through storePending().
    connect(TabSheet1, &PurchaseEntryPanel::headerLeft, this, [this] { storeHeader(); });
    connect(TabSheet1->tpan, &PurchaseHeaderPanel::storeWanted, this, [this] { storeHeader(); });
    connect(TabSheet1, &PurchaseEntryPanel::lineStored, TabSheet2, &PurchaseBrowsePanel::showStoredLine);
    // The refusal is told apart by its text. Other messages, such as one about a value that is too
    // long, leave the display alone so that the user can correct the line.
    connect(TabSheet1, &PurchaseEntryPanel::lineRefused, this, [this](const QString &message) {
        if (message == Purchases::GoneMessage)
            forgetIfGone();
        else if (message == Purchases::PostedNoChange || message == Purchases::PostedNoEntry)
            showDocument(m_current.rid); // posted on another workstation meanwhile: show it so
    });
    connect(TabSheet1->N1, &QAction::triggered, this, &TJhForm::N1Click);
    connect(TabSheet1->N2, &QAction::triggered, this, &TJhForm::N2Click);
    connect(TabSheet1->N3, &QAction::triggered, this, &TJhForm::N3Click);
    connect(TabSheet1->jhgrid, &ui::DataGrid::ellipsisClicked, this,
            [this](int row, const QString &) { jhgridEditButtonClick(row); });
    // Adding the first tab already makes the tab widget emit currentChanged; showHistory() is
    // connected only after the tabs are in, so it does not run during construction.
    PageControl1->addTab(TabSheet1, u"录入进货"_s);
    PageControl1->addTab(TabSheet2, u"进货浏览"_s);
    historyPanel = new ui::HistoryPanel(this);
    PageControl1->addTab(historyPanel, u"历史"_s);
    // The tab bar creates its scroll buttons itself, so they have to be looked up here and can be
    // told apart only by their arrow.
    for (QToolButton *b : PageControl1->tabBar()->findChildren<QToolButton *>())
        b->setAccessibleName(b->arrowType() == Qt::LeftArrow ? u"向左滚动"_s : u"向右滚动"_s);
    // Read when it is looked at, for the document shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { showHistory(); });
    layout->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAccessibleName(u"状态栏"_s);
    auto *hint = new QLabel(Hint, StatusBar1);
    StatusBar1->addWidget(hint, 1);
    layout->addWidget(StatusBar1);
}

// ---- showing -------------------------------------------------------------------------------------

void TJhForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored, and cause no reload.
    if (event->spontaneous())
        return;
    reloadPickLists();
    if (!m_shownOnce) {
        m_shownOnce = true;
        reloadHeaders();
        // The first listed document is opened only if none is shown yet; a listed rid of 0 means
        // that the list is empty.
        if (const qint64 first = TabSheet2->listedRid(0); m_current.rid == 0 && first != 0)
            showDocument(first);
    } else {
        // Kept from the last showing: the query and the document, read again as they now
        // stand (another workstation may have changed them meanwhile).
        const qint64 rid = m_current.rid;
        reloadHeaders();
        if (rid != 0)
            showDocument(rid);
        // Uses m_current.rid and not the remembered rid, because showDocument() resets it to 0
        // when the document has been deleted meanwhile.
        TabSheet2->select(m_current.rid);
    }
}

void TJhForm::reloadPickLists()
{
    // Both lists are read before setPickLists() is entered, so a failing query leaves the earlier
    // choices in place.
    ui::Dialogs::guarded(
        this, [&] { TabSheet1->tpan->setPickLists(m_purchases.warehouses(), m_purchases.suppliers()); });
}

void TJhForm::reloadHeaders()
{
    TabSheet2->reload(m_current.rid);
}

void TJhForm::purMgridCurrentRowChanged(qint64 rid)
{
    // Choosing the row of the document already shown must neither store nor reload anything. Calls
    // to select() elsewhere in this form pass m_current.rid, so a signal they cause ends here.
    if (rid == m_current.rid)
        return;
    // What is pending belongs to the document shown so far; a refusal keeps it shown.
    if (!storePending()) {
        // The browse list has already moved to the new row, so its selection is put back to the
        // document the form still shows.
        TabSheet2->select(m_current.rid);
        return;
    }
    showDocument(rid);
}

void TJhForm::showDocument(qint64 rid)
{
    std::optional<PurchaseHeader> h;
    // A database failure leaves the form as it was. A document that no longer exists is no
    // failure: h stays empty, m_current becomes a header with rid 0, and the calls below clear the
    // display. Nothing pending is stored here, so a caller that wants to keep edits runs
    // storePending() first.
    if (rid != 0 && !ui::Dialogs::guarded(this, [&] { h = m_purchases.header(rid); }))
        return;
    m_current = h.value_or(PurchaseHeader{});
    showHeader();
    reloadLines();
    updateEnabling();
    showHistory();
}

void TJhForm::showHistory()
{
    // The history is queried only while its tab is in front; switching to the tab calls this
    // again, so skipping it here loses nothing.
    if (PageControl1->currentWidget() != historyPanel)
        return;
    if (m_current.rid == 0) {
        historyPanel->clear();
        return;
    }
    QVector<QVariantMap> rows;
    if (ui::Dialogs::guarded(
            this, [&] { rows = data::History(m_db).rowsOf(data::History::Purchase, m_current.number); }))
        historyPanel->show(u"进货单 "_s + m_current.number, rows);
}

void TJhForm::showHeader()
{
    TabSheet1->tpan->showHeader(m_current);
    TabSheet1->ztedit->setText(m_current.state);
}

void TJhForm::reloadLines(qint64 currentLineId)
{
    QVector<PurchaseLine> lines;
    if (m_current.rid != 0)
        ui::Dialogs::guarded(this, [&] { lines = m_purchases.lines(m_current.number); });
    // Both tabs show the same lines. The entry tab must come first, since the next call moves the
    // vector away. Without a document both receive an empty list.
    TabSheet1->showLines(m_current.rid, lines, currentLineId);
    TabSheet2->showLines(std::move(lines));
}

void TJhForm::updateEnabling()
{
    // A posted document locks the header panel and the grid but leaves the commands enabled: it
    // can still be copied, and posting or deleting it gets the service's refusal as a message.
    const bool any = m_current.rid != 0;
    const bool open = any && !m_current.isPosted();
    TabSheet1->tpan->setEnabled(open);
    TabSheet1->jhgrid->setReadOnly(!open);
    for (QPushButton *b : {copybtn, editbtn, savebtn, postbtn, delbtn})
        b->setEnabled(any);
}

bool TJhForm::requireDocument()
{
    if (m_current.rid != 0)
        return true;
    ui::Dialogs::instance().warning(this, texts::info(), NoDocument);
    return false;
}

template <typename Fn> bool TJhForm::guarded(Fn &&fn)
{
    // Meant for service calls on m_current: a refusal because the document is gone also takes it
    // off the form, while other refusals only show their message. Commands that must react
    // differently, such as posting, call ui::Dialogs::guarded() with their own handler.
    return ui::Dialogs::guarded(this, std::forward<Fn>(fn), [this](const core::UserError &e) {
        if (e.message() == Purchases::GoneMessage)
            forgetIfGone();
    });
}

void TJhForm::forgetIfGone()
{
    // Does no check of its own; callers have already recognised GoneMessage. Showing no document
    // comes first so that the reload is not asked to keep the deleted rid.
    showDocument(0);
    reloadHeaders();
}

// ---- storing -------------------------------------------------------------------------------------

bool TJhForm::storePending()
{
    // A code typed but not entered belongs to the document the command works on.
    if (!TabSheet1->sp->text().trimmed().isEmpty() && !enterCode(false))
        return false;
    // Reached with no code typed or with one just entered. In the second case enterCode() has
    // stored the edits already, before it added the product.
    return storeEdits();
}

bool TJhForm::storeEdits()
{
    // A cell still being edited has not reached its line yet, so the editor is committed before
    // anything is stored.
    if (!TabSheet1->jhgrid->commitEdit())
        return false;
    const bool header = storeHeader();
    // storeLine() stands on the left so that it runs even after the header was refused; the other
    // way round, a refused header would leave the line unstored. The result is true only if both
    // succeeded.
    return TabSheet1->storeLine() && header;
}

bool TJhForm::storeHeader()
{
    // Nothing to store counts as success. So does a call that arrives while a store is running,
    // which can happen when a message box takes the focus and the panel signals again.
    if (m_current.rid == 0 || !TabSheet1->tpan->isDirty() || m_storingHeader)
        return true;
    m_storingHeader = true;
    const bool stored = guarded([&] {
        // Works on a copy: m_current changes only after saveHeader() has returned, so after a
        // refusal it still holds the stored values and the panel keeps the typed ones.
        PurchaseHeader h = TabSheet1->tpan->edited(m_current);
        m_purchases.saveHeader(h);
        // Must be compared before m_current is replaced. If number A1 becomes A2, saveHeader()
        // moves the stored lines to A2, and the rows already in the grid have to carry A2 as well.
        if (h.number != m_current.number)
            TabSheet1->renumberLines(h.number);
        m_current = h;
        TabSheet1->tpan->showStored(h);
        TabSheet2->showStoredHeader(h);
    });
    // Also reached after a refusal, because guarded() returns false instead of letting it pass;
    // otherwise the header could not be stored again.
    m_storingHeader = false;
    return stored;
}

// ---- product entry -------------------------------------------------------------------------------

std::optional<QVariantMap> TJhForm::openCatalogue(const QString &filter)
{
    // An opener, when set, takes the place of the catalogue window entirely and follows the same
    // contract: a product, or nothing when none was picked.
    if (m_opener)
        return m_opener(filter);
    // Created at the first use and kept for later ones as a child of this form, so mode and filter
    // have to be set again at each opening.
    if (!m_catalogue)
        m_catalogue = new TSpForm(m_db, this);
    m_catalogue->setMode(TSpForm::ModePurchasePick);
    m_catalogue->setPickContext(QString(), filter);
    m_catalogue->exec();
    const QVariantMap picked = m_catalogue->pickedProduct();
    if (picked.isEmpty())
        return std::nullopt;
    return picked;
}

void TJhForm::enterProduct(const QVariantMap &product)
{
    Purchases::Entry entry;
    if (!guarded([&] { entry = m_purchases.addProduct(m_current.rid, product); }))
        return;
    // The line id makes the reloaded grid stand on the line that was added or whose quantity went
    // up.
    reloadLines(entry.lineId);
}

void TJhForm::spExit()
{
    enterCode(true);
}

bool TJhForm::enterCode(bool backToSp)
{
    const QString text = TabSheet1->sp->text().trimmed();
    if (text.isEmpty())
        return true;
    // Cleared before any storing or message: either can move the focus and bring on spExit()
    // again, which then finds the box empty instead of entering the code twice.
    TabSheet1->sp->clear();
    // Passes the result through and returns the focus to the code box only when the user left it,
    // not when a command is storing pending input.
    const auto done = [&](bool entered) {
        if (backToSp)
            TabSheet1->sp->setFocus(Qt::OtherFocusReason);
        return entered;
    };
    if (!requireDocument())
        return done(false);
    if (m_current.isPosted()) {
        ui::Dialogs::instance().warning(this, texts::info(), Purchases::PostedNoEntry);
        return done(false);
    }
    // Entering a product ends with the lines read again from the database, so edits still waiting
    // in the grid are stored first or they would be lost. storePending() would be the wrong call
    // here, as it leads back into this function.
    if (!storeEdits())
        return done(false);
    Purchases::Entry entry;
    if (!guarded([&] { entry = m_purchases.enterProduct(m_current.rid, text); }))
        return done(false);
    if (entry.kind != Purchases::Entry::Kind::Several) {
        reloadLines(entry.lineId);
        return done(true);
    }
    // Several products: the catalogue, filtered by the text, lets the user choose.
    const std::optional<QVariantMap> product = openCatalogue(text);
    if (product)
        enterProduct(*product);
    // Closing the catalogue without a choice counts as not entered, which also stops the command
    // that called storePending().
    return done(product.has_value());
}

void TJhForm::jhgridEditButtonClick(int row)
{
    if (m_current.rid == 0 || m_current.isPosted())
        return;
    ui::DataGrid *lines = TabSheet1->jhgrid;
    // A click outside the existing rows adds the picked product as a new line; on an existing row
    // the product of that line is replaced, as below.
    if (row < 0 || row >= lines->rowCount()) {
        if (!storePending())
            return;
        if (const std::optional<QVariantMap> product = openCatalogue(QString()))
            enterProduct(*product);
        return;
    }
    // Remembered before the catalogue opens, to be compared with the row's ID once it has closed.
    const QVariant id = lines->value(row, Id);
    const std::optional<QVariantMap> product = openCatalogue(QString());
    if (!product)
        return;
    // The catalogue is modal, but keep to the same row if the lines moved meanwhile.
    if (row >= lines->rowCount() || !ui::DataGrid::sameValue(lines->value(row, Id), id))
        return;
    // The quantity stays and the amount is worked out again: with quantity 3, a product priced 10
    // at discount 90 gives 3 × 10 × 90 / 100 = 27. The row is then marked pending so that
    // storeLine() has something to write.
    lines->setChangedValues(row, Purchases::withProduct(lines->row(row), *product));
    TabSheet1->markLinePending(row);
    TabSheet1->storeLine();
}

// ---- lines popup menu ----------------------------------------------------------------------------

void TJhForm::N1Click()
{
    if (!requireDocument())
        return;
    if (m_current.isPosted()) {
        ui::Dialogs::instance().warning(this, texts::info(), Purchases::PostedNoEntry);
        return;
    }
    if (!storePending())
        return;
    // The empty line is stored at once and gets its new ID written into it. The grid row appended
    // below therefore has a key from the start, and later edits update that line instead of
    // inserting another; after a refusal no row appears.
    PurchaseLine line;
    if (!guarded([&] { m_purchases.storeLine(m_current.rid, line); }))
        return;
    ui::DataGrid *lines = TabSheet1->jhgrid;
    const int at = lines->appendRow(line);
    TabSheet2->showStoredLine(line);
    lines->setCurrent(at, Code);
    lines->setFocus(Qt::OtherFocusReason);
}

void TJhForm::N2Click()
{
    if (m_current.rid == 0 || m_current.isPosted())
        return;
    ui::DataGrid *lines = TabSheet1->jhgrid;
    // Without a current line there is nothing to edit, so a new one is started.
    if (lines->currentRow() < 0) {
        N1Click();
        return;
    }
    lines->setFocus(Qt::OtherFocusReason);
    lines->view()->edit(lines->view()->currentIndex());
}

void TJhForm::N3Click()
{
    ui::DataGrid *lines = TabSheet1->jhgrid;
    const int row = lines->currentRow();
    if (m_current.rid == 0 || row < 0 || !lines->commitEdit())
        return;
    if (m_current.isPosted()) {
        ui::Dialogs::instance().warning(this, texts::info(), Purchases::PostedNoLineDelete);
        return;
    }
    if (!ui::Dialogs::instance().question(this, texts::question(), Purchases::LineDeleteQuestion))
        return;
    // A pending edit on another row is stored, because the reload at the end replaces the rows. An
    // edit on the row being deleted is simply dropped.
    if (TabSheet1->pendingLine() != row)
        TabSheet1->storeLine();
    TabSheet1->dropPendingLine();
    const QVariant id = lines->value(row, Id);
    // A line without an ID was never stored, so there is nothing to delete in the database and the
    // reload alone removes it from the grid.
    if (!id.isNull() && !guarded([&] { m_purchases.removeLine(m_current.rid, id.toLongLong()); }))
        return;
    reloadLines();
}

// ---- commands ------------------------------------------------------------------------------------

void TJhForm::addbtnClick()
{
    if (!storePending())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    PurchaseHeader h;
    // Creating depends on no existing document, so the plain wrapper is enough and a refusal does
    // not touch the document shown.
    if (!ui::Dialogs::guarded(this,
                              [&] { h = m_purchases.create(QDate::currentDate(), m_session.userName); }))
        return;
    showDocument(h.rid);
    // Runs after showDocument() because it passes m_current.rid to the browse list, which must be
    // the new document by then.
    reloadHeaders();
    // The choices come from stored documents, so a supplier or warehouse just stored with the
    // previous document turns up from here on.
    reloadPickLists();
    TabSheet1->tpan->jcdno->setFocus(Qt::OtherFocusReason);
    TabSheet1->tpan->jcdno->selectAll();
}

void TJhForm::copybtnClick()
{
    // The service copies what is stored, so pending input has to be written first to be part of
    // the copy. A posted document is accepted too, which is the way to start a correction from it.
    if (!requireDocument() || !storePending())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    PurchaseHeader h;
    if (!guarded([&] { h = m_purchases.copy(m_current.rid, QDate::currentDate(), m_session.userName); }))
        return;
    showDocument(h.rid);
    reloadHeaders();
    ui::Dialogs::instance().information(this, texts::info(), Purchases::CopiedMessage);
}

void TJhForm::editbtnClick()
{
    if (!requireDocument())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    // For a posted document the command only brings the entry tab to the front.
    if (m_current.isPosted())
        return;
    // A document without lines has no cell to open, so editing starts at its number instead.
    if (TabSheet1->jhgrid->rowCount() == 0) {
        TabSheet1->tpan->jcdno->setFocus(Qt::OtherFocusReason);
        return;
    }
    TabSheet1->jhgrid->setFocus(Qt::OtherFocusReason);
    TabSheet1->jhgrid->view()->edit(TabSheet1->jhgrid->view()->currentIndex());
}

void TJhForm::savebtnClick()
{
    // Header and lines are also stored when they are left, so there may be nothing to write; the
    // message appears in that case too.
    if (!storePending())
        return;
    ui::Dialogs::instance().information(this, texts::info(), Purchases::SavedMessage);
}

void TJhForm::postbtnClick()
{
    if (!requireDocument())
        return;
    // Posting counts the stored lines: what is typed is stored first.
    if (!storePending())
        return;
    // Uses its own handler because a refusal other than GoneMessage must refresh the document as
    // well, which guarded() of this form does not do.
    if (!ui::Dialogs::guarded(
            this, [&] { m_purchases.post(m_current.rid); },
            [this](const core::UserError &e) {
                if (e.message() == Purchases::GoneMessage)
                    forgetIfGone();
                else
                    showDocument(m_current.rid); // posted elsewhere: show it so
            }))
        return;
    // Reads the posted state back, which locks the header and the grid through updateEnabling().
    showDocument(m_current.rid);
    reloadHeaders();
    ui::Dialogs::instance().information(this, texts::info(), Purchases::PostedMessage);
}

void TJhForm::delbtnClick()
{
    // The open editor is closed, but pending edits are not stored, since they would be deleted
    // with the document.
    if (!requireDocument() || !TabSheet1->jhgrid->commitEdit())
        return;
    // Covers both refusals: a document posted elsewhere is shown locked, and one that is gone
    // clears the form.
    const auto showAsStored = [this](const core::UserError &) { showDocument(m_current.rid); };
    // Asked before the question so that the user does not confirm a deletion that is refused
    // anyway. remove() checks again, as the document can be posted while the question is open.
    if (!ui::Dialogs::guarded(
            this, [&] { m_purchases.checkRemovable(m_current.rid); }, showAsStored))
        return;
    if (!ui::Dialogs::instance().question(this, texts::question(), Purchases::DeleteQuestion))
        return;
    // Pending edits are discarded after the confirmation and before the deletion, so that a later
    // focus change does not try to store them into a deleted document.
    TabSheet1->tpan->setDirty(false);
    TabSheet1->dropPendingLine();
    if (!ui::Dialogs::guarded(
            this, [&] { m_purchases.remove(m_current.rid); }, showAsStored))
        return;
    showDocument(0);
    reloadHeaders();
    if (const qint64 first = TabSheet2->listedRid(0); first != 0) {
        showDocument(first);
        // The document is already m_current at this point, so a row change signalled by the
        // selection does nothing more.
        TabSheet2->select(first);
    }
}

void TJhForm::closebtnClick()
{
    close();
}

void TJhForm::done(int result)
{
    // QDialog leads the close button, Escape and the window's own close box through done(), so
    // pending input is stored on each of these ways. A refusal returns early and keeps the window
    // open.
    if (!storePending())
        return;
    QDialog::done(result);
}

// ---- smart query ---------------------------------------------------------------------------------

void TJhForm::jhlocChange(const QString &text)
{
    // The query may choose another document: what is pending is stored first.
    if (!storePending())
        return;
    TabSheet2->setQuery(text);
    reloadHeaders();
    // Both tabs show the query's documents: the entry tab follows to the first one when
    // its document is filtered out.
    if (m_current.rid != 0 && TabSheet2->rowOfRid(m_current.rid) >= 0)
        return;
    // When the query matches nothing, listedRid(0) is 0 and the form shows no document.
    showDocument(TabSheet2->listedRid(0));
    TabSheet2->select(m_current.rid);
}

} // namespace velmora::stock
