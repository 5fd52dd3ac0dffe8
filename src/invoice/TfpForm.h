#pragma once

#include "invoice/Invoices.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora::data {
class Database;
}
namespace velmora::ui {
class CalendarPopup;
class DataGrid;
} // namespace velmora::ui

namespace velmora::invoice {

class InvoicePrintMenu;

// "发票管理": the invoice list titleqry (searched through lcEdit), the current invoice's
// header with the buyer and seller pickers, the paid box and the cipher rows, and its lines
// in detailqry with the totals kept in the header.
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

    QLineEdit *fphm = nullptr; // 发票号码
    QLineEdit *kprq = nullptr; // 开票日期
    QToolButton *sdt = nullptr;
    QLineEdit *skr = nullptr; // 收款人
    QCheckBox *chk = nullptr; // 是否收款
    QLineEdit *cid = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr; // buyer units
    QLineEdit *ghmc = nullptr;              // 购货单位名称
    QLineEdit *ghsh = nullptr;              // 购货纳税人识别号
    QLineEdit *ghdz = nullptr;              // 购货单位地址
    QLineEdit *ghyh = nullptr;              // 购货单位银行
    QComboBox *DBLookupComboBox2 = nullptr; // seller units
    QLineEdit *xhmc = nullptr;              // 销货单位名称
    QLineEdit *xhsh = nullptr;              // 销货纳税人识别号
    QLineEdit *xhdz = nullptr;              // 销货单位地址
    QLineEdit *xhyh = nullptr;              // 销货单位银行
    QLineEdit *mm1 = nullptr;               // 密码1 .. 密码4
    QLineEdit *mm2 = nullptr;
    QLineEdit *mm3 = nullptr;
    QLineEdit *mm4 = nullptr;
    QLineEdit *bz = nullptr;   // 备注
    QLineEdit *xxje = nullptr; // 小写金额, read-only
    QLineEdit *dxje = nullptr; // 大写金额, read-only

    QPushButton *addlinebtn = nullptr;
    QPushButton *dellinebtn = nullptr;
    ui::DataGrid *detailqry = nullptr;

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
    // A unit picked in the drop-down (its index in the list shown).
    void DBLookupComboBox1Click(int index);
    void DBLookupComboBox2Click(int index);
    // The lines changed: the header's totals follow.
    void detaildstDataChange();
    // 其它4 of a line changed: its 单价 follows.
    void detailqryDSDesigner42Change(int row);
    void addlinebtnClick();
    void dellinebtnClick();

  protected:
    void showEvent(QShowEvent *event) override;
    // Enter in a header box moves on to the next box, from the last one to the lines.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildUi();
    QWidget *buildHeader();
    QPushButton *addCommand(const QString &name, const QString &caption, const QString &accessible);
    QLineEdit *headerBox(QLineEdit *&box, const QString &name, const QString &field);

    void showInvoice(qint64 cid); // 0: none
    void showHeader();
    void showLines(const QVector<InvoiceLine> &lines);
    void clearPending();
    void updateEnabling();
    void reloadList(qint64 select);
    void fetchMore();
    void selectInList(qint64 cid);
    void titleqryCurrentRowChanged(int row);
    void detailqryCellEdited(int row, const QString &field, const QVariant &oldValue,
                             const QVariant &newValue);
    void detailqryEditRefused(int row, const QString &field, const QString &text);
    void showUnit(QComboBox *combo, const QVector<QVariantMap> &units, const QString &name);
    void fillUnits(QComboBox *combo, QVector<QVariantMap> &units, bool buyers);
    QVector<InvoiceLine> gridLines() const;

    data::Database &m_db;
    InvoicePrintMenu *m_printMenu = nullptr;
    Invoices m_invoices;
    ui::CalendarPopup *m_calendar = nullptr;

    bool m_hasInvoice = false;
    InvoiceHeader m_header;
    bool m_headerDirty = false;
    bool m_linesDirty = false;
    QVector<qint64> m_removedLines;

    QHash<QLineEdit *, QString> m_fields; // header box -> its field
    QVector<QLineEdit *> m_chain;         // the header boxes in the order Enter walks them
    QVector<QVariantMap> m_buyers;
    QVector<QVariantMap> m_sellers;

    QString m_query;
    QVector<qint64> m_listed;
    bool m_more = false;
    bool m_listing = false;
};

} // namespace velmora::invoice
