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
class QToolButton;
class QWidget;

namespace velmora::core {
class UserError;
}
namespace velmora::data {
class Database;
}
namespace velmora::ui {
class CalendarPopup;
class DataGrid;
class LookupButton;
} // namespace velmora::ui

namespace velmora::stock {

class TSpForm;

// "进货入库": purchase documents, their lines and posting into stock. Tab "录入进货" edits
// the current document (header panel tpan, lines grid jhgrid, product entry box sp); tab
// "进货浏览" lists the documents the smart query jhloc selects, with the lines of the
// current one. A posted document is read-only.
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
    QWidget *TabSheet1 = nullptr; // 录入进货
    QWidget *TabSheet2 = nullptr; // 进货浏览
    QLineEdit *sp = nullptr;
    QLineEdit *tempedit = nullptr;
    QLineEdit *ztedit = nullptr; // 状态
    QWidget *tpan = nullptr;
    QLineEdit *jcdno = nullptr;
    QLineEdit *ckedit = nullptr;
    ui::LookupButton *sck = nullptr;
    QLineEdit *gysedit = nullptr;
    ui::LookupButton *sgys = nullptr;
    QLineEdit *dtedit = nullptr;
    QToolButton *sdt = nullptr;
    QLineEdit *czedit = nullptr;
    ui::DataGrid *jhgrid = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr; // 增加 &A
    QAction *N2 = nullptr; // 修改 &E
    QAction *N3 = nullptr; // 删除 &D
    QLineEdit *jhloc = nullptr;
    ui::DataGrid *purMgrid = nullptr;
    ui::DataGrid *purDgrid = nullptr;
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
    void sdtChange(const QDate &date);
    void jhgridEditButtonClick(int row);

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildUi();
    QWidget *buildEntryTab();
    QWidget *buildBrowseTab();
    void buildLineGrid(ui::DataGrid *grid);
    QPushButton *addCommand(const QString &name, const QString &caption);

    // Shows a document (rid 0: none) on the entry tab and its lines in both grids.
    void showDocument(qint64 rid);
    void showHeader();
    void reloadLines(qint64 currentLineId = 0);
    void updateEnabling();
    void reloadHeaders();
    void fetchMoreHeaders();
    void selectCurrentInList();
    void reloadPickLists();
    bool requireDocument();
    // A refusal saying the document is gone: the window lets go of it.
    void forgetIfGone(const core::UserError &e);
    // Runs fn through the one failure path; a document deleted elsewhere is then forgotten.
    template <typename Fn> bool guarded(Fn &&fn);

    // The code in sp entered into the current document; false when nothing was entered.
    // backToSp: the focus returns to sp (an entry from the box).
    bool enterCode(bool backToSp);
    // The open cell edit, the header and the pending line.
    bool storeEdits();
    bool storeHeader();
    bool storeLine();
    void markLinePending(int row);
    void showStoredLine(const PurchaseLine &line);
    void enterProduct(const QVariantMap &product);
    std::optional<QVariantMap> openCatalogue(const QString &filter);

    void jhgridCellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &newValue);
    void jhgridEditRefused(int row, const QString &field, const QString &text);
    void purMgridCurrentRowChanged(int row);

    data::Database &m_db;
    data::Session m_session;
    Purchases m_purchases;
    CatalogueOpener m_opener;
    TSpForm *m_catalogue = nullptr;
    ui::CalendarPopup *m_calendar = nullptr;

    PurchaseHeader m_current;
    bool m_headerDirty = false;
    bool m_storingHeader = false;
    int m_pendingLine = -1;
    bool m_listing = false; // the headers list is being filled: its row changes choose nothing
    bool m_more = false;    // the headers list has more pages to read
    QVector<PurchaseHeader> m_listed;
    QString m_query;
    bool m_shownOnce = false;
};

} // namespace velmora::stock
