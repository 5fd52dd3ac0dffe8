/*
 * Joins a text box to a drop-down that is built on first use and kept as a child. Both kinds of
 * pick end in take(), which writes the box, returns the focus to it and then emits picked. List
 * values may come from a source that is read only when they are stale and wanted, so opening the
 * list goes through items() first.
 */
#include "ui/FilterField.h"

#include "core/DateText.h"
#include "ui/CalendarPopup.h"
#include "ui/ListPopup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

FilterField::FilterField(Mode mode, QWidget *parent)
    : QWidget(parent), m_mode(mode), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)),
      m_calendarDate(QDate::currentDate())
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setObjectName(u"edit"_s);
    m_button->setObjectName(u"dropDown"_s);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFixedWidth(18);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    setLabelText(QString());

    connect(m_edit, &QLineEdit::textChanged, this, &FilterField::textChanged);
    connect(m_button, &QToolButton::clicked, this, &FilterField::showDropDown);
}

QString FilterField::text() const
{
    return m_edit->text();
}

void FilterField::setText(const QString &text)
{
    m_edit->setText(text);
}

void FilterField::setItems(const QStringList &items)
{
    // Leaves m_stale as it is: with a source set and the values stale, the next items() call
    // replaces this list.
    m_items = items;
    if (m_list)
        m_list->setItems(items);
}

QStringList FilterField::items()
{
    // The flag is cleared only once the source has delivered, so after a failure the old values
    // stay on offer and the next call tries again. An empty list counts as delivered.
    if (m_stale && m_source) {
        if (const std::optional<QStringList> fresh = m_source()) {
            m_stale = false;
            setItems(*fresh);
        }
    }
    return m_items;
}

void FilterField::setItemSource(ItemSource source)
{
    m_source = std::move(source);
    m_stale = true;
}

void FilterField::setLabelText(const QString &label)
{
    // Colons of either width are dropped: "日期：" in Date mode names the box "日期" and the button "日期
    // 日历".
    QString name = label;
    name.remove(u'：').remove(u':');
    name = name.simplified();
    m_edit->setAccessibleName(name);
    const QString kind = m_mode == Mode::Date ? u"日历"_s : u"列表"_s;
    m_button->setAccessibleName(name.isEmpty() ? kind : name + u' ' + kind);
}

void FilterField::setDateFormatter(std::function<QString(const QDate &)> formatter)
{
    m_dateText = std::move(formatter);
}

ListPopup *FilterField::listPopup()
{
    if (!m_list) {
        m_list = new ListPopup(this);
        m_list->setItems(m_items);
        connect(m_list, &ListPopup::picked, this, &FilterField::take);
    }
    return m_list;
}

CalendarPopup *FilterField::calendarPopup()
{
    if (!m_calendar) {
        m_calendar = new CalendarPopup(this);
        connect(m_calendar, &CalendarPopup::picked, this, [this](const QDate &date) {
            // Stored before any signal goes out, so slots already see the new day; datePicked
            // follows textChanged and picked.
            m_calendarDate = date;
            take(m_dateText ? m_dateText(date) : core::shortDate(date));
            Q_EMIT datePicked(date);
        });
    }
    return m_calendar;
}

void FilterField::showDropDown()
{
    if (m_mode == Mode::Date) {
        // Open on the day the box already names, so a range is adjusted, not retyped.
        const std::optional<QDate> typed = core::parseDateText(m_edit->text());
        // Text that does not parse as a date falls back to the last day picked or set, at first
        // the day of construction.
        calendarPopup()->popup(this, typed.value_or(m_calendarDate), false);
    } else {
        items(); // read now if they are stale
        ListPopup *popup = listPopup();
        // Only an item equal to the whole text is preselected; with "ab" typed, "abc" is not.
        const QList<QListWidgetItem *> same = popup->list()->findItems(m_edit->text(), Qt::MatchExactly);
        popup->popup(this, 0, false);
        if (!same.isEmpty())
            popup->list()->setCurrentItem(same.first());
    }
}

void FilterField::take(const QString &value)
{
    // Picking the value already shown emits no textChanged, but picked still follows.
    m_edit->setText(value);
    m_edit->setFocus(Qt::PopupFocusReason);
    Q_EMIT picked(value);
}

} // namespace velmora::ui
