#pragma once

#include "stock/Purchases.h"

#include <QStringList>
#include <QWidget>

class QDate;
class QLineEdit;
class QToolButton;

namespace velmora::ui {
class CalendarPopup;
class LookupButton;
} // namespace velmora::ui

namespace velmora::stock {

// The header of the purchase document shown ("tpan"): 进货编号, 仓库 and 供应商 with the
// drop-downs of the names used, 日期 with its calendar, and 操作员. What is typed or picked
// stays pending (isDirty) until the window stores it; the panel asks for that when a name is
// picked or 进货编号 is left for another control (storeWanted).
class PurchaseHeaderPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PurchaseHeaderPanel(QWidget *parent = nullptr);
    ~PurchaseHeaderPanel() override;

    // Shows the header; nothing is pending afterwards.
    void showHeader(const PurchaseHeader &header);
    // The header was stored so: its number (another one when the typed one was taken) and
    // its date are shown as stored; nothing is pending.
    void showStored(const PurchaseHeader &header);
    // The header with the boxes' values over `header`. Throws core::UserError for a date
    // that cannot be read.
    PurchaseHeader edited(const PurchaseHeader &header) const;
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    // The names the drop-downs of 仓库 and 供应商 offer.
    void setPickLists(const QStringList &warehouses, const QStringList &suppliers);

    QLineEdit *jcdno = nullptr;
    QLineEdit *ckedit = nullptr;
    ui::LookupButton *sck = nullptr;
    QLineEdit *gysedit = nullptr;
    ui::LookupButton *sgys = nullptr;
    QLineEdit *dtedit = nullptr;
    QToolButton *sdt = nullptr;
    QLineEdit *czedit = nullptr;

  Q_SIGNALS:
    void storeWanted();

  public Q_SLOTS:
    // A day picked in the calendar: the date text follows.
    void sdtChange(const QDate &date);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLineEdit *makeBox(const QString &name, const QString &label, const QString &field, int row, int column);
    ui::LookupButton *makeLookup(const QString &name, const QString &label, QLineEdit *box);
    void popupCalendar();

    ui::CalendarPopup *m_calendar = nullptr;
    bool m_dirty = false;
};

} // namespace velmora::stock
