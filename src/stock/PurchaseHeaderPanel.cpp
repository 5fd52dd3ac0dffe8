/*
 * Builds the header area of a purchase document from labelled line edits and carries values
 * between them and a PurchaseHeader. showHeader fills the boxes, edited reads them back over a
 * copy of a given header, and showStored refreshes just the two values that storing may have
 * settled differently. The flag m_dirty ties these together: typing, a picked name and a picked
 * day raise it, and the two show methods clear it. Nothing is written to the database here;
 * storeWanted asks whoever is connected to do that.
 */
#include "stock/PurchaseHeaderPanel.h"

#include "core/DateText.h"
#include "core/UserError.h"
#include "ui/BuddyLabel.h"
#include "ui/CalendarPopup.h"
#include "ui/DetachChildren.h"
#include "ui/GridDelegate.h"
#include "ui/LookupButton.h"
#include "ui/WidthValidator.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

PurchaseHeaderPanel::PurchaseHeaderPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"tpan"_s);
    setAccessibleName(u"进货单表头"_s);
    // Has to be installed before the first makeBox call, which gets it back through layout() and
    // casts it without a check.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    jcdno = makeBox(u"jcdno"_s, u"进货编号："_s, u"单据编号"_s, 0, 0);
    ckedit = makeBox(u"ckedit"_s, u"仓库："_s, u"仓库名称"_s, 0, 2);
    gysedit = makeBox(u"gysedit"_s, u"供应商："_s, u"供应商"_s, 0, 4);
    dtedit = makeBox(u"dtedit"_s, u"日期："_s, QString(), 1, 0);
    czedit = makeBox(u"czedit"_s, u"操作员："_s, u"工号"_s, 1, 2);
    ui::GridDelegate::setLatinInput(jcdno);
    ui::GridDelegate::setLatinInput(dtedit);
    // The event filter is used because the reason for the focus change is needed, which no
    // QLineEdit signal carries.
    jcdno->installEventFilter(this);
    // Each label sits in the column given to makeBox and its box one to the right, so the stretch
    // goes to columns 1, 3 and 5.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 3);

    sck = makeLookup(u"sck"_s, u"仓库"_s, ckedit);
    sgys = makeLookup(u"sgys"_s, u"供应商"_s, gysedit);

    sdt = new QToolButton(dtedit);
    sdt->setObjectName(u"sdt"_s);
    sdt->setAccessibleName(u"日期 日历"_s);
    sdt->setArrowType(Qt::DownArrow);
    // Without a cursor of its own the button would show the text cursor inherited from the line
    // edit around it.
    sdt->setCursor(Qt::ArrowCursor);
    sdt->setFocusPolicy(Qt::TabFocus);
    // The layout belongs to the line edit itself, so the button sits inside the box and the
    // stretch keeps it at the right end.
    auto *dateRow = new QHBoxLayout(dtedit);
    dateRow->setContentsMargins(0, 0, 1, 0);
    dateRow->addStretch(1);
    dateRow->addWidget(sdt);
    connect(sdt, &QToolButton::clicked, this, &PurchaseHeaderPanel::popupCalendar);
}

PurchaseHeaderPanel::~PurchaseHeaderPanel()
{
    ui::detachChildren(this);
}

QLineEdit *PurchaseHeaderPanel::makeBox(const QString &name, const QString &label, const QString &field,
                                        int row, int column)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    QString accessible = label;
    accessible.remove(u'：');
    edit->setAccessibleName(accessible);
    ui::WidthValidator::install(edit, field, Purchases::maxLength(field));
    // textEdited follows the user's typing but not setText, so filling the boxes from code does
    // not mark the header as changed.
    connect(edit, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->addWidget(ui::buddyLabel(label, edit, this), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

ui::LookupButton *PurchaseHeaderPanel::makeLookup(const QString &name, const QString &label, QLineEdit *box)
{
    auto *button = new ui::LookupButton(box);
    button->setObjectName(name);
    button->setAccessibleName(label + u" 列表"_s);
    button->attachTo(box);
    // The flag is raised before the signal, so a directly connected slot that asks isDirty already
    // gets true.
    connect(button, &ui::LookupButton::picked, this, [this] {
        m_dirty = true;
        Q_EMIT storeWanted();
    });
    return button;
}

void PurchaseHeaderPanel::popupCalendar()
{
    // Created at the first click and kept, so sdtChange is connected once however often the
    // calendar opens.
    if (!m_calendar) {
        m_calendar = new ui::CalendarPopup(this);
        m_calendar->setObjectName(u"sdtCalendar"_s);
        connect(m_calendar, &ui::CalendarPopup::picked, this, &PurchaseHeaderPanel::sdtChange);
    }
    // Text that cannot be read as a date opens the calendar on today instead of raising an error;
    // edited is stricter.
    const std::optional<QDate> shown = core::parseDateText(dtedit->text());
    m_calendar->popup(sdt, shown.value_or(QDate::currentDate()), false);
}

void PurchaseHeaderPanel::showHeader(const PurchaseHeader &header)
{
    jcdno->setText(header.number);
    ckedit->setText(header.warehouse);
    gysedit->setText(header.supplier);
    dtedit->setText(core::shortDate(header.date));
    czedit->setText(header.operatorName);
    m_dirty = false;
}

// The warehouse, supplier and operator boxes are left as they stand.
void PurchaseHeaderPanel::showStored(const PurchaseHeader &header)
{
    jcdno->setText(header.number);
    dtedit->setText(core::shortDate(header.date));
    m_dirty = false;
}

// Starting from a copy lets rid and state, which have no box here, pass through unchanged.
PurchaseHeader PurchaseHeaderPanel::edited(const PurchaseHeader &header) const
{
    PurchaseHeader h = header;
    h.number = jcdno->text().trimmed();
    h.warehouse = ckedit->text();
    h.supplier = gysedit->text();
    h.operatorName = czedit->text();
    // A blank box means no date and yields a null QDate; only text that is present but unreadable
    // is refused.
    if (dtedit->text().trimmed().isEmpty()) {
        h.date = QDate();
    } else {
        const std::optional<QDate> date = core::parseDateText(dtedit->text());
        if (!date)
            throw core::UserError(u"日期格式不正确: "_s + dtedit->text());
        h.date = *date;
    }
    return h;
}

void PurchaseHeaderPanel::setPickLists(const QStringList &warehouses, const QStringList &suppliers)
{
    sck->setItems(warehouses);
    sgys->setItems(suppliers);
}

// setText emits no textEdited, so the flag is raised by hand. Unlike a picked name, a picked day
// does not ask for storing and stays pending.
void PurchaseHeaderPanel::sdtChange(const QDate &date)
{
    dtedit->setText(core::shortDate(date));
    m_dirty = true;
}

bool PurchaseHeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the number for another control stores the header; the window losing the focus
    // to another window or a popup does not.
    if (watched == jcdno && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<const QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Q_EMIT storeWanted();
    }
    // The event is passed on, so the box still does its own handling of the focus loss.
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::stock
