#pragma once

#include "invoice/Invoices.h"

#include <QHash>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace velmora::ui {
class CalendarPopup;
}

namespace velmora::invoice {

// The header of the invoice shown in "发票管理" ("fpHeader"): number, date with its calendar,
// payee, paid and the key; buyer and seller, each with a drop-down of the stored units (read
// as it opens); the four cipher rows, the note and the totals. It holds the header as edited:
// a box typed in, a day picked, the paid box or a unit picked changes it and marks it dirty
// until the window has stored it. Without an invoice the boxes are empty and read-only.
// Enter moves from box to box, and from the last one to the control set with
// setEnterChainEnd. Failures are shown through ui::Dialogs; nothing here throws.
class InvoiceHeaderPanel : public QWidget {
    Q_OBJECT
  public:
    // invoices must outlive the panel.
    explicit InvoiceHeaderPanel(Invoices &invoices, QWidget *parent = nullptr);
    ~InvoiceHeaderPanel() override;

    // Shows an invoice's header (an unstored one has no cid); nothing is pending afterwards.
    void showHeader(const InvoiceHeader &header);
    // No invoice: empty boxes, read-only.
    void showNone();
    bool hasInvoice() const { return m_hasInvoice; }
    const InvoiceHeader &header() const { return m_header; }
    // The cid of the invoice shown; 0 when there is none or it has not been stored yet.
    qint64 invoiceKey() const;
    bool isDirty() const { return m_dirty; }
    // The totals of the lines, kept in the header and shown in xxje and dxje.
    void showTotals(const InvoiceTotals &totals);
    void setEnterChainEnd(QWidget *next) { m_enterChainEnd = next; }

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

  public Q_SLOTS:
    // A unit picked in the drop-down (its index in the list shown).
    void DBLookupComboBox1Click(int index);
    void DBLookupComboBox2Click(int index);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLineEdit *headerBox(QLineEdit *&box, const QString &name, const QString &field);
    void showFields();
    void updateEnabling();
    void showUnit(QComboBox *combo, const QVector<QVariantMap> &units, const QString &name);
    void fillUnits(QComboBox *combo, QVector<QVariantMap> &units, bool buyers);
    // The unit at `index` of the list shown copied into the header by `with`.
    void takeUnit(const QVector<QVariantMap> &units, int index,
                  InvoiceHeader (*with)(InvoiceHeader, const QVariantMap &));

    Invoices &m_invoices;
    ui::CalendarPopup *m_calendar = nullptr;
    bool m_hasInvoice = false;
    InvoiceHeader m_header;
    bool m_dirty = false;
    QHash<QLineEdit *, QString> m_fields; // header box -> its field
    QVector<QLineEdit *> m_chain;         // the header boxes in the order Enter walks them
    QWidget *m_enterChainEnd = nullptr;
    QVector<QVariantMap> m_buyers;
    QVector<QVariantMap> m_sellers;
};

} // namespace velmora::invoice
