/*
 * Builds the main window and joins its parts: a customer selected in the tree is loaded into the
 * delivery page, a saved note refreshes the records, and menu commands open modal dialogs, most of
 * them created once and kept. login() takes the session from its dialog and setSession() spreads
 * it to the store, the log and the forms, while startUp() fills the pages. Closing the window and
 * importing an old database both ask the delivery page to store its pending input first, and go no
 * further when it refuses.
 */
#include "app/TForm1.h"

#include "app/ProgramMemory.h"
#include "core/Texts.h"

#include "app/AppHome.h"
#include "app/AppInfo.h"
#include "app/AutoBackupTask.h"
#include "app/HelpViewer.h"
#include "app/Log.h"
#include "app/MainFrame.h"
#include "app/TepassForm.h"
#include "app/TloginForm.h"
#include "app/TmdbForm.h"
#include "app/TtsForm.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/Gates.h"
#include "data/Numbering.h"
#include "delivery/CustomerTreePanel.h"
#include "delivery/DeliveryPage.h"
#include "delivery/NoteCommands.h"
#include "delivery/RecordsPage.h"
#include "delivery/TSprnForm.h"
#include "delivery/Tsetlm_Form.h"
#include "invoice/InvoicePrintMenu.h"
#include "invoice/TForm2.h"
#include "invoice/TfpForm.h"
#include "invoice/TjsForm.h"
#include "invoice/TzpForm.h"
#include "legacy/LegacyImport.h"
#include "parties/Tghdwform.h"
#include "parties/Txhdwform.h"
#include "reports/DeliveryStatistics.h"
#include "reports/TjhdzForm.h"
#include "reports/Tlrform.h"
#include "reports/Ttj_Form.h"
#include "stock/TJhForm.h"
#include "stock/TSpForm.h"
#include "stock/TkcbjForm.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/MenuAction.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

// The order of construction matters. buildFrame() comes before the panels because they are placed
// into mainpan's layouts; dlPage comes before noteCmds, which is handed a reference to it;
// SprnForm comes before noteCmds and recPage, which both receive it as their chooser.
TForm1::TForm1(data::Database &db, const QString &home, QWidget *parent)
    : QMainWindow(parent), m_db(db), m_home(home), m_users(db)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(applicationTitle());
    setAccessibleName(applicationTitle());
    ui::installAccessibleNames();
    buildFrame();
    buildMenus();

    // The windows of the start-up order that exist, created once and kept.
    m_loginForm = new TloginForm(m_users, this);
    m_tsForm = new TtsForm(m_users, this);
    m_epassForm = new TepassForm(m_users, this);
    xhdwform = new parties::Txhdwform(m_db, m_session, this);
    // A new numbering period or prefix shows in the number box at once.
    connect(xhdwform, &parties::Txhdwform::saved, this, [this] {
        if (dlPage)
            offerNoteNumber();
    });
    SpForm = new stock::TSpForm(m_db, this);
    SpForm->setMemoryFile(ProgramMemory::fileIn(m_home));

    trvPanel = new delivery::CustomerTreePanel(m_db, mainpan->khpan);
    trvPanel->setObjectName(u"trvPanel"_s);
    mainpan->customerLayout()->addWidget(trvPanel);
    connect(trvPanel, &delivery::CustomerTreePanel::customerSelected, this, &TForm1::customerSelected);
    connect(trvPanel, &delivery::CustomerTreePanel::customerClicked, this, &TForm1::customerClicked);

    dlPage = new delivery::DeliveryPage(m_db, mainpan->deliveryPage());
    dlPage->setObjectName(u"dlPage"_s);
    mainpan->deliveryLayout()->addWidget(dlPage);
    dlPage->setCatalogueOpener(
        [this](const QString &filter) { return pickFromCatalogue(stock::TSpForm::ModePick, filter); });
    dlPage->setNewProductOpener([this](const QString &code, const QString &owner) {
        // The form is given the code and owner before it is shown. pickFromCatalogue() then runs
        // it with an empty filter and hands the new product back the same way as an ordinary pick.
        SpForm->startNewProduct(code, owner);
        return pickFromCatalogue(stock::TSpForm::ModePick, QString());
    });
    // The tree's buttons take no focus: a header box or list row may still be pending.
    trvPanel->setBeforeCommand([this] { return dlPage->storePending(); });
    // The page's bottom bar holds the check box "显示客户" and the page's commands.
    dlPage->bottomBar()->insertWidget(0, mainpan->xskh);

    const QString templates = AppHome::templatesDir(m_home);
    SpForm->setTemplatesDir(templates);
    tj_Form = new reports::Ttj_Form(m_db, this);
    tj_Form->setTemplatesDir(templates);
    lrform = new reports::Tlrform(m_db, this);
    jhdzForm = new reports::TjhdzForm(m_db, this);
    jhdzForm->setTemplatesDir(templates);
    SprnForm = new delivery::TSprnForm(m_db, templates, this);
    ghdwform = new parties::Tghdwform(m_db, this);
    jsForm = new invoice::TjsForm(this);
    zpForm = new invoice::TzpForm(m_db, this);
    zpForm->setTemplatesDir(templates);
    Form2 = new invoice::TForm2(m_db, this);
    Form2->setTemplatesDir(templates);
    fpForm = new invoice::TfpForm(m_db, this);
    fpForm->setTemplatesDir(templates);
    // The invoice form reaches the buyers, the calculator and the payment status through
    // callbacks, so it opens this window's own instances and needs no knowledge of how they are
    // made.
    fpForm->openBuyers = [this] { ghdwActClick(); };
    fpForm->openCalculator = [this] { jsActClick(); };
    fpForm->printMenu()->setPaymentStatusOpener([this] { Form2->exec(); });
    noteCmds = new delivery::NoteCommands(m_db, *dlPage, templates, m_session, dlPage);
    noteCmds->setChooser(SprnForm);

    recPage = new delivery::RecordsPage(m_db, mainpan->recordsPage());
    recPage->setObjectName(u"recPage"_s);
    mainpan->recordsLayout()->addWidget(recPage);
    recPage->setChooser(SprnForm);
    dlPage->columnSettingsForm()->addGrid(recPage->lineGrid());

    // A saved note shows in the records; a reprint may have drawn on the prepaid balance.
    // The records keep what the user chose to see there (filters and order).
    connect(noteCmds, &delivery::NoteCommands::noteSaved, this, [this] {
        recPage->refresh();
        recPage->reloadLists();
    });
    connect(recPage, &delivery::RecordsPage::reprinted, this, [this] {
        // A psid of 0 means that no customer is selected, and there is nothing to load again.
        // Otherwise the whole customer is reloaded, which brings the balance on the page up to
        // date.
        if (const qint64 psid = trvPanel->selectedPsid())
            customerSelected(psid);
    });
}

TForm1::~TForm1() = default;

void TForm1::buildFrame()
{
    backupWarning = new QLabel(this);
    backupWarning->setObjectName(u"backupWarning"_s);
    backupWarning->setStyleSheet(u"color: #b00000;"_s);
    // A long path must not widen the window past the screen; the whole text is in the tip and the log.
    backupWarning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    backupWarning->hide();
    statusBar()->addPermanentWidget(backupWarning, 1);

    mainpan = new MainFrame(this);
    connect(mainpan->xskh, &QCheckBox::toggled, this, &TForm1::xskhClick);
    // Each slot takes no argument, so the checked flag of clicked() is dropped and one loop can
    // connect all the buttons. A new command button in the frame needs its pair here, or pressing
    // it does nothing.
    const std::pair<QPushButton *, void (TForm1::*)()> commands[] = {
        {mainpan->SpeedButton3, &TForm1::SpeedButton3Click},
        {mainpan->SpeedButton17, &TForm1::SpeedButton17Click},
        {mainpan->BitBtn1, &TForm1::BitBtn1Click},
        {mainpan->BitBtn2, &TForm1::BitBtn2Click},
        {mainpan->BitBtn3, &TForm1::BitBtn3Click},
        {mainpan->BitBtn4, &TForm1::BitBtn4Click},
        {mainpan->BitBtn5, &TForm1::BitBtn5Click},
        {mainpan->BitBtn6, &TForm1::BitBtn6Click},
    };
    for (const auto &[button, slot] : commands)
        connect(button, &QPushButton::clicked, this, slot);
    setCentralWidget(mainpan);
}

void TForm1::buildMenus()
{
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(u"PopupMenu3"_s);
    PopupMenu3->setAccessibleName(u"系统"_s);
    helpAct = ui::addMenuAction(PopupMenu3, u"helpAct"_s, u"帮助"_s, this, &TForm1::helpActClick);
    PopupMenu3->addSeparator();
    userAct = ui::addMenuAction(PopupMenu3, u"userAct"_s, u"用户管理"_s, this, &TForm1::userActClick);
    gsAct = ui::addMenuAction(PopupMenu3, u"gsAct"_s, u"公司资料"_s, this, &TForm1::gsActClick);
    cpAct = ui::addMenuAction(PopupMenu3, u"cpAct"_s, u"产品资料"_s, this, &TForm1::cpActClick);
    fpAct = ui::addMenuAction(PopupMenu3, u"fpAct"_s, u"发票管理"_s, this, &TForm1::fpActClick);
    ghdwAct = ui::addMenuAction(PopupMenu3, u"ghdwAct"_s, u"购货单位"_s, this, &TForm1::ghdwActClick);
    mdbAct = ui::addMenuAction(PopupMenu3, u"mdbAct"_s, u"从旧版数据库导入..."_s, this, &TForm1::mdbActClick);
    // Offered only while the store holds no notes: the import fills a new shop.
    connect(PopupMenu3, &QMenu::aboutToShow, this, [this] {
        // Starts as true so that a failed query leaves the import hidden: only a definite answer
        // that there are no notes shows the entry.
        bool notes = true;
        ui::Dialogs::guarded(this, [&] { notes = legacy::LegacyImport::storeHasNotes(m_db); });
        mdbAct->setVisible(!notes);
    });
    m_systemInsertionPoint = PopupMenu3->addSeparator();
    calcAct = ui::addMenuAction(PopupMenu3, u"calcAct"_s, u"计算器"_s, this, &TForm1::calcActClick);
    jsAct = ui::addMenuAction(PopupMenu3, u"jsAct"_s, u"价税计算"_s, this, &TForm1::jsActClick);

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(u"PopupMenu4"_s);
    PopupMenu4->setAccessibleName(u"统计报表"_s);
    // The empty kind leaves the statistics form on the kind it had last, whereas the entries made
    // by addKind set theirs.
    tjAct = PopupMenu4->addAction(u"送货单统计"_s, this, [this] { openStatistics({}); });
    tjAct->setObjectName(u"tjAct"_s);
    // The first kind stands above the purchase statement and the others follow after the
    // separator, which is why the loop below starts at 1. With four names, index 0 goes on top and
    // 1 to 3 go below. The list must not be empty, since first() needs an element.
    const QStringList kinds = reports::DeliveryStatistics::kindNames();
    const auto addKind = [this](const QString &kind) {
        PopupMenu4->addAction(kind, this, [this, kind] { openStatistics(kind); });
    };
    addKind(kinds.first()); // 送货对账单
    jhdzAct = ui::addMenuAction(PopupMenu4, u"jhdzAct"_s, u"进货对账单"_s, this, &TForm1::jhdzActClick);
    PopupMenu4->addSeparator();
    for (qsizetype i = 1; i < kinds.size(); ++i)
        addKind(kinds.at(i));
    PopupMenu4->addSeparator();
    lrAct = ui::addMenuAction(PopupMenu4, u"lrAct"_s, u"利润统计"_s, this, &TForm1::lrActClick);

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(u"PopupMenu5"_s);
    PopupMenu5->setAccessibleName(u"进货入库"_s);
    jhAct = ui::addMenuAction(PopupMenu5, u"jhAct"_s, u"进货入库"_s, this, &TForm1::jhActClick);
    kcbjAct = ui::addMenuAction(PopupMenu5, u"kcbjAct"_s, u"库存报警查询"_s, this, &TForm1::kcbjActClick);
}

bool TForm1::login()
{
    qInfo("%s", qUtf8Printable(u"显示登录窗口"_s));
    if (m_loginForm->exec() != QDialog::Accepted)
        return false;
    setSession(m_loginForm->session());
    // The text is passed as an argument to "%s" and not as the format itself, so a percent sign in
    // a user name is written as it is.
    qInfo("%s", qUtf8Printable(u"用户 %1 登录"_s.arg(m_session.userName)));
    return true;
}

// Everything that depends on who is logged in is told here, so a new session must come through
// this method and not by setting m_session alone. The actor falls back to the login name when the
// user has no display name, so changes are not recorded under an empty one if a login name is
// there.
void TForm1::setSession(const data::Session &session)
{
    m_session = session;
    // The history of the documents names who changed them.
    m_db.setActor(session.userName.isEmpty() ? session.loginName : session.userName);
    Log::setUser(session.userName);
    m_epassForm->applySession(session);
    m_tsForm->setUser(session.userName);
    recPage->setSession(session);
    // The purchase form is created at its first opening and takes m_session then; one that already
    // exists would keep the former user without this call.
    if (JhForm)
        JhForm->setSession(session);
}

void TForm1::startUp()
{
    // The tree must be filled before a customer can be selected in it.
    trvPanel->reload();
    trvPanel->selectInitial();
    // No customer to select (a new shop): the page shows it is empty and how to begin.
    if (trvPanel->selectedPsid() == 0)
        customerSelected(0);
    // Read once for both the page's date and the records' range, so the two cannot fall on
    // different sides of midnight.
    const QDate today = QDate::currentDate();
    dlPage->resetDate(today);
    mainpan->pgc->setCurrentIndex(0);
    offerNoteNumber();
    recPage->setDefaultDateRange(today);
    dlPage->rebuildModelPickList();
}

void TForm1::startAutoBackup()
{
    // The task is built and connected on the first call only. Later calls go straight to
    // startIfDue(), so a note is not shown twice however often this is called.
    if (!m_autoBackup) {
        m_autoBackup =
            new AutoBackupTask(m_db.settings(), data::AutoBackup::folderFor(m_db.settings(), m_home), this);
        // Set before takeRecordedFailure() is called below, which needs to know where the record
        // is kept.
        m_autoBackup->setFailureRecord(QDir(m_home).filePath(u"velmora-backup-failed.txt"_s));
        connect(m_autoBackup, &AutoBackupTask::note, this,
                [this](const QString &text) { statusBar()->showMessage(text, 15000); });
        // A copy that failed stays in sight until one is written.
        connect(m_autoBackup, &AutoBackupTask::finished, this, [this](bool written) {
            if (written)
                backupWarning->hide();
        });
        connect(m_autoBackup, &AutoBackupTask::note, this, [this](const QString &text) {
            // A failure is recognised by how its message begins, so this prefix must match the
            // wording AutoBackupTask sends. If the two differ, the text passes through the status
            // bar for 15 seconds and no lasting warning appears.
            if (text.startsWith(u"自动备份没有完成"_s))
                showBackupWarning(text);
        });
        // A failure left on record is shown again at the start, before any new copy is tried.
        showBackupWarning(m_autoBackup->takeRecordedFailure());
    }
    m_autoBackup->startIfDue();
}

void TForm1::showBackupWarning(const QString &text)
{
    // Empty means there is no failure to report; a warning already in sight is left alone.
    if (text.isEmpty())
        return;
    backupWarning->setText(text);
    backupWarning->setToolTip(text);
    backupWarning->show();
}

void TForm1::showStoreNotices()
{
    const QStringList notices = m_db.takeNotices();
    if (!notices.isEmpty())
        ui::Dialogs::instance().information(this, u"提示"_s, notices.join(u"\n\n"_s));
}

void TForm1::closeBackup()
{
    // The task exists only after startAutoBackup(), so without that call closing makes no copy.
    if (m_autoBackup)
        m_autoBackup->runNow();
}

void TForm1::offerNoteNumber()
{
    // The number is worked out before the page is called, so when the lookup throws, the page's
    // number box is not touched.
    ui::Dialogs::guarded(
        this, [&] { dlPage->offerNoteNumber(data::Numbering(m_db).offerNoteNumber(QDate::currentDate())); });
}

void TForm1::customerSelected(qint64 psid)
{
    // Set outside the guarded part, so the page knows which customer is meant even when loading
    // the row fails.
    dlPage->setSelectedPsid(psid);
    ui::Dialogs::guarded(this, [&] {
        // Only a positive psid is looked up. Psid 7 loads row 7, while 0 gives an empty row
        // without a query, which is how startUp() shows a shop with no customers.
        dlPage->loadCustomer(psid, psid > 0 ? trvPanel->customers().loadRow(psid) : delivery::CustomerRow{});
    });
}

void TForm1::customerClicked(qint64 psid)
{
    // A click does not load the customer's row here. The records are asked for the name in the
    // page's header, read only after customerClicked() has run, so any change that call makes to
    // the header is taken into account.
    dlPage->setSelectedPsid(psid);
    dlPage->customerClicked(psid);
    recPage->showCustomerNotes(dlPage->headerValues().name);
}

std::optional<QVariantMap> TForm1::pickFromCatalogue(const QString &mode, const QString &filter)
{
    SpForm->setMode(mode);
    // Only a pick for the delivery list carries the customer's name. A purchase pick passes an
    // empty one, so a name from an earlier delivery pick is not carried over.
    SpForm->setPickContext(mode == stock::TSpForm::ModePick ? dlPage->headerValues().name : QString(),
                           filter);
    SpForm->exec();
    // Read before the mode is set back, so the result does not depend on what setMode() keeps of a
    // pick. Going back to browsing leaves the shared form ready for its next opening, and an empty
    // map means nothing was chosen.
    const QVariantMap picked = SpForm->pickedProduct();
    SpForm->setMode(stock::TSpForm::ModeBrowse);
    if (picked.isEmpty())
        return std::nullopt;
    return picked;
}

void TForm1::gsActClick()
{
    xhdwform->exec();
}

void TForm1::cpActClick()
{
    // require() throws when the session lacks the right; guarded() then returns false and the
    // catalogue stays closed.
    if (!ui::Dialogs::guarded(this, [&] { data::Gates::require(m_session, data::Gate::ProductData); }))
        return;
    BitBtn1Click();
}

void TForm1::BitBtn1Click()
{
    // Browsing and editing the catalogue; picking is for the delivery list only.
    SpForm->setMode(stock::TSpForm::ModeBrowse);
    SpForm->exec();
}

void TForm1::showNoticeIfWanted()
{
    if (m_tsForm->wanted())
        m_tsForm->exec();
}

void TForm1::FormActivate()
{
    // Back from any dialog the picker shows today; the chosen delivery date text stays.
    if (dlPage)
        dlPage->setDatePickerOnly(QDate::currentDate());
    if (recPage)
        recPage->activate();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt sends ActivationChange both when the window becomes active and when it stops being so.
    // The second test keeps only the first case, so the date picker and the records are refreshed
    // on coming back and not on leaving.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm1::BitBtn2Click()
{
    if (!ui::Dialogs::guarded(this, [&] { data::Gates::require(m_session, data::Gate::Reports); }))
        return;
    // popup() returns at once and the chosen action runs later from the event loop. The menu opens
    // at the mouse pointer, also when the button was pressed by its accelerator key.
    PopupMenu4->popup(QCursor::pos());
}

void TForm1::BitBtn3Click()
{
    close();
}

void TForm1::BitBtn4Click()
{
    PopupMenu3->popup(QCursor::pos());
}

void TForm1::BitBtn5Click()
{
    PopupMenu5->popup(QCursor::pos());
}

void TForm1::BitBtn6Click()
{
    zpForm->exec();
}

void TForm1::jhActClick()
{
    // Created at the first opening and kept, so the catalogue opener is set once. Purchases pick
    // in a mode of their own, which pickFromCatalogue() treats differently from a delivery pick.
    if (!JhForm) {
        JhForm = new stock::TJhForm(m_db, m_session, this);
        JhForm->setCatalogueOpener([this](const QString &filter) {
            return pickFromCatalogue(stock::TSpForm::ModePurchasePick, filter);
        });
    }
    // The flag is added to the present state, so other state flags survive. It is set at each
    // opening, which means a window the user made smaller comes up maximized again.
    JhForm->setWindowState(JhForm->windowState() | Qt::WindowMaximized);
    JhForm->exec();
}

void TForm1::kcbjActClick()
{
    if (!kcbjForm)
        kcbjForm = new stock::TkcbjForm(m_db, this);
    kcbjForm->exec();
}

void TForm1::openStatistics(const QString &kind)
{
    if (!kind.isEmpty())
        tj_Form->setKind(kind);
    tj_Form->setWindowState(tj_Form->windowState() | Qt::WindowMaximized);
    tj_Form->exec();
}

void TForm1::fpActClick()
{
    fpForm->exec();
}

void TForm1::ghdwActClick()
{
    ghdwform->exec();
}

void TForm1::mdbActClick()
{
    // What the page holds pending belongs to the store as it is now.
    if (dlPage && !dlPage->storePending())
        return;
    // The import goes on only after a query that succeeded and found no notes. The menu entry was
    // shown on an earlier answer, so the store is asked again here.
    bool notes = true;
    if (!ui::Dialogs::guarded(this, [&] { notes = legacy::LegacyImport::storeHasNotes(m_db); }))
        return;
    if (notes) {
        ui::Dialogs::instance().warning(this, core::texts::info(),
                                        u"数据库里已经有送货单，旧版数据只能导入到还没有送货单的数据库。"_s);
        return;
    }
    // Made for this one import and destroyed on return, unlike the kept forms. Accepting the
    // dialog is not enough by itself: imported() must also confirm that data came in before a
    // restart is asked for.
    TmdbForm form(m_db, m_home, this);
    if (form.exec() != QDialog::Accepted || !form.imported())
        return;
    // Every window holds what it read from the store before: the program starts again.
    m_restartWanted = true;
    close();
}

void TForm1::jsActClick()
{
    jsForm->exec();
}

void TForm1::lrActClick()
{
    lrform->exec();
}

void TForm1::jhdzActClick()
{
    jhdzForm->setWindowState(jhdzForm->windowState() | Qt::WindowMaximized);
    jhdzForm->exec();
}

void TForm1::SpeedButton3Click()
{
    PopupMenu3->popup(QCursor::pos());
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The close buttons and the window's own close control all arrive here, so pending input is
    // stored whichever way is used. When storing is refused, ignore() keeps the window open with
    // the input still on the page.
    if (dlPage && !dlPage->storePending()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::SpeedButton17Click()
{
    close();
}

void TForm1::xskhClick()
{
    mainpan->khpan->setVisible(mainpan->xskh->isChecked());
}

void TForm1::helpActClick()
{
    // Shown in our own window: a desktop without a program for the document would
    // otherwise show nothing at all.
    const QString path = AppHome::helpDocument(m_home);
    if (!m_helpViewer)
        m_helpViewer = new HelpViewer(this);
    if (!m_helpViewer->showDocument(path)) {
        ui::Dialogs::instance().warning(this, core::texts::info(),
                                        u"找不到帮助文件:\n"_s + QDir::toNativeSeparators(path));
        return;
    }
    // show() alone does not bring forward a viewer that is already open behind other windows, so
    // it is raised and activated as well.
    m_helpViewer->show();
    m_helpViewer->raise();
    m_helpViewer->activateWindow();
}

void TForm1::userActClick()
{
    m_epassForm->exec();
}

void TForm1::calcActClick()
{
    // The first calculator the desktop has.
    const QStringList programs{u"gnome-calculator"_s, u"kcalc"_s,         u"galculator"_s,
                               u"mate-calc"_s,        u"qalculate-gtk"_s, u"xcalc"_s};
    // The order of the list is the order of preference. A program that is not found, or is found
    // but does not start, gives way to the next: with only kcalc installed, the first round finds
    // no path and the second starts it. A detached calculator stays open after this program ends.
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    ui::Dialogs::instance().information(
        this, core::texts::info(),
        u"没有找到计算器程序,请先安装一个计算器(如 gnome-calculator 或 kcalc)。"_s);
}

} // namespace velmora::app
