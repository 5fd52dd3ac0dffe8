/*
 * Drives the filter box, its calendar and list popups, the lookup button and the application look
 * with simulated mouse and key input. The widget tests build their controls inside a window on the
 * stack, which owns them, and wait until it is exposed before clicking. A pick is then followed
 * from the popup to the text of the box and to the signals counted by spies. The last test changes
 * the shared application object and does not undo it.
 */
#include "ui/FilterField.h"
#include "support/WindowHelpers.h"
#include "ui/CalendarPopup.h"
#include "ui/ListPopup.h"
#include "ui/LookupButton.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::test::typeText;
using velmora::ui::FilterField;
using velmora::ui::LookupButton;

namespace {

// Needs exactly one item with this text. A failed assertion leaves just this helper, so the
// calling test runs on. The click goes to the viewport because visualItemRect() is in its
// coordinates.
void clickItem(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

// Finds the table inside Qt's calendar, or null if there is none, so callers check it before
// sending keys.
QTableView *daysView(QCalendarWidget *calendar)
{
    return calendar->findChild<QTableView *>();
}

} // namespace

TEST(FilterField, CalendarWritesTheShortDate)
{
    QWidget window;
    auto *field = new FilterField(FilterField::Mode::Date, &window);
    field->setObjectName(u"rqedit"_s);
    field->button()->setObjectName(u"sfd"_s);
    field->setLabelText(u"日期从："_s);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Setting the calendar's day does not fill the box: no range applies yet.
    field->setCalendarDate(QDate(2024, 4, 3));
    EXPECT_EQ(field->text(), QString());
    // The spies start after setCalendarDate(), so they count the pick alone.
    QSignalSpy picked(field, &FilterField::picked);
    QSignalSpy changed(field, &FilterField::textChanged);

    QTest::mouseClick(window.findChild<QToolButton *>(u"sfd"_s), Qt::LeftButton);
    auto *popup = field->calendarPopup();
    ASSERT_TRUE(popup->isVisible());
    QCalendarWidget *calendar = popup->calendar();
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 4, 3));
    // This moves the selection; Return in the day table then confirms it, which fills the box and
    // closes the popup.
    calendar->setSelectedDate(QDate(2024, 5, 3));
    ASSERT_NE(daysView(calendar), nullptr);
    QTest::keyClick(daysView(calendar), Qt::Key_Return);

    EXPECT_EQ(field->text(), u"2024-05-03"_s);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(field->lineEdit()->accessibleName(), u"日期从"_s);
    // The label's closing colon is dropped, and the button adds its own word after a space.
    EXPECT_EQ(field->button()->accessibleName(), u"日期从 日历"_s);

    // A box that keeps the delivery date text gets its own format.
    QSignalSpy days(field, &FilterField::datePicked);
    field->setDateFormatter([](const QDate &d) { return d.toString(u"yyyy年MM月dd日"_s); });
    field->showDropDown();
    // The calendar found at the first opening is used again, so the popup has to keep the same
    // widget.
    calendar->setSelectedDate(QDate(2024, 5, 4));
    QTest::keyClick(daysView(calendar), Qt::Key_Return);
    EXPECT_EQ(field->text(), u"2024年05月04日"_s);
    ASSERT_EQ(days.count(), 1);
    EXPECT_EQ(days[0][0].toDate(), QDate(2024, 5, 4));

    // A typed date is where the calendar opens next; typing stays free.
    field->lineEdit()->clear();
    // The day has one digit here, unlike the formatter's two, and must still be understood. Hiding
    // the popup without a pick must not rewrite it as 01日.
    typeText(field->lineEdit(), u"2023年12月1日"_s);
    field->showDropDown();
    EXPECT_EQ(calendar->selectedDate(), QDate(2023, 12, 1));
    popup->hide();
    EXPECT_EQ(field->text(), u"2023年12月1日"_s);
}

TEST(FilterField, ListWritesThePickedValue)
{
    QWidget window;
    auto *field = new FilterField(FilterField::Mode::List, &window);
    field->setObjectName(u"khedit"_s);
    field->setItems({u"东方广告"_s, u"华彩印务"_s});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy picked(field, &FilterField::picked);

    // The pick replaces the typed 华 instead of being added after it.
    typeText(field->lineEdit(), u"华"_s);
    QTest::mouseClick(field->button(), Qt::LeftButton);
    ASSERT_TRUE(field->listPopup()->isVisible());
    clickItem(field->listPopup()->list(), u"华彩印务"_s);
    EXPECT_EQ(field->text(), u"华彩印务"_s);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toString(), u"华彩印务"_s);

    // A list changed later is what the next drop-down shows.
    field->setItems({u"新客户"_s});
    field->showDropDown();
    EXPECT_EQ(field->listPopup()->items(), QStringList{u"新客户"_s});
}

// A list with a source reads its values when it opens, not before; again only after it was
// marked stale; a failed read leaves it stale for the next opening.
TEST(FilterField, ListReadsItsSourceWhenItOpens)
{
    QWidget window;
    auto *field = new FilterField(FilterField::Mode::List, &window);
    int reads = 0;
    bool fail = false;
    field->setItemSource([&]() -> std::optional<QStringList> {
        // Counted before the failure check, so failed reads use up a number too.
        ++reads;
        if (fail)
            return std::nullopt;
        return QStringList{u"值"_s + QString::number(reads)};
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(reads, 0);
    QTest::mouseClick(field->button(), Qt::LeftButton);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(field->listPopup()->items(), QStringList{u"值1"_s});
    // Closed first, so that the next call is a real second opening.
    field->listPopup()->hide();
    field->showDropDown();
    EXPECT_EQ(reads, 1) << "read once until marked stale";
    field->listPopup()->hide();

    field->markStale();
    fail = true;
    // items() reads by itself while the list is stale: read 2 fails and 值1 stays, then read 3
    // succeeds and gives 值3.
    EXPECT_EQ(field->items(), QStringList{u"值1"_s}) << "a failed read keeps the last values";
    EXPECT_TRUE(field->isStale());
    fail = false;
    EXPECT_EQ(field->items(), QStringList{u"值3"_s});
    EXPECT_FALSE(field->isStale());
}

TEST(LookupButton, OpensRightAlignedAtItsWidthAndFillsItsBox)
{
    QWidget window;
    auto *box = new QLineEdit(&window);
    box->setObjectName(u"UID"_s);
    box->setGeometry(10, 10, 200, 26);
    auto *button = new LookupButton(&window);
    button->setObjectName(u"SUID"_s);
    button->setItems({u"A"_s, u"B"_s});
    button->setPopupWidth(123);
    button->attachTo(box);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.findChild<LookupButton *>(u"SUID"_s), button);
    // The button's position is relative to the box: at width 200 the last pixel is 199, so a right
    // edge of 198 leaves one pixel free.
    EXPECT_EQ(button->geometry().right(), box->width() - 2); // inside the box's right end

    QSignalSpy picked(button, &LookupButton::picked);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *popup = button->listPopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), 123);
    // QRect::right() is the last pixel inside, hence width() - 1, mapped to the screen to match
    // the popup's geometry.
    EXPECT_EQ(popup->geometry().right(), button->mapToGlobal(QPoint(button->width() - 1, 0)).x());
    clickItem(popup->list(), u"B"_s);
    EXPECT_EQ(box->text(), u"B"_s);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toString(), u"B"_s);
}

TEST(Theme, ChineseStandardButtonsAndACjkFont)
{
    // Comes before the button box, whose standard buttons take their texts when they are created.
    ASSERT_TRUE(velmora::ui::installChineseTranslations(*qApp));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
    // The text may carry a shortcut mark or suffix, so the mark is removed and the first character
    // compared.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&').left(1), u"是"_s);

    velmora::ui::applyApplicationLook(*qApp);
    EXPECT_EQ(QApplication::font().pixelSize(), 15);
    EXPECT_TRUE(QFontMetrics(QApplication::font()).inFont(QChar(u'送')));
}
