#pragma once

#include "data/Session.h"
#include "stock/Purchases.h"

#include <QDate>
#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace velmora::core {
class UserError;
}
namespace velmora::data {
class Database;
}
namespace velmora::ui {
class DataGrid;
class HistoryPanel;
} // namespace velmora::ui

namespace velmora::stock {

class PurchaseBrowsePanel;
class PurchaseEntryPanel;
class TSpForm;

// "进货入库": purchase documents, their lines and posting into stock. Tab "录入进货"
// (PurchaseEntryPanel) edits the current document (header panel tpan, lines grid jhgrid,
// product entry box sp); tab "进货浏览" (PurchaseBrowsePanel) lists the documents the smart
// query jhloc selects, with the lines of the current one. A posted document is read-only.
//
// Header edits are stored when jcdno is left, sp or jhgrid entered, before every command
// and before another document is chosen; a line when the grid leaves it. Every refusal
// and database failure is shown through ui::Dialogs; nothing here throws.
class TJhForm : public QDialog {
    Q_OBJECT

  public:
    // Opens the catalogue in mode "jhxz" with a filter text (empty: as it stands) and
    // returns the product picked, or nothing.
    using CatalogueOpener = std::function<std::optional<QVariantMap>(const QString &filter)>;

    static const QString Title; // the window caption

    // The database must outlive the window. Without an opener the window opens a
    // catalogue window of its own.
    TJhForm(data::Database &db, const data::Session &session, QWidget *parent = nullptr);
    ~TJhForm() override;

    void setCatalogueOpener(CatalogueOpener opener) { m_opener = std::move(opener); }
    // The user new documents are made by (the window is kept across logins).
    void setSession(const data::Session &session) { m_session = session; }

    // The document shown on the entry tab; rid 0 when there is none.
    const PurchaseHeader &current() const { return m_current; }
    // Enters a code typed into sp without Enter, then stores the pending header and line
    // (an open cell edit included). False when something was refused (the message has
    // been shown): the command that asked stops.
    bool storePending();

    // Closing stores what is pending first; a refusal keeps the window open.
    void done(int result) override;

    QTabWidget *PageControl1 = nullptr;
    ui::HistoryPanel *historyPanel = nullptr; // 历史: the shown document's changes
    // 录入进货: sp, tempedit, ztedit, the header tpan (jcdno, ckedit, sck, gysedit, sgys, dtedit,
    // sdt, czedit), jhgrid and its menu PopupMenu1 (N1, N2, N3).
    PurchaseEntryPanel *TabSheet1 = nullptr;
    PurchaseBrowsePanel *TabSheet2 = nullptr; // 进货浏览: jhloc, purMgrid, purDgrid
    QPushButton *addbtn = nullptr;
    QPushButton *copybtn = nullptr;
    QPushButton *editbtn = nullptr;
    QPushButton *savebtn = nullptr;
    QPushButton *postbtn = nullptr;
    QPushButton *delbtn = nullptr;
    QPushButton *closebtn = nullptr;
    QStatusBar *StatusBar1 = nullptr;

  public Q_SLOTS:
    void addbtnClick();
    void copybtnClick();
    void editbtnClick();
    void savebtnClick();
    void postbtnClick();
    void delbtnClick();
    void closebtnClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void jhlocChange(const QString &text);
    void spExit();
    void jhgridEditButtonClick(int row);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildUi();
    QPushButton *addCommand(const QString &name, const QString &caption);

    // Shows a document (rid 0: none) on the entry tab and its lines in both grids.
    void showDocument(qint64 rid);
    void showHistory();
    void showHeader();
    void reloadLines(qint64 currentLineId = 0);
    void updateEnabling();
    void reloadHeaders();
    void reloadPickLists();
    bool requireDocument();
    // The document is gone (deleted on another workstation): the window lets go of it.
    void forgetIfGone();
    // Runs fn through the one failure path; a document deleted elsewhere is then forgotten.
    template <typename Fn> bool guarded(Fn &&fn);

    // The code in sp entered into the current document; false when nothing was entered.
    // backToSp: the focus returns to sp (an entry from the box).
    bool enterCode(bool backToSp);
    // The open cell edit, the header and the pending line.
    bool storeEdits();
    bool storeHeader();
    void enterProduct(const QVariantMap &product);
    std::optional<QVariantMap> openCatalogue(const QString &filter);

    // A document chosen in the browse list.
    void purMgridCurrentRowChanged(qint64 rid);

    data::Database &m_db;
    data::Session m_session;
    Purchases m_purchases;
    CatalogueOpener m_opener;
    TSpForm *m_catalogue = nullptr;

    PurchaseHeader m_current;
    bool m_storingHeader = false;
    bool m_shownOnce = false;
};

} // namespace velmora::stock
