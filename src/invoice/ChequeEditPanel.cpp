/*
 * Lays edits, a currency box and a date button over a drawn cheque and moves values between them
 * and a record map. The constructor creates the widgets, places them by name, then fills two
 * tables: m_bound pairs fields with edits for showRecord and collect, and m_chain gives the order
 * for Enter and Tab. Typing is told apart from program changes by textEdited on the edits and by
 * m_showing for the currency box. The panel keeps no record: its owner hears the signals and calls
 * showDate or currencyStep in return.
 */
#include "invoice/ChequeEditPanel.h"

#include "core/Capitals.h"
#include "core/ChequeDate.h"
#include "core/Money.h"
#include "invoice/ChequeAmountEdit.h"
#include "invoice/ChequeFace.h"
#include "invoice/Cheques.h"
#include "ui/CalendarPopup.h"
#include "ui/DetachChildren.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

// The face of 180 × 80 mm comes to 900 × 400 pixels at this scale.
constexpr double PixelsPerMm = 5.0;

} // namespace

ChequeEditPanel::ChequeEditPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"chequePanel"_s);
    m_face = new ChequeFace(PixelsPerMm, this);
    // The edits get fixed places on the face, so the panel takes its size and cannot be resized.
    setFixedSize(m_face->size());
    QFont small = font();
    small.setPixelSize(13);
    m_face->setFont(small);

    yxmc = makeEdit(u"yxmc"_s, u"银行名称"_s);
    QFont big = small;
    big.setPixelSize(20);
    big.setBold(true);
    yxmc->setFont(big);
    yxmc->setAlignment(Qt::AlignCenter);
    yyd = makeEdit(u"yyd"_s, u"出票日期年(大写)"_s);
    mmd = makeEdit(u"mmd"_s, u"出票日期月(大写)"_s);
    ddd = makeEdit(u"ddd"_s, u"出票日期日(大写)"_s);
    zpdate = new QToolButton(m_face);
    zpdate->setObjectName(u"zpdate"_s);
    zpdate->setAccessibleName(u"选择出票日期"_s);
    zpdate->setArrowType(Qt::DownArrow);
    // A mouse click leaves the keyboard focus where it is; only Tab reaches the button.
    zpdate->setFocusPolicy(Qt::TabFocus);
    fkh = makeEdit(u"fkh"_s, u"付款行名称"_s);
    cprzh = makeEdit(u"cprzh"_s, u"出票人账号"_s, true);
    skredit = makeEdit(u"skredit"_s, u"收款人"_s);
    sbb = new QComboBox(m_face);
    sbb->setObjectName(u"sbb"_s);
    sbb->setAccessibleName(u"币别"_s);
    sbb->setEditable(true);
    sbb->addItems(Cheques::currencies());
    // Adding items to an empty combo box selects the first one; this clears it, so a new panel
    // names no currency.
    sbb->setCurrentIndex(-1);
    jedxedit = makeEdit(u"jedxedit"_s, u"金额大写"_s);
    // Filled by showRecord and currencyStep, not by the user, so it takes no focus either.
    jedxedit->setReadOnly(true);
    jedxedit->setFocusPolicy(Qt::NoFocus);
    zpje = makeAmountEdit(u"zpje"_s, u"金额"_s);
    ytedit = makeEdit(u"ytedit"_s, u"用途"_s);
    mm = makeEdit(u"mm"_s, u"密码"_s, true);

    cgyx = makeEdit(u"cgyx"_s, u"存根银行"_s);
    cgyx->setAlignment(Qt::AlignCenter);
    fjxx1 = makeEdit(u"fjxx1"_s, u"附加信息1"_s);
    fjxx2 = makeEdit(u"fjxx2"_s, u"附加信息2"_s);
    fjxx3 = makeEdit(u"fjxx3"_s, u"附加信息3"_s);
    yyx = makeEdit(u"yyx"_s, u"出票日期年"_s, true);
    mmx = makeEdit(u"mmx"_s, u"出票日期月"_s, true);
    ddx = makeEdit(u"ddx"_s, u"出票日期日"_s, true);
    cskr = makeEdit(u"cskr"_s, u"存根收款人"_s);
    cje = makeAmountEdit(u"cje"_s, u"存根金额"_s);
    cje->setCells(false);
    cyt = makeEdit(u"cyt"_s, u"存根用途"_s);
    zg = makeEdit(u"zg"_s, u"单位主管"_s);
    hj = makeEdit(u"hj"_s, u"会计"_s);

    // The names are those ChequeFace knows. They equal the member names except for skr, jedx and
    // jexx, which place skredit, jedxedit and zpje.
    const QVector<QPair<QString, QWidget *>> places{
        {u"yxmc"_s, yxmc},     {u"yyd"_s, yyd},       {u"mmd"_s, mmd},     {u"ddd"_s, ddd},
        {u"zpdate"_s, zpdate}, {u"fkh"_s, fkh},       {u"cprzh"_s, cprzh}, {u"skr"_s, skredit},
        {u"sbb"_s, sbb},       {u"jedx"_s, jedxedit}, {u"jexx"_s, zpje},   {u"yt"_s, ytedit},
        {u"mm"_s, mm},         {u"cgyx"_s, cgyx},     {u"fjxx1"_s, fjxx1}, {u"fjxx2"_s, fjxx2},
        {u"fjxx3"_s, fjxx3},   {u"yyx"_s, yyx},       {u"mmx"_s, mmx},     {u"ddx"_s, ddx},
        {u"cskr"_s, cskr},     {u"cje"_s, cje},       {u"cyt"_s, cyt},     {u"zg"_s, zg},
        {u"hj"_s, hj}};
    for (const auto &[name, w] : places)
        m_face->lay(w, name);

    // Where a field appears twice, the cheque's edit must stand before the stub's, because collect
    // takes the first. The currency is handled apart, as its widget is not a QLineEdit; mm is not
    // listed, so showRecord leaves it alone and collect does not return it.
    m_bound = {
        {u"银行名称"_s, yxmc},     {u"日期年大"_s, yyd},     {u"日期月大"_s, mmd},    {u"日期日大"_s, ddd},
        {u"付款行名称"_s, fkh},    {u"出票人帐号"_s, cprzh}, {u"收款人"_s, skredit},  {u"收款人"_s, cskr},
        {u"金额大写"_s, jedxedit}, {u"金额小写"_s, zpje},    {u"金额小写"_s, cje},    {u"用途"_s, ytedit},
        {u"用途"_s, cyt},          {u"存根银行"_s, cgyx},    {u"附加信息1"_s, fjxx1}, {u"附加信息2"_s, fjxx2},
        {u"附加信息3"_s, fjxx3},   {u"日期年小"_s, yyx},     {u"日期月小"_s, mmx},    {u"日期日小"_s, ddx},
        {u"单位主管"_s, zg},       {u"会计"_s, hj}};
    for (const auto &[field, w] : m_bound) {
        // maxLength gives 0 for the amount, which is limited by its value and not by its length.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && Cheques::maxLength(field) > 0)
            e->setMaxLength(Cheques::maxLength(field));
    }
    sbb->lineEdit()->setMaxLength(Cheques::maxLength(Cheques::Currency));

    // Typing into a bound edit puts the record into edit mode; the edits of a shared field follow.
    for (const auto &[field, w] : m_bound) {
        auto *e = qobject_cast<QLineEdit *>(w);
        if (!e || e->isReadOnly())
            continue;
        // textEdited is raised by user input but not by setText, so showRecord, showDate and the
        // mirrored edits do not report an edit.
        connect(e, &QLineEdit::textEdited, this, &ChequeEditPanel::edited);
    }
    mirror(skredit, cskr);
    mirror(cskr, skredit);
    mirror(ytedit, cyt);
    mirror(cyt, ytedit);
    mirror(zpje, cje);
    mirror(cje, zpje);
    // Unlike textEdited, this signal also comes when the program changes the text, hence the test
    // of m_showing.
    connect(sbb, &QComboBox::currentTextChanged, this, [this] {
        if (!m_showing)
            Q_EMIT currencyChanged();
    });
    for (ChequeAmountEdit *e : {zpje, cje})
        connect(e, &ChequeAmountEdit::refused, this, &ChequeEditPanel::amountRefused);
    connect(zpdate, &QToolButton::clicked, this, [this] {
        // The calendar is created at the first click and then reused, so its signal is connected
        // once.
        if (!m_calendar) {
            m_calendar = new ui::CalendarPopup(this);
            m_calendar->setObjectName(u"zpdateCalendar"_s);
            connect(m_calendar, &ui::CalendarPopup::picked, this, &ChequeEditPanel::datePicked);
        }
        m_calendar->popup(zpdate, QDate::currentDate(), true);
    });

    // Enter skips zpdate and jedxedit because they are not in this list.
    m_chain = {yxmc,  yyd,   mmd,   ddd, fkh, skredit, cprzh, sbb, zpje, ytedit, mm, cgyx,
               fjxx1, fjxx2, fjxx3, yyx, mmx, ddx,     cskr,  cje, cyt,  zg,     hj};
    for (int i = 0; i + 1 < m_chain.size(); ++i)
        setTabOrder(m_chain.at(i), m_chain.at(i + 1));
    for (QWidget *w : m_chain)
        w->installEventFilter(this);
    // Keys typed into an editable combo box go to its inner line edit, so the filter on sbb alone
    // would miss Enter.
    sbb->lineEdit()->installEventFilter(this);
}

ChequeEditPanel::~ChequeEditPanel()
{
    ui::detachChildren(this);
}

// The face is the parent, so the places are in its pixels. With `latin` the input method is off
// and digits are hinted; neither checks what is typed.
QLineEdit *ChequeEditPanel::makeEdit(const QString &name, const QString &accessible, bool latin)
{
    auto *e = new QLineEdit(m_face);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setFrame(false);
    if (latin) {
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    return e;
}

ChequeAmountEdit *ChequeEditPanel::makeAmountEdit(const QString &name, const QString &accessible)
{
    auto *e = new ChequeAmountEdit(m_face);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setFrame(false);
    return e;
}

// Copies typed text one way; a pair needs two calls. There is no loop between them, since setText
// does not raise textEdited. The comparison spares the target a needless setText, which would move
// its cursor.
void ChequeEditPanel::mirror(QLineEdit *from, QLineEdit *to)
{
    connect(from, &QLineEdit::textEdited, this, [to](const QString &text) {
        if (to->text() != text)
            to->setText(text);
    });
}

void ChequeEditPanel::showRecord(const QVariantMap &record)
{
    // Holds back currencyChanged while sbb is filled below; it must be reset before returning, or
    // later changes by the user would go unreported.
    m_showing = true;
    for (const auto &[field, w] : m_bound) {
        auto *e = qobject_cast<QLineEdit *>(w);
        if (field == Cheques::Amount) {
            // An amount that is missing or cannot be read as a number leaves the edit empty.
            const std::optional<double> n = core::numberOf(record.value(field));
            e->setText(n ? core::shortestDecimal(*n) : QString());
        } else {
            e->setText(record.value(field).toString());
        }
    }
    // The box is editable, so a currency outside its list is shown as well.
    sbb->setCurrentText(record.value(Cheques::Currency).toString());
    // The symbol follows the record's currency; another text keeps the one shown.
    if (const QString p = Cheques::currencyPrefix(sbb->currentText()); !p.isEmpty())
        zpje->setSymbol(p);
    m_showing = false;
}

QVariantMap ChequeEditPanel::collect(const QVariant &key) const
{
    QVariantMap r;
    r.insert(Cheques::Key, key);
    for (const auto &[field, w] : m_bound) {
        if (r.contains(field))
            continue; // the first edit of a shared field (the cheque's) holds the same text
        const QString text = qobject_cast<QLineEdit *>(w)->text();
        if (field == Cheques::Amount) {
            double v = 0;
            // Text that is not a valid amount goes out as a null value: "12.5" gives 12.5, while
            // "12.345" or an empty edit gives null.
            r.insert(field, Cheques::checkAmount(text, &v) == AmountCheck::Ok ? QVariant(v) : QVariant());
        } else {
            r.insert(field, text);
        }
    }
    r.insert(Cheques::Currency, sbb->currentText());
    return r;
}

// Sets the capitals and the figures from one date so that they agree. It does not raise edited, so
// a caller that needs the record marked as changed must do that itself.
void ChequeEditPanel::showDate(const QDate &date)
{
    const core::ChequeDateTexts t = core::chequeDateTexts(date);
    yyd->setText(t.yearCapitals);
    mmd->setText(t.monthCapitals);
    ddd->setText(t.dayCapitals);
    yyx->setText(t.year);
    mmx->setText(t.month);
    ddx->setText(t.day);
}

void ChequeEditPanel::currencyStep()
{
    const QString prefix = Cheques::currencyPrefix(sbb->currentText());
    // A currency without a known prefix leaves both the symbol and the capitals as they are.
    if (prefix.isEmpty())
        return;
    zpje->setSymbol(prefix);
    double amount = 0;
    if (Cheques::checkAmount(zpje->text(), &amount) == AmountCheck::Ok)
        jedxedit->setText(core::amountToCapitals(amount));
}

bool ChequeEditPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // m_chain holds the combo box, not its inner edit, so the sender is mapped back before
            // the search.
            QWidget *w = watched == sbb->lineEdit() ? sbb : qobject_cast<QWidget *>(watched);
            const qsizetype at = m_chain.indexOf(w);
            if (at >= 0) {
                // The modulo closes the ring: from hj, index 22 of 23, (22 + 1) % 23 = 0 leads to
                // yxmc. Returning true consumes the key, so the edit does not handle Enter as
                // well.
                m_chain.at((at + 1) % m_chain.size())->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && watched == zpje) {
        // The focus events are only reported; they still reach the edit through the return at the
        // end.
        Q_EMIT amountLeft();
    } else if (event->type() == QEvent::FocusIn && (watched == zpje || watched == cje)) {
        Q_EMIT amountEntered();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::invoice
