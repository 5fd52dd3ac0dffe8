/*
 * Shows one customer's header beside the number and date of the note, and stores edits to the
 * customer's fields when a box is left or a drop-down value is picked. showCustomer fills the
 * boxes and clears m_headerDirty, typing or a pick sets it, and storeHeader writes the row only
 * while it is set and a customer is shown. The note number and date never mark the header as
 * edited; they leave the panel through values() and noteNumber(). m_goodPrepaid keeps the last
 * prepaid text that could be parsed, to put back when a new one is refused.
 */
#include "delivery/DeliveryHeaderPanel.h"

#include "core/DateText.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "delivery/DeliveryList.h"
#include "delivery/FocusLeaving.h"
#include "ui/CalendarPopup.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/LookupButton.h"
#include "ui/WidthValidator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

DeliveryHeaderPanel::DeliveryHeaderPanel(DeliveryList &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(u"hpan"_s);
    setAccessibleName(u"送货单表头"_s);
    build();
}

DeliveryHeaderPanel::~DeliveryHeaderPanel()
{
    // Done in the destructor body, while the lists and pointers that eventFilter reads still
    // exist; QWidget's own destructor runs after they are gone.
    ui::detachChildren(this);
}

QLineEdit *DeliveryHeaderPanel::makeBox(const QString &name, const QString &label)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    QString accessible = label;
    // Leaves the bare words for screen readers: "备  注：" becomes "备注".
    accessible.remove(u'：').remove(u' ');
    box->setAccessibleName(accessible);
    box->installEventFilter(this);
    // Qt sends textEdited for typing but not for setText, so filling the boxes from a row does not
    // mark them as edited. The list is looked up at each edit because it is still empty when the
    // boxes are made.
    connect(box, &QLineEdit::textEdited, this, [this, box] {
        if (m_customerBoxes.contains(box) || box == ycje)
            m_headerDirty = true;
    });
    return box;
}

ui::LookupButton *DeliveryHeaderPanel::makeLookup(const QString &name, const QString &label, QLineEdit *box,
                                                  int width)
{
    // The label names the note field the values come from.
    auto *button = new ui::LookupButton(box);
    button->setObjectName(name);
    QString accessible = label;
    accessible.remove(u'：');
    button->setAccessibleName(accessible + u" 列表"_s);
    button->setPopupWidth(width);
    button->attachTo(box);
    // Read when first opened: a distinct scan of ten years of notes is too slow to run
    // for every drop-down at start-up, and what is shown is the same.
    connect(button, &QToolButton::pressed, this, [this, button, label] {
        if (m_usedValuesRead.contains(button))
            return;
        ui::Dialogs::guarded(this, [&] {
            button->setItems(m_list.usedValues(label));
            // Noted only after the read succeeded, so a failed one is tried again at the next
            // press.
            m_usedValuesRead.insert(button);
        });
    });
    // A pick writes the box; the row is stored as if the box had been left.
    connect(button, &ui::LookupButton::picked, this, [this] {
        // Set here because textEdited reports the user's typing, not text written by code; without
        // the flag storeHeader would return at once.
        m_headerDirty = true;
        storeHeader();
    });
    return button;
}

// The boxes are made first because the drop-downs, the width checks, the two box lists and the
// layout all take their pointers.
void DeliveryHeaderPanel::build()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    // Created in this order, which is also the order Tab follows.
    shdno = makeBox(u"shdno"_s, u"送货单号："_s);
    khno = makeBox(u"khno"_s, u"客户编号："_s);
    kpdate = makeBox(u"kpdate"_s, u"送货日期："_s);
    fhedit = makeBox(u"fhedit"_s, u"发货方式："_s);
    custname = makeBox(u"custname"_s, u"客户名称："_s);
    shcp = makeBox(u"shcp"_s, u"送货车牌："_s);
    skfs = makeBox(u"skfs"_s, u"收款方式："_s);
    shdz = makeBox(u"shdz"_s, u"客户地址："_s);
    kdr = makeBox(u"kdr"_s, u"开单人员："_s);
    ywy = makeBox(u"ywy"_s, u"业务员："_s);
    lxdh = makeBox(u"lxdh"_s, u"联系电话："_s);
    ycje = makeBox(u"ycje"_s, u"预存金额："_s);
    bz = makeBox(u"bz"_s, u"备  注："_s);

    cpno = makeLookup(u"cpno"_s, u"送货车牌"_s, shcp, 120);
    skdr = makeLookup(u"skdr"_s, u"开单人员"_s, kdr, 120);
    sfh = makeLookup(u"sfh"_s, u"发货方式"_s, fhedit, 94);
    ssk = makeLookup(u"ssk"_s, u"收款方式"_s, skfs, 94);
    sywy = makeLookup(u"sywy"_s, u"业务员"_s, ywy, 94);

    // The date picker shows only its calendar button beside the date text.
    auto *dateBox = new QWidget(this);
    auto *dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(1);
    kp = new QToolButton(dateBox);
    kp->setObjectName(u"kp"_s);
    kp->setAccessibleName(u"送货日期 日历"_s);
    kp->setArrowType(Qt::DownArrow);
    kp->setFixedWidth(23);
    // A mouse click does not take the focus, so opening the calendar with it does not count as
    // leaving a box.
    kp->setFocusPolicy(Qt::TabFocus);
    // Wide enough for a whole date on the smallest screen, where the columns give way.
    kpdate->setMinimumWidth(kpdate->fontMetrics().horizontalAdvance(u"0000年00月00日"_s) + 14);
    // The layout makes dateBox the parent of kpdate; its event filter and connections stay in
    // place.
    dateRow->addWidget(kpdate, 1);
    dateRow->addWidget(kp);
    connect(kp, &QToolButton::clicked, this, [this] {
        // Made at the first click and reused, so picked is connected once and one pick sets the
        // date once.
        if (!m_calendar) {
            m_calendar = new ui::CalendarPopup(this);
            m_calendar->setObjectName(u"kpCalendar"_s);
            connect(m_calendar, &ui::CalendarPopup::picked, this, &DeliveryHeaderPanel::kpChange);
        }
        // Opens at the date last picked here, not at one typed into the box; before the first pick
        // it opens at today.
        m_calendar->popup(kp, m_pickerDate.isValid() ? m_pickerDate : QDate::currentDate(), true);
    });

    // The number and the prepaid balance are typed in figures; the rest is Chinese text.
    ui::GridDelegate::setLatinInput(shdno);
    ui::GridDelegate::setLatinInput(ycje);
    ycje->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    // Boxes refuse, with a word, more than their column holds.
    const std::pair<QLineEdit *, QString> widths[] = {
        {khno, u"客户编号"_s}, {custname, u"客户名称"_s}, {shdz, u"送货地址"_s},   {lxdh, u"联系电话"_s},
        {shcp, u"送货车牌"_s}, {kdr, u"开单人员"_s},      {fhedit, u"发货方式"_s}, {skfs, u"收款方式"_s},
        {ywy, u"业务员"_s},    {bz, u"备注"_s},           {shdno, u"送货单号"_s},  {kpdate, u"日期"_s},
    };
    for (const auto &[box, field] : widths) {
        // The limits of the note number and date come from shd, those of the customer's fields
        // from cust. The prepaid box is absent because it is checked as a number instead.
        const bool note = box == shdno || box == kpdate;
        ui::WidthValidator::install(box, field, DeliveryList::maxLength(note ? u"shd"_s : u"cust"_s, field));
    }

    // Leaving one of these boxes stores the row. The prepaid box is kept out because its amount
    // must be checked first.
    m_customerBoxes = {khno, custname, shdz, lxdh, shcp, kdr, fhedit, skfs, ywy, bz};
    // The order in which Enter walks the boxes, which differs from the Tab order. The prepaid box
    // is not in it, so Enter there gets no special handling.
    m_enterChain = {shdno, khno, custname, shdz, lxdh, kpdate, shcp, kdr, fhedit, skfs, ywy, bz};

    // Five rows: left (two pairs in the first row), middle, right; the remark across two thirds.
    auto place = [&](QWidget *box, const QString &label, int row, int column, int span = 1) {
        auto *l = new QLabel(label, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(box);
        // The label takes the given column and the box starts in the next: column 0 with span 3
        // puts the box in columns 1 to 3.
        grid->addWidget(l, row, column);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    place(shdno, u"送货单号："_s, 0, 0);
    place(khno, u"客户编号："_s, 0, 2);
    place(dateBox, u"送货日期："_s, 0, 4);
    place(fhedit, u"发货方式："_s, 0, 6);
    place(custname, u"客户名称："_s, 1, 0, 3);
    place(shcp, u"送货车牌："_s, 1, 4);
    place(skfs, u"收款方式："_s, 1, 6);
    place(shdz, u"客户地址："_s, 2, 0, 3);
    place(kdr, u"开单人员："_s, 2, 4);
    place(ywy, u"业务员："_s, 2, 6);
    place(lxdh, u"联系电话："_s, 3, 0, 3);
    place(ycje, u"预存金额："_s, 3, 4);
    place(bz, u"备  注："_s, 4, 0, 5);
    // Boxes start in the odd columns, so these take the spare width and the label columns keep
    // their size.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 3);
    grid->setColumnStretch(7, 3);
}

// ---- values ----------------------------------------------------------------------------------------

void DeliveryHeaderPanel::showCustomer(qint64 psid, const CustomerRow &row)
{
    // A row that is not valid leaves the key at 0, and storeHeader then writes nothing.
    m_psid = row.isValid() ? psid : 0;
    khno->setText(row.code);
    custname->setText(row.name);
    shdz->setText(row.address);
    lxdh->setText(row.phone);
    shcp->setText(row.plate);
    kdr->setText(row.writer);
    fhedit->setText(row.shipping);
    skfs->setText(row.payment);
    ywy->setText(row.salesperson);
    bz->setText(row.remark);
    // A customer without an amount gets an empty box, which keeps it apart from an amount of zero.
    ycje->setText(row.prepaid ? core::shortestDecimal(*row.prepaid) : QString());
    m_goodPrepaid = ycje->text();
    // Edits not yet stored are dropped here, so storeHeader has to run before another customer is
    // shown.
    m_headerDirty = false;
}

void DeliveryHeaderPanel::setNoteNumber(const QString &number)
{
    shdno->setText(number);
}

void DeliveryHeaderPanel::offerNoteNumber(const QString &number)
{
    setNoteNumber(number);
    shdno->setFocus(Qt::OtherFocusReason);
    // With the whole number selected, typing replaces the offered one.
    shdno->selectAll();
}

QString DeliveryHeaderPanel::noteNumber() const
{
    return shdno->text();
}

void DeliveryHeaderPanel::kpChange(const QDate &date)
{
    m_pickerDate = date;
    kpdate->setText(core::deliveryDateText(date));
}

// Takes the texts as they stand, stored or not. The prepaid amount stays unparsed, so unlike
// headerRow this does not refuse a bad one.
DeliveryListHeader DeliveryHeaderPanel::values() const
{
    DeliveryListHeader h;
    h.noteNumber = shdno->text();
    h.dateText = kpdate->text();
    h.code = khno->text();
    h.name = custname->text();
    h.address = shdz->text();
    h.phone = lxdh->text();
    h.plate = shcp->text();
    h.writer = kdr->text();
    h.shipping = fhedit->text();
    h.payment = skfs->text();
    h.salesperson = ywy->text();
    h.remark = bz->text();
    h.prepaidText = ycje->text();
    return h;
}

// ---- storing ---------------------------------------------------------------------------------------

CustomerRow DeliveryHeaderPanel::headerRow() const
{
    CustomerRow row;
    // The row is written under the key of the customer last shown, whatever the name box says now.
    row.psid = m_psid;
    row.code = khno->text();
    row.name = custname->text();
    row.address = shdz->text();
    row.phone = lxdh->text();
    row.plate = shcp->text();
    row.writer = kdr->text();
    row.shipping = fhedit->text();
    row.payment = skfs->text();
    row.salesperson = ywy->text();
    row.remark = bz->text();
    row.prepaid = DeliveryList::parsePrepaid(ycje->text()); // refuses a box that is not a number
    return row;
}

bool DeliveryHeaderPanel::checkPrepaid()
{
    try {
        DeliveryList::parsePrepaid(ycje->text());
        // Remembers the text as typed, not a reformatted number, so putting it back restores what
        // the user saw.
        m_goodPrepaid = ycje->text();
        return true;
    } catch (const core::UserError &e) {
        // The last good value comes back, so the other boxes' edits can still be stored.
        ycje->setText(m_goodPrepaid);
        // The text is restored before the message opens, so whatever runs meanwhile reads the
        // earlier amount. The header stays marked as edited, since setText does not touch the
        // flag.
        ui::Dialogs::instance().show(this, e);
        return false;
    }
}

bool DeliveryHeaderPanel::storeHeader()
{
    // Nothing to store counts as success, so callers can go on. A call made while a store is under
    // way, for instance when an error box moves the focus, also returns here instead of writing
    // twice.
    if (m_psid <= 0 || !m_headerDirty || m_storingHeader)
        return true;
    // The result is not needed: a refused amount has been replaced by the last good one, and the
    // other fields are stored with that.
    checkPrepaid();
    m_storingHeader = true;
    const bool stored = ui::Dialogs::guarded(this, [&] {
        m_list.storeHeader(headerRow());
        // Reached only if the write did not throw; after a failure the flag stays set and the next
        // store tries again.
        m_headerDirty = false;
    });
    m_storingHeader = false;
    return stored;
}

bool DeliveryHeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const qsizetype at = m_enterChain.indexOf(box);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0) {
            // Enter in lxdh goes to kpdate; in bz, the last box, it goes to m_enterChainEnd, which
            // may be null.
            QLineEdit *next = at + 1 < m_enterChain.size() ? m_enterChain.at(at + 1) : m_enterChainEnd;
            if (next) {
                // Moving the focus sends FocusOut to the box being left, so its edits are stored
                // through the branch below.
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            }
            // Enter is used up even when there is nowhere to go, so the line edit does not see it.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && leavesForAnotherControl(event)) {
        if (m_customerBoxes.contains(box)) {
            storeHeader();
        } else if (box == ycje) {
            // A refused amount ends the attempt here; other edits stay marked and are written by
            // the next store.
            if (checkPrepaid())
                storeHeader();
        }
    }
    // FocusOut is only observed: the base class returns false and the box still handles the event
    // itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::delivery
