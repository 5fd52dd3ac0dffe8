#pragma once

#include "delivery/CustomerRow.h"
#include "delivery/DeliveryListHeader.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace velmora::ui {
class CalendarPopup;
class LookupButton;
} // namespace velmora::ui

namespace velmora::delivery {

class DeliveryList;

// The delivery header above the list ("hpan"): the note number, the delivery date text
// with its calendar, and the boxes of the customer's `cust` row, five of them with a
// drop-down of the values saved notes used. The customer boxes and 预存金额 are stored to
// the row when a box is left, when a drop-down value is picked, and when the page asks
// (storeHeader). Enter moves from box to box, and from the last to the control given to
// setEnterChainEnd. Errors are shown through ui::Dialogs; nothing here throws.
class DeliveryHeaderPanel : public QWidget {
    Q_OBJECT
  public:
    // list must outlive the panel.
    explicit DeliveryHeaderPanel(DeliveryList &list, QWidget *parent = nullptr);
    ~DeliveryHeaderPanel() override;

    // Shows the customer's row (psid 0 and empty boxes for an invalid row); nothing is
    // pending afterwards.
    void showCustomer(qint64 psid, const CustomerRow &row);
    // The customer whose row the boxes show; 0 for none.
    qint64 customerPsid() const { return m_psid; }

    void setNoteNumber(const QString &number);
    // Shows the number and gives it the focus, selected.
    void offerNoteNumber(const QString &number);
    QString noteNumber() const;
    // Sets the picker alone; the date text keeps what it holds.
    void setDatePickerOnly(const QDate &date) { m_pickerDate = date; }
    QDate pickerDate() const { return m_pickerDate; }

    // The boxes as they stand.
    DeliveryListHeader values() const;
    // Stores a changed customer row. A 预存金额 that is no amount is refused with its
    // message and the last good text comes back, so the other boxes are still stored.
    // False when the row could not be stored (the message has been shown).
    bool storeHeader();
    // The drop-downs are read again when next opened (a note was saved meanwhile).
    void reloadUsedValues() { m_usedValuesRead.clear(); }
    // Where Enter in the last box moves the focus.
    void setEnterChainEnd(QLineEdit *next) { m_enterChainEnd = next; }

    QLineEdit *shdno = nullptr;
    QToolButton *kp = nullptr; // the date picker's calendar button
    QLineEdit *kpdate = nullptr;
    QLineEdit *khno = nullptr;
    QLineEdit *custname = nullptr;
    QLineEdit *shdz = nullptr;
    QLineEdit *lxdh = nullptr;
    QLineEdit *shcp = nullptr;
    ui::LookupButton *cpno = nullptr;
    QLineEdit *kdr = nullptr;
    ui::LookupButton *skdr = nullptr;
    QLineEdit *fhedit = nullptr;
    ui::LookupButton *sfh = nullptr;
    QLineEdit *skfs = nullptr;
    ui::LookupButton *ssk = nullptr;
    QLineEdit *ywy = nullptr;
    ui::LookupButton *sywy = nullptr;
    QLineEdit *bz = nullptr;
    QLineEdit *ycje = nullptr;

  public Q_SLOTS:
    // The picker changed: the date text follows.
    void kpChange(const QDate &date);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void build();
    QLineEdit *makeBox(const QString &name, const QString &label);
    ui::LookupButton *makeLookup(const QString &name, const QString &label, QLineEdit *box, int width);
    CustomerRow headerRow() const;
    bool checkPrepaid();

    DeliveryList &m_list;
    ui::CalendarPopup *m_calendar = nullptr;
    QLineEdit *m_enterChainEnd = nullptr;
    QList<QLineEdit *> m_enterChain;
    QList<QLineEdit *> m_customerBoxes;        // bound to the cust row, stored when left
    QSet<ui::LookupButton *> m_usedValuesRead; // drop-downs whose values are loaded

    qint64 m_psid = 0;
    QDate m_pickerDate;
    QString m_goodPrepaid; // the last 预存金额 text that was an amount
    bool m_headerDirty = false;
    bool m_storingHeader = false;
};

} // namespace velmora::delivery
