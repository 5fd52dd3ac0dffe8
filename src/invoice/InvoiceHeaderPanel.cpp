/*
 * Edits one invoice header through a set of boxes tied to field names. The constructor builds the
 * boxes and records each editable one in m_fields, which drives both showing and storing:
 * showFields copies m_header into the boxes, and user edits go straight back into m_header and set
 * m_dirty. The two unit drop-downs read their lists when opened, and a pick rewrites the header
 * and then shows it all again. The edit handlers act only while m_hasInvoice is set, so showHeader
 * has to come before edits or totals can take effect.
 */
#include "invoice/InvoiceHeaderPanel.h"

#include "core/DateText.h"
#include "core/Money.h"
#include "ui/CalendarPopup.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/NumberFormat.h"
#include "ui/WidthValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

const QString Cid = u"cid"_s;
const QString Date = u"开票日期"_s;
const QString Paid = u"是否收款"_s;
const QString Figures = u"小写金额"_s;
const QString Capitals = u"大写金额"_s;

// A drop-down that reads its list just before it opens, so units added in their own
// window meanwhile are there.
class UnitCombo final : public QComboBox {
  public:
    using QComboBox::QComboBox;
    // Runs before the base class opens the popup, so the popup is laid out with the fresh items.
    // Left empty, the combo opens with the items it has.
    std::function<void()> opening;
    void showPopup() override
    {
        if (opening)
            opening();
        QComboBox::showPopup();
    }
};

} // namespace

// Builds the panel in its state without an invoice: the closing updateEnabling makes the boxes
// read-only and disables the pickers until showHeader is called. It has to come last, since it
// walks m_fields and touches sdt, chk and both drop-downs.
InvoiceHeaderPanel::InvoiceHeaderPanel(Invoices &invoices, QWidget *parent)
    : QWidget(parent), m_invoices(invoices)
{
    setObjectName(u"fpHeader"_s);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    auto label = [&](const QString &text, QWidget *buddy, int row, int column) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column, Qt::AlignRight);
    };

    // Row 0: number, date, payee, paid, key.
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    headerBox(fphm, u"fphm"_s, u"发票号码"_s);
    headerBox(kprq, u"kprq"_s, Date);
    headerBox(skr, u"skr"_s, u"收款人"_s);
    ui::GridDelegate::setLatinInput(fphm);
    ui::GridDelegate::setLatinInput(kprq);
    kprq->setPlaceholderText(u"yyyy-mm-dd"_s);
    kprq->setMinimumWidth(kprq->fontMetrics().horizontalAdvance(u"2024-05-03"_s) + 34);
    sdt = new QToolButton(kprq);
    sdt->setObjectName(u"sdt"_s);
    sdt->setAccessibleName(u"开票日期 日历"_s);
    sdt->setArrowType(Qt::DownArrow);
    sdt->setCursor(Qt::ArrowCursor);
    sdt->setFocusPolicy(Qt::TabFocus);
    // The layout belongs to the line edit itself, so the calendar button sits inside the box, and
    // the stretch pushes it to the right edge.
    auto *dateRow = new QHBoxLayout(kprq);
    dateRow->setContentsMargins(0, 0, 1, 0);
    dateRow->addStretch(1);
    dateRow->addWidget(sdt);
    connect(sdt, &QToolButton::clicked, this, [this] {
        if (!m_hasInvoice)
            return;
        // The calendar is made at the first click and reused afterwards, so its picked signal is
        // connected just once.
        if (!m_calendar) {
            m_calendar = new ui::CalendarPopup(this);
            m_calendar->setObjectName(u"sdtCalendar"_s);
            connect(m_calendar, &ui::CalendarPopup::picked, this, [this](const QDate &date) {
                // setText does not emit textEdited, so the handler from headerBox stays silent
                // here and the header and the dirty mark have to be set by hand. The header then
                // holds a QDate, whereas typing leaves a text in the same field.
                kprq->setText(core::shortDate(date));
                m_header.insert(Date, date);
                m_dirty = true;
            });
        }
        // A date text that cannot be read, or an empty one, opens the calendar on today.
        const std::optional<QDate> shown = core::parseDateText(kprq->text());
        m_calendar->popup(sdt, shown.value_or(QDate::currentDate()), false);
    });
    chk = new QCheckBox(u"收款"_s, this);
    chk->setObjectName(u"chk"_s);
    chk->setAccessibleName(u"收款"_s);
    // clicked comes from the user only. With toggled, the setChecked in showFields could mark an
    // invoice dirty just by showing it.
    connect(chk, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_hasInvoice)
            return;
        m_header.insert(Paid, checked);
        m_dirty = true;
    });
    cid = new QLineEdit(this);
    cid->setObjectName(u"cid"_s);
    cid->setAccessibleName(u"发票序号"_s);
    cid->setReadOnly(true);
    cid->setFocusPolicy(Qt::NoFocus);
    cid->setFixedWidth(60);
    cid->setToolTip(u"发票序号"_s);
    ui::GridDelegate::setLatinInput(cid);
    auto add = [&](const QString &text, QWidget *w, int stretch) {
        auto *l = new QLabel(text, this);
        l->setBuddy(w);
        top->addWidget(l);
        top->addWidget(w, stretch);
    };
    add(u"发票号码:"_s, fphm, 2);
    add(u"开票日期:"_s, kprq, 0);
    add(u"收款人:"_s, skr, 1);
    top->addWidget(chk);
    top->addWidget(cid);
    grid->addLayout(top, 0, 0, 1, 4);

    // Buyer and seller side by side, each with its picker.
    auto party = [&](const QString &title, QComboBox *&combo, const QString &comboName, QLineEdit *&name,
                     QLineEdit *&taxId, QLineEdit *&address, QLineEdit *&bank, const QStringList &names,
                     const QStringList &fields, int column, bool buyers) {
        auto *box = new QGroupBox(title, this);
        auto *g = new QGridLayout(box);
        g->setContentsMargins(4, 2, 4, 2);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        auto *unitCombo = new UnitCombo(box);
        combo = unitCombo;
        combo->setObjectName(comboName);
        combo->setAccessibleName(title);
        combo->setPlaceholderText(u"选择"_s + title);
        combo->setMaxVisibleItems(20);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
        // The lambda copies the pointer held in `combo`, so it has to be made after the assignment
        // above. `buyers` selects both the cached list and the query behind it.
        unitCombo->opening = [this, combo, buyers] {
            fillUnits(combo, buyers ? m_buyers : m_sellers, buyers);
        };
        // headerBox makes each box a child of the panel; adding it to the group's layout below
        // moves it into the group.
        headerBox(name, names.at(0), fields.at(0));
        headerBox(taxId, names.at(1), fields.at(1));
        headerBox(address, names.at(2), fields.at(2));
        headerBox(bank, names.at(3), fields.at(3));
        ui::GridDelegate::setLatinInput(taxId);
        const QStringList labels{u"名称:"_s, u"纳税人识别号:"_s, u"地址、电话:"_s, u"开户行及账号:"_s};
        QLineEdit *boxes[] = {name, taxId, address, bank};
        g->addWidget(combo, 0, 0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            auto *l = new QLabel(labels.at(i), box);
            l->setBuddy(boxes[i]);
            g->addWidget(l, i + 1, 0, Qt::AlignRight);
            g->addWidget(boxes[i], i + 1, 1);
        }
        g->setColumnStretch(1, 1);
        grid->addWidget(box, 1, column, 1, 2);
    };
    party(u"购货单位"_s, DBLookupComboBox1, u"DBLookupComboBox1"_s, ghmc, ghsh, ghdz, ghyh,
          {u"ghmc"_s, u"ghsh"_s, u"ghdz"_s, u"ghyh"_s},
          {u"购货单位名称"_s, u"购货纳税人识别号"_s, u"购货单位地址"_s, u"购货单位银行"_s}, 0, true);
    party(u"销货单位"_s, DBLookupComboBox2, u"DBLookupComboBox2"_s, xhmc, xhsh, xhdz, xhyh,
          {u"xhmc"_s, u"xhsh"_s, u"xhdz"_s, u"xhyh"_s},
          {u"销货单位名称"_s, u"销货纳税人识别号"_s, u"销货单位地址"_s, u"销货单位银行"_s}, 2, false);
    // activated is sent for a user's choice and not for setCurrentIndex, so selecting the shown
    // invoice's unit does not copy that unit over the header.
    connect(DBLookupComboBox1, &QComboBox::activated, this, &InvoiceHeaderPanel::DBLookupComboBox1Click);
    connect(DBLookupComboBox2, &QComboBox::activated, this, &InvoiceHeaderPanel::DBLookupComboBox2Click);

    // The cipher area: four rows typed as the tax office's software gives them.
    headerBox(mm1, u"mm1"_s, u"密码1"_s);
    headerBox(mm2, u"mm2"_s, u"密码2"_s);
    headerBox(mm3, u"mm3"_s, u"密码3"_s);
    headerBox(mm4, u"mm4"_s, u"密码4"_s);
    QLineEdit *ciphers[] = {mm1, mm2, mm3, mm4};
    // Two cipher rows share one grid row: i = 0 and 1 go to row 2, i = 2 and 3 to row 3. Even ones
    // have the label in column 0 and the box in column 1, odd ones use columns 2 and 3.
    for (int i = 0; i < 4; ++i) {
        ui::GridDelegate::setLatinInput(ciphers[i]);
        QFont mono(u"monospace"_s);
        mono.setStyleHint(QFont::TypeWriter);
        ciphers[i]->setFont(mono);
        label(u"密码区%1:"_s.arg(i + 1), ciphers[i], 2 + i / 2, (i % 2) * 2);
        grid->addWidget(ciphers[i], 2 + i / 2, (i % 2) * 2 + 1);
    }

    headerBox(bz, u"bz"_s, u"备注"_s);
    label(u"备注:"_s, bz, 4, 0);
    grid->addWidget(bz, 4, 1, 1, 3);

    // The two totals boxes are made without headerBox, which keeps them out of m_fields.
    // updateEnabling would otherwise make them writable as soon as an invoice is shown.
    xxje = new QLineEdit(this);
    xxje->setObjectName(u"xxje"_s);
    xxje->setAccessibleName(Figures);
    xxje->setReadOnly(true);
    xxje->setAlignment(Qt::AlignRight);
    ui::GridDelegate::setLatinInput(xxje);
    dxje = new QLineEdit(this);
    dxje->setObjectName(u"dxje"_s);
    dxje->setAccessibleName(Capitals);
    dxje->setReadOnly(true);
    label(u"价税合计(小写):"_s, xxje, 5, 0);
    grid->addWidget(xxje, 5, 1);
    label(u"价税合计(大写):"_s, dxje, 5, 2);
    grid->addWidget(dxje, 5, 3);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The order here is the order of the Enter key. The calendar button, the paid box and the
    // drop-downs are left out, so Enter passes over them, while Tab can still reach the button.
    m_chain = {fphm, kprq, skr, ghmc, ghsh, ghdz, ghyh, xhmc, xhsh, xhdz, xhyh, mm1, mm2, mm3, mm4, bz};
    updateEnabling();
}

InvoiceHeaderPanel::~InvoiceHeaderPanel()
{
    ui::detachChildren(this);
}

// Creates one editable box and ties it to its stored field. The entry in m_fields lets showFields
// fill it and updateEnabling lock it, the event filter gives it the Enter key, and the validator
// takes its limit from Invoices::maxLength. `box` is a reference, so the panel's member is set
// before the lambda copies the pointer.
QLineEdit *InvoiceHeaderPanel::headerBox(QLineEdit *&box, const QString &name, const QString &field)
{
    box = new QLineEdit(this);
    box->setObjectName(name);
    box->setAccessibleName(field);
    m_fields.insert(box, field);
    box->installEventFilter(this);
    ui::WidthValidator::install(box, field, Invoices::maxLength(field));
    // textEdited reports typing but not setText, so filling the boxes from the header does not
    // write back or mark it dirty. The text is stored as typed, for the date too.
    connect(box, &QLineEdit::textEdited, this, [this, box](const QString &text) {
        if (!m_hasInvoice)
            return;
        m_header.insert(m_fields.value(box), text);
        m_dirty = true;
    });
    return box;
}

// Moves the focus along m_chain on Return or the keypad's Enter. From fphm at place 0 it goes to
// kprq at place 1; from bz, the last, to m_enterChainEnd. The key is consumed even when no end
// control is set, so it does not travel on to the parent widgets.
bool InvoiceHeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const qsizetype at = m_chain.indexOf(qobject_cast<QLineEdit *>(watched));
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0) {
            if (at + 1 < m_chain.size())
                m_chain.at(at + 1)->setFocus(Qt::TabFocusReason);
            else if (m_enterChainEnd)
                m_enterChainEnd->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The three members are set before showFields, because that reads m_header and m_hasInvoice to
// decide what the key and totals boxes show.
void InvoiceHeaderPanel::showHeader(const InvoiceHeader &header)
{
    m_header = header;
    m_hasInvoice = true;
    m_dirty = false;
    showFields();
    updateEnabling();
}

void InvoiceHeaderPanel::showNone()
{
    m_header = {};
    m_hasInvoice = false;
    m_dirty = false;
    showFields();
    updateEnabling();
}

qint64 InvoiceHeaderPanel::invoiceKey() const
{
    const QVariant v = m_header.value(Cid);
    return m_hasInvoice && !v.isNull() ? v.toLongLong() : 0;
}

// Text boxes become read-only instead of disabled, so their text can still be selected; the other
// controls are disabled outright.
void InvoiceHeaderPanel::updateEnabling()
{
    for (QLineEdit *box : m_fields.keys())
        box->setReadOnly(!m_hasInvoice);
    for (QWidget *w : std::initializer_list<QWidget *>{sdt, chk, DBLookupComboBox1, DBLookupComboBox2})
        w->setEnabled(m_hasInvoice);
}

// Puts the totals into the header as well, so header() hands them on with the other fields. They
// do not set m_dirty, since they come from the lines and not from an edit in this panel. Without
// an invoice just the two boxes are cleared and the header stays untouched.
void InvoiceHeaderPanel::showTotals(const InvoiceTotals &totals)
{
    if (!m_hasInvoice) {
        xxje->clear();
        dxje->clear();
        return;
    }
    m_header.insert(Figures, totals.figures);
    m_header.insert(Capitals, totals.capitals);
    xxje->setText(ui::NumberFormat::fixed(totals.figures, 2));
    dxje->setText(totals.capitals);
}

void InvoiceHeaderPanel::showFields()
{
    // A field can hold a QDate or a plain text, and only a QDate goes through shortDate, so a
    // half-typed date is shown again as it was typed. The cursor is put at the start so that a
    // long text shows its beginning.
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const QVariant v = m_header.value(it.value());
        it.key()->setText(v.typeId() == QMetaType::QDate ? core::shortDate(v.toDate()) : v.toString());
        it.key()->setCursorPosition(0);
    }
    chk->setChecked(m_header.value(Paid).toBool());
    const qint64 key = invoiceKey();
    cid->setText(key != 0 ? QString::number(key) : QString());
    const std::optional<double> figures = core::numberOf(m_header.value(Figures));
    xxje->setText(m_hasInvoice && figures ? ui::NumberFormat::fixed(*figures, 2) : QString());
    dxje->setText(m_header.value(Capitals).toString());
    // The pickers follow the invoice shown: its own buyer and seller, or none.
    showUnit(DBLookupComboBox1, m_buyers, m_header.value(u"购货单位名称"_s).toString());
    showUnit(DBLookupComboBox2, m_sellers, m_header.value(u"销货单位名称"_s).toString());
}

// Selects the first unit whose 单位名称 equals `name`, or nothing. An empty name is not searched for,
// because units without a name would match it. Before the list has first been opened both `units`
// and the combo are empty, so the result is -1 and the placeholder shows.
void InvoiceHeaderPanel::showUnit(QComboBox *combo, const QVector<QVariantMap> &units, const QString &name)
{
    int at = -1;
    if (!name.isEmpty())
        for (int i = 0; i < units.size() && i < combo->count(); ++i)
            if (units.at(i).value(u"单位名称"_s).toString() == name) {
                at = i;
                break;
            }
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(at);
}

// Reads the units again and rebuilds the drop-down. Item i of the combo must stay unit i of
// `units`, because takeUnit uses the chosen index directly; units without a 单位名称 therefore get an
// item too, under their 中文简称.
void InvoiceHeaderPanel::fillUnits(QComboBox *combo, QVector<QVariantMap> &units, bool buyers)
{
    // The result goes into a local first, so a failed read leaves the earlier list and the combo's
    // items unchanged and still matching each other.
    QVector<QVariantMap> read;
    if (!ui::Dialogs::guarded(this, [&] { read = buyers ? m_invoices.buyers() : m_invoices.sellers(); }))
        return;
    units = read;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const QVariantMap &u : units) {
        QString name = u.value(u"单位名称"_s).toString();
        if (name.isEmpty())
            name = u.value(u"中文简称"_s).toString();
        combo->addItem(name);
    }
    // Clearing the combo lost its selection, so it is found again from the name now in the header,
    // edits included.
    showUnit(combo, units, m_header.value(buyers ? u"购货单位名称"_s : u"销货单位名称"_s).toString());
}

void InvoiceHeaderPanel::DBLookupComboBox1Click(int index)
{
    takeUnit(m_buyers, index, &Invoices::withBuyer);
}

void InvoiceHeaderPanel::DBLookupComboBox2Click(int index)
{
    takeUnit(m_sellers, index, &Invoices::withSeller);
}

// `with` gets a copy of the header and returns the changed one. Typed edits are already in
// m_header, so they go into that copy, and showFields can then refill all the boxes without losing
// them.
void InvoiceHeaderPanel::takeUnit(const QVector<QVariantMap> &units, int index,
                                  InvoiceHeader (*with)(InvoiceHeader, const QVariantMap &))
{
    if (!m_hasInvoice || index < 0 || index >= units.size())
        return;
    m_header = with(m_header, units.at(index));
    m_dirty = true;
    showFields();
}

} // namespace velmora::invoice
