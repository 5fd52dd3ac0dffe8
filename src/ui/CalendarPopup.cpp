/*
 * Shows a calendar in a popup frame next to an anchor widget and reports the chosen day through
 * picked. The owner calls popup() for each showing; the same calendar widget is reused.
 */
#include "ui/CalendarPopup.h"

#include "ui/PopupPlacement.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

CalendarPopup::CalendarPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_calendar(new QCalendarWidget(this))
{
    setFrameShape(QFrame::Box);
    setObjectName(u"calendarPopup"_s);
    m_calendar->setObjectName(u"popupCalendar"_s);
    m_calendar->setAccessibleName(u"日历"_s);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    // Hidden first, so that slots connected to picked run with the popup already gone and can move
    // the focus or open a window.
    auto take = [this](QDate date) {
        hide();
        Q_EMIT picked(date);
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, take);
    connect(m_calendar, &QCalendarWidget::activated, this, take);
}

void CalendarPopup::popup(QWidget *anchor, const QDate &shown, bool alignRight)
{
    // An empty or invalid date opens the calendar on today.
    const QDate date = shown.isValid() ? shown : QDate::currentDate();
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
    // Sized before placing, so the position is worked out from the final size.
    adjustSize();
    PopupPlacement::place(this, anchor, alignRight);
    show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

} // namespace velmora::ui
