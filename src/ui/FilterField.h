#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace velmora::ui {

class CalendarPopup;
class ListPopup;

// A free-text filter box with a narrow drop-down button beside it. The drop-down
// only fills the box: Date mode opens a calendar and writes the picked day as
// yyyy-MM-dd; List mode opens a list of values and writes the picked value.
// Typing stays free; an empty box means "no condition" to the caller.
class FilterField : public QWidget {
    Q_OBJECT
  public:
    enum class Mode { Date, List };

    explicit FilterField(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    QString text() const;
    void setText(const QString &text);

    // List mode: the values offered.
    void setItems(const QStringList &items);
    // The values as offered now: read from the source first when they are stale.
    QStringList items();
    // List mode: where the values come from when they are wanted (the list opened, items()
    // asked), instead of when the window is built: reading them may scan a large table. A
    // source that fails returns nothing and the values stay stale for the next opening.
    using ItemSource = std::function<std::optional<QStringList>()>;
    void setItemSource(ItemSource source);
    // The values read last are out of date (rows were saved): read again at the next opening.
    void markStale() { m_stale = true; }
    bool isStale() const { return m_stale; }
    // Date mode: the day the calendar opens on while the box holds no date;
    // the box itself is not touched.
    void setCalendarDate(const QDate &date) { m_calendarDate = date; }
    QDate calendarDate() const { return m_calendarDate; }
    // Date mode: how a picked day is written into the box (default yyyy-MM-dd).
    void setDateFormatter(std::function<QString(const QDate &)> formatter);

    // Accessible names: the box takes the label's text, the button "<label> 日历/列表".
    void setLabelText(const QString &label);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    // The drop-downs, created on first use (for tests and for windows that style them).
    ListPopup *listPopup();
    CalendarPopup *calendarPopup();

    void showDropDown();

  Q_SIGNALS:
    void textChanged(const QString &text);
    // After a pick has written the box.
    void picked(const QString &value);
    // Date mode, with picked: the day chosen.
    void datePicked(const QDate &date);

  private:
    void take(const QString &value);

    Mode m_mode;
    QLineEdit *m_edit;
    QToolButton *m_button;
    ListPopup *m_list = nullptr;
    CalendarPopup *m_calendar = nullptr;
    QStringList m_items;
    ItemSource m_source;
    bool m_stale = false;
    QDate m_calendarDate;
    std::function<QString(const QDate &)> m_dateText;
};

} // namespace velmora::ui
