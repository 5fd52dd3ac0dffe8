#pragma once

#include "invoice/Invoices.h"

#include <QDialog>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velmora::data {
class Database;
}
namespace velmora::ui {
class DataGrid;
class HistoryPanel;
} // namespace velmora::ui

namespace velmora::invoice {

class InvoiceHeaderPanel;
class InvoicePrintMenu;

// "发票管理": the invoice list titleqry (searched through lcEdit), the current invoice's
// header (InvoiceHeaderPanel fpHeader: the buyer and seller pickers, the paid box, the cipher
// rows) and its lines in detailqry with the totals kept in the header.
//
// What the user changes stays pending until "&S 保存", another invoice is chosen, or a
// command that reads or writes the invoice runs (copy, delete, print, a new invoice);
// each stores the whole invoice, header and lines, in one transaction. A new invoice's
// header is stored before its first line, so the line has the header's cid. Closing with
// changes pending asks whether to store them. Every refusal and database failure is shown
// through ui::Dialogs; nothing here throws.
class TfpForm : public QDialog {
    Q_OBJECT

  public:
    static const QString Title; // "发票管理"

    // The database must outlive the window. Created once; modal when shown.
    explicit TfpForm(data::Database &db, QWidget *parent = nullptr);
    ~TfpForm() override;

    // Run by ghdwbtn and jsbtn; nothing when unset.
    std::function<void()> openBuyers, openCalculator;

    // The print menu PopupMenu2 on prnbtn (and on a right click of SpeedButton3, whose left
    // click shows the notes on adjusting print positions). It prints the current invoice after
    // storing what is pending.
    InvoicePrintMenu *printMenu() const { return m_printMenu; }
    // The folder of the invoice templates; the application folder's templates by default.
    void setTemplatesDir(const QString &dir);

    // The invoice shown; 0 when there is none or it has not been stored yet.
    qint64 currentCid() const;
    // Stores the pending header and lines (an open cell edit included). False when
    // something was refused or failed (the message has been shown).
    bool storePending();
    // Whether anything shown differs from the store.
    bool hasPending() const;

    // Closing with pending changes asks first; a refused save keeps the window open.
    void done(int result) override;

    QLabel *lcLabel = nullptr;
    QLineEdit *lcEdit = nullptr;
    QPushButton *addbtn = nullptr;
    QPushButton *copybtn = nullptr;
    QPushButton *savebtn = nullptr;
    QPushButton *delbtn = nullptr;
    ui::DataGrid *titleqry = nullptr;

    // The invoice's header: fphm, kprq, sdt, skr, chk, cid, DBLookupComboBox1, ghmc, ghsh, ghdz,
    // ghyh, DBLookupComboBox2, xhmc, xhsh, xhdz, xhyh, mm1 .. mm4, bz, xxje, dxje.
    InvoiceHeaderPanel *fpHeader = nullptr;

    QPushButton *addlinebtn = nullptr;
    QPushButton *dellinebtn = nullptr;
    ui::DataGrid *detailqry = nullptr;
    QTabWidget *detailTabs = nullptr;         // 明细 | 历史
    ui::HistoryPanel *historyPanel = nullptr; // the shown invoice's history

    QPushButton *prnbtn = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *ghdwbtn = nullptr;
    QPushButton *jsbtn = nullptr;
    QPushButton *closebtn = nullptr;

  public Q_SLOTS:
    void addbtnClick();
    void copybtnClick();
    void savebtnClick();
    void delbtnClick();
    void lcEditChange(const QString &text);
    // The lines changed: the header's totals follow.
    void detaildstDataChange();
    // 其它4 of a line changed: its 单价 follows.
    void detailqryDSDesigner42Change(int row);
    void addlinebtnClick();
    void dellinebtnClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildUi();
    QPushButton *addCommand(const QString &name, const QString &caption);

    void showInvoice(qint64 cid); // 0: none
    void showHistory();
    void showLines(const QVector<InvoiceLine> &lines);
    void clearPending();
    void updateEnabling();
    void reloadList(qint64 select);
    // The invoice of a row of the list, 0 for none; the row of an invoice, -1 when not listed.
    qint64 listedCid(int row) const;
    int rowOfCid(qint64 cid) const;
    void selectInList(qint64 cid);
    void titleqryCurrentRowChanged(int row);
    void detailqryCellEdited(int row, const QString &field, const QVariant &oldValue,
                             const QVariant &newValue);
    void detailqryEditRefused(int row, const QString &field, const QString &text);
    QVector<InvoiceLine> gridLines() const;

    data::Database &m_db;
    InvoicePrintMenu *m_printMenu = nullptr;
    Invoices m_invoices;

    bool m_linesDirty = false;
    QVector<qint64> m_removedLines;

    QString m_query;
    bool m_listing = false;
};

} // namespace velmora::invoice
