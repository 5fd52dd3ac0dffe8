#pragma once

#include "app/Users.h"
#include "data/Session.h"

#include <QMainWindow>
#include <QString>
#include <QVariantMap>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace velmora::data {
class Database;
}
namespace velmora::delivery {
class CustomerTreePanel;
class DeliveryPage;
class NoteCommands;
class RecordsPage;
class TSprnForm;
} // namespace velmora::delivery
namespace velmora::invoice {
class TForm2;
class TfpForm;
class TjsForm;
class TzpForm;
} // namespace velmora::invoice
namespace velmora::parties {
class Tghdwform;
class Txhdwform;
} // namespace velmora::parties
namespace velmora::reports {
class TjhdzForm;
class Tlrform;
class Ttj_Form;
} // namespace velmora::reports
namespace velmora::stock {
class TJhForm;
class TSpForm;
class TkcbjForm;
} // namespace velmora::stock

namespace velmora::app {

class AutoBackupTask;
class HelpViewer;
class MainFrame;
class TepassForm;
class TloginForm;
class TtsForm;

// The main window: the frame (MainFrame mainpan) around the customer panel and the two
// pages, with its top strip, and the system and reports menus. It creates the other windows
// once, in the start-up order, and they live as long as it does.
//
// Feature windows plug in through the frame and the accessors: their widgets go into the
// customer panel's and the pages' layouts, their commands into the menus.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    // db and the application folder home must outlive the window.
    TForm1(data::Database &db, const QString &home, QWidget *parent = nullptr);
    ~TForm1() override;

    // Runs the login window modally. True after a successful login (the session is
    // then kept and applied); false when the user left it, which ends the program.
    bool login();
    // Keeps the logged-in user and sets what depends on the role. login() calls it.
    void setSession(const data::Session &session);
    const data::Session &session() const { return m_session; }

    // The start-up steps after the login: the customer tree loaded and its first customer
    // selected, the delivery date and number, the records' date range.
    void startUp();

    // Shows the notice window when the logged-in user has not turned it off.
    void showNoticeIfWanted();

    // Automatic backups (SQLite): the day's first copy is written in the background after the
    // start, with a note in the status bar; closeBackup() writes the copy on closing and waits
    // for it. Nothing happens when velmora.ini turns them off.
    void startAutoBackup();
    void closeBackup();
    // What the opening of the store found for the shop to know (Database::takeNotices), in one box.
    void showStoreNotices();
    // The window closed because the store was filled from the old program's database: the
    // program starts again on it (every window made afresh, a new login).
    bool restartWanted() const { return m_restartWanted; }

    data::Database &database() { return m_db; }
    Users &users() { return m_users; }
    const QString &home() const { return m_home; }

    // The system menu; "公司资料" and "产品资料" go before systemMenuInsertionPoint().
    QMenu *systemMenu() const { return PopupMenu3; }
    QAction *systemMenuInsertionPoint() const { return m_systemInsertionPoint; }
    // The reports menu behind "统计报表 &R" (gated).
    QMenu *reportsMenu() const { return PopupMenu4; }
    // The stock menu behind "进货入库&J".
    QMenu *stockMenu() const { return PopupMenu5; }

    TloginForm *loginForm() const { return m_loginForm; }
    TtsForm *tsForm() const { return m_tsForm; }
    TepassForm *epassForm() const { return m_epassForm; }

    MainFrame *mainpan = nullptr; // the central widget
    QMenu *PopupMenu3 = nullptr;  // system menu
    QMenu *PopupMenu4 = nullptr;  // reports menu
    QMenu *PopupMenu5 = nullptr;  // stock menu
    QAction *jhAct = nullptr;     // 进货入库
    QAction *kcbjAct = nullptr;   // 库存报警查询
    QAction *tjAct = nullptr;     // 送货单统计: the statistics with the kind as it was
    QAction *jhdzAct = nullptr;   // 进货对账单
    QAction *lrAct = nullptr;     // 利润统计
    QAction *helpAct = nullptr;
    QAction *userAct = nullptr;
    QAction *calcAct = nullptr;
    QAction *gsAct = nullptr;        // 公司资料
    QAction *cpAct = nullptr;        // 产品资料 (gated)
    QAction *fpAct = nullptr;        // 发票管理
    QAction *ghdwAct = nullptr;      // 购货单位
    QAction *mdbAct = nullptr;       // 从旧版数据库导入..., on a store without notes
    QAction *jsAct = nullptr;        // 价税计算
    QLabel *backupWarning = nullptr; // in the status bar while the last automatic backup failed

    delivery::CustomerTreePanel *trvPanel = nullptr;
    delivery::DeliveryPage *dlPage = nullptr;   // the delivery list of the first page
    delivery::NoteCommands *noteCmds = nullptr; // its save and print commands
    delivery::RecordsPage *recPage = nullptr;   // the note records of the second page
    delivery::TSprnForm *SprnForm = nullptr;    // the format chooser both pages share
    parties::Txhdwform *xhdwform = nullptr;
    stock::TSpForm *SpForm = nullptr;
    stock::TJhForm *JhForm = nullptr;     // made at the first opening, then kept
    stock::TkcbjForm *kcbjForm = nullptr; // kept like the other windows
    reports::Ttj_Form *tj_Form = nullptr; // the report windows keep their filters and results
    reports::Tlrform *lrform = nullptr;
    reports::TjhdzForm *jhdzForm = nullptr;
    invoice::TfpForm *fpForm = nullptr;     // 发票管理, with its print menu
    parties::Tghdwform *ghdwform = nullptr; // the buyer units
    invoice::TjsForm *jsForm = nullptr;     // the price-tax calculator
    invoice::TzpForm *zpForm = nullptr;     // the cheque register and cheque printing
    invoice::TForm2 *Form2 = nullptr;       // the payment summaries; keeps its filters

  public Q_SLOTS:
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void jhActClick();
    void kcbjActClick();
    // The reports menu: the delivery statistics with a kind set first (empty: kept as it was),
    // the profit and the purchase reconciliation.
    void openStatistics(const QString &kind);
    void lrActClick();
    void jhdzActClick();
    void SpeedButton3Click();
    void SpeedButton17Click();
    void xskhClick();
    void helpActClick();
    void userActClick();
    void calcActClick();
    void fpActClick();
    void ghdwActClick();
    // "从旧版数据库导入...": the old program's Access file into this store, which holds no notes
    // yet; after a successful import the window closes and restartWanted() is true.
    void mdbActClick();
    void jsActClick();
    void gsActClick();
    void cpActClick();
    void BitBtn1Click();
    // Offers the next delivery-note number in the number box.
    void offerNoteNumber();
    // The tree's selection and click.
    void customerSelected(qint64 psid);
    void customerClicked(qint64 psid);
    // Runs every time the window becomes active, also on returning from a dialog.
    void FormActivate();

  protected:
    void changeEvent(QEvent *event) override;
    // Closing by an accelerator moves no focus: the delivery page's pending edits are
    // stored first; a refused one keeps the window open (the message says why).
    void closeEvent(QCloseEvent *event) override;

  private:
    // The shared catalogue window in a pick mode; for the delivery list it shows the
    // products of the page's customer.
    std::optional<QVariantMap> pickFromCatalogue(const QString &mode, const QString &filter);
    void buildFrame();
    void buildMenus();

    data::Database &m_db;
    QString m_home;
    AutoBackupTask *m_autoBackup = nullptr;
    void showBackupWarning(const QString &text);
    Users m_users;
    data::Session m_session;

    QAction *m_systemInsertionPoint = nullptr;

    TloginForm *m_loginForm = nullptr;
    TtsForm *m_tsForm = nullptr;
    TepassForm *m_epassForm = nullptr;
    HelpViewer *m_helpViewer = nullptr; // made on first use
    bool m_restartWanted = false;
};

} // namespace velmora::app
