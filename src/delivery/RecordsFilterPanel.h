#pragma once

#include "delivery/DeliveryRecords.h"
#include "ui/FilterFields.h"

#include <QDate>
#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora::delivery {

// The filter panel of the records page ("Panel9", "查询条件"): the smart query, the date range
// with its calendars, and the drop-down filters (payment, customer, plate, salesman, state,
// signer, writer) whose values come from the saved notes, read when a drop-down opens; and
// the page's two commands. A changed filter asks the page to query again (changed).
class RecordsFilterPanel : public QWidget {
    Q_OBJECT
  public:
    // records must outlive the panel.
    explicit RecordsFilterPanel(DeliveryRecords &records, QWidget *parent = nullptr);
    ~RecordsFilterPanel() override;

    // The boxes as they stand.
    RecordFilters filters() const;
    // The pickers open on today minus 30 days and today; the boxes stay empty.
    void setDefaultDateRange(const QDate &today);
    // The values of the seven drop-downs are out of date: each is read again from the
    // saved notes when it next opens.
    void reloadLists();
    // The filter field behind a box and its drop-down, by the box's name.
    ui::FilterField *filterField(const QString &editName) const;

    QLineEdit *locedit = nullptr;
    QLineEdit *rqedit = nullptr;
    QToolButton *sfd = nullptr;
    QLineEdit *TqEdit = nullptr;
    QToolButton *std = nullptr;
    QLineEdit *skedit = nullptr;
    QToolButton *skloc = nullptr;
    QLineEdit *khedit = nullptr;
    QToolButton *skh = nullptr;
    QLineEdit *cpedit = nullptr;
    QToolButton *scp = nullptr;
    QLineEdit *ywedit = nullptr;
    QToolButton *syw = nullptr;
    QLineEdit *ztedit = nullptr;
    QToolButton *szt = nullptr;
    QLineEdit *qhedit = nullptr;
    QToolButton *sqh = nullptr;
    QLineEdit *kdedit = nullptr;
    QToolButton *skd = nullptr;
    QPushButton *BitBtn6 = nullptr; // 送货单操作 &E
    QPushButton *BitBtn7 = nullptr; // 送货单打印&P

  Q_SIGNALS:
    // A filter changed. warnDates: an unreadable date range is to be warned about (not while
    // a date is being typed, only once it is left).
    void changed(bool warnDates);

  private:
    DeliveryRecords &m_records;
    ui::FilterFields m_fields;
    bool m_listsSourced = false; // the drop-downs know where their values come from
};

} // namespace velmora::delivery
