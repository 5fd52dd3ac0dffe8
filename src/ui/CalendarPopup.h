#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;

namespace velmora::ui {

// A drop-down calendar; a click on a day (or Enter) closes it and emits picked.
class CalendarPopup : public QFrame {
    Q_OBJECT
  public:
    explicit CalendarPopup(QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    void popup(QWidget *anchor, const QDate &shown, bool alignRight);

  Q_SIGNALS:
    void picked(const QDate &date);

  private:
    QCalendarWidget *m_calendar;
};

} // namespace velmora::ui
