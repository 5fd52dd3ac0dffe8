#include "invoice/TfpForm.h"

#include "data/History.h"
#include "invoice/InvoiceTexts.h"
#include "ui/HistoryPanel.h"

#include "invoice/InvoicePrintMenu.h"

#include "core/DateText.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "data/DbError.h"
#include "ui/CalendarPopup.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/GridView.h"
#include "ui/NumberFormat.h"
#include "ui/WidthValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

const QString TfpForm::Title = u"发票管理"_s;

namespace {

const QString Cid = u"cid"_s;
const QString Id = u"id"_s;
const QString Date = u"开票日期"_s;
const QString Paid = u"是否收款"_s;
const QString Figures = u"小写金额"_s;
const QString Capitals = u"大写金额"_s;
const QString Inclusive = u"其它4"_s;
const QString AmountFormat = u"##,###,###,###.##"_s;
const QString PriceFormat = u"##,###,###.#########"_s;
// Headers read per page of the invoice list.
constexpr int PageSize = 200;

// A drop-down that reads its list just before it opens, so units added in their own
// window meanwhile are there.
class UnitCombo final : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> opening;
    void showPopup() override
    {
        if (opening)
            opening();
        QComboBox::showPopup();
    }
};

QVariantMap listRow(const InvoiceHeader &h)
{
    return {{Cid, h.value(Cid)},
            {u"发票号码"_s, h.value(u"发票号码"_s)},
            {Date, core::shortDate(h.value(Date).toDate())},
            {u"购货单位名称"_s, h.value(u"购货单位名称"_s)},
            {Figures, h.value(Figures)},
            {Paid, h.value(Paid).toBool() ? u"是"_s : u"否"_s}};
}

qint64 keyOf(const QVariantMap &row)
{
    const QVariant v = row.value(Cid);
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace

TfpForm::TfpForm(data::Database &db, QWidget *parent) : QDialog(parent), m_db(db), m_invoices(db)
{
    setObjectName(u"fpForm"_s);
    setWindowTitle(Title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    resize(1000, 700);
    updateEnabling();
}

TfpForm::~TfpForm()
{
    ui::detachChildren(this);
}

// ---- construction --------------------------------------------------------------------------------

QPushButton *TfpForm::addCommand(const QString &name, const QString &caption, const QString &accessible)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLineEdit *TfpForm::headerBox(QLineEdit *&box, const QString &name, const QString &field)
{
    box = new QLineEdit(this);
    box->setObjectName(name);
    box->setAccessibleName(field);
    m_fields.insert(box, field);
    box->installEventFilter(this);
    ui::WidthValidator::install(box, field, Invoices::maxLength(field));
    connect(box, &QLineEdit::textEdited, this, [this, box](const QString &text) {
        if (!m_hasInvoice)
            return;
        m_header.insert(m_fields.value(box), text);
        m_headerDirty = true;
    });
    return box;
}

void TfpForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *toolbar = new QHBoxLayout;
    lcLabel = new QLabel(u"查找:"_s, this);
    lcEdit = new QLineEdit(this);
    lcEdit->setObjectName(u"lcEdit"_s);
    lcEdit->setAccessibleName(u"查找"_s);
    lcEdit->setFixedWidth(220);
    lcLabel->setBuddy(lcEdit);
    addbtn = addCommand(u"addbtn"_s, u"&A 增加"_s, u"增加"_s);
    copybtn = addCommand(u"copybtn"_s, u"&C 复制"_s, u"复制"_s);
    savebtn = addCommand(u"savebtn"_s, u"&S 保存"_s, u"保存"_s);
    delbtn = addCommand(u"delbtn"_s, u"&D 删除"_s, u"删除"_s);
    toolbar->addWidget(lcLabel);
    toolbar->addWidget(lcEdit);
    toolbar->addSpacing(12);
    for (QPushButton *b : {addbtn, copybtn, savebtn, delbtn})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    layout->addLayout(toolbar);
    connect(lcEdit, &QLineEdit::textChanged, this, &TfpForm::lcEditChange);
    connect(addbtn, &QPushButton::clicked, this, &TfpForm::addbtnClick);
    connect(copybtn, &QPushButton::clicked, this, &TfpForm::copybtnClick);
    connect(savebtn, &QPushButton::clicked, this, &TfpForm::savebtnClick);
    connect(delbtn, &QPushButton::clicked, this, &TfpForm::delbtnClick);

    // The list and the invoice share the width; the user may move the border.
    auto *body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(u"fpSplitter"_s);
    body->setChildrenCollapsible(false);
    titleqry = new ui::DataGrid(this);
    titleqry->setObjectName(u"titleqry"_s);
    titleqry->setAccessibleName(u"发票列表"_s);
    titleqry->setColumns({
        {.field = u"发票号码"_s, .title = u"发票号码"_s, .width = 74, .code = true},
        {.field = Date, .title = Date, .width = 88},
        {.field = u"购货单位名称"_s, .title = u"购货单位名称"_s, .width = 92},
        {.field = Figures, .title = Figures, .width = 80, .displayFormat = u"#,##0.00"_s},
        {.field = Paid, .title = u"收款"_s, .width = 40, .align = Qt::AlignCenter},
    });
    titleqry->setReadOnly(true);
    titleqry->setRowSelect(true);
    titleqry->setMinimumWidth(200);
    body->addWidget(titleqry);
    connect(titleqry, &ui::DataGrid::currentRowChanged, this, &TfpForm::titleqryCurrentRowChanged);
    // The next page is read when the list is scrolled to its end.
    QScrollBar *bar = titleqry->view()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (m_more && value >= bar->maximum())
            fetchMore();
    });

    auto *invoicePane = new QWidget(body);
    auto *right = new QVBoxLayout(invoicePane);
    right->setContentsMargins(2, 0, 0, 0);
    right->setSpacing(4);
    right->addWidget(buildHeader());

    auto *lineCommands = new QHBoxLayout;
    addlinebtn = addCommand(u"addlinebtn"_s, u"增行 &I"_s, u"增行"_s);
    dellinebtn = addCommand(u"dellinebtn"_s, u"删行 &R"_s, u"删行"_s);
    lineCommands->addWidget(new QLabel(u"发票明细"_s, this));
    lineCommands->addStretch(1);
    lineCommands->addWidget(addlinebtn);
    lineCommands->addWidget(dellinebtn);
    right->addLayout(lineCommands);
    connect(addlinebtn, &QPushButton::clicked, this, &TfpForm::addlinebtnClick);
    connect(dellinebtn, &QPushButton::clicked, this, &TfpForm::dellinebtnClick);

    detailqry = new ui::DataGrid(this);
    detailqry->setObjectName(u"detailqry"_s);
    detailqry->setAccessibleName(u"发票明细"_s);
    using ui::ColumnSpec;
    detailqry->setColumns({
        {.field = u"货物应税名称"_s,
         .title = u"货物应税名称"_s,
         .width = 132,
         .footer = ColumnSpec::Footer::Text,
         .footerText = u"合计"_s},
        {.field = u"规格型号"_s, .title = u"规格型号"_s, .width = 66},
        {.field = u"单位"_s, .title = u"单位"_s, .width = 40},
        {.field = u"数量"_s, .title = u"数量"_s, .width = 50, .numeric = true},
        {.field = u"单价"_s, .title = u"单价"_s, .width = 74, .displayFormat = PriceFormat},
        {.field = u"金额"_s,
         .title = u"金额"_s,
         .width = 80,
         .footer = ColumnSpec::Footer::Sum,
         .displayFormat = AmountFormat},
        {.field = u"税率"_s, .title = u"税率"_s, .width = 40, .numeric = true},
        {.field = u"税额"_s,
         .title = u"税额"_s,
         .width = 66,
         .footer = ColumnSpec::Footer::Sum,
         .displayFormat = AmountFormat},
        {.field = Inclusive, .title = u"含税单价"_s, .width = 68, .numeric = true},
    });
    // The lines, and beside them the invoice's history.
    detailTabs = new QTabWidget(this);
    detailTabs->setObjectName(u"detailTabs"_s);
    detailTabs->setDocumentMode(true);
    detailTabs->addTab(detailqry, u"明细"_s);
    historyPanel = new ui::HistoryPanel(this);
    detailTabs->addTab(historyPanel, u"历史"_s);
    ui::nameDocumentTabs(detailTabs, u"明细与历史"_s);
    connect(detailTabs, &QTabWidget::currentChanged, this, [this](int) { showHistory(); });
    right->addWidget(detailTabs, 1);
    connect(detailqry, &ui::DataGrid::cellEdited, this, &TfpForm::detailqryCellEdited);
    connect(detailqry, &ui::DataGrid::editRefused, this, &TfpForm::detailqryEditRefused);
    connect(detailqry, &ui::DataGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Insert)
            addlinebtnClick();
    });

    body->addWidget(invoicePane);
    body->setStretchFactor(1, 1);
    body->setSizes({376, 640});
    layout->addWidget(body, 1);

    auto *buttonBar = new QHBoxLayout;
    prnbtn = addCommand(u"prnbtn"_s, u"&P 打印"_s, u"打印"_s);
    SpeedButton3 = addCommand(u"SpeedButton3"_s, u"&H 帮助"_s, u"帮助"_s);
    ghdwbtn = addCommand(u"ghdwbtn"_s, u"购货单位 &G"_s, u"购货单位"_s);
    jsbtn = addCommand(u"jsbtn"_s, u"价税计算 &J"_s, u"价税计算"_s);
    closebtn = addCommand(u"closebtn"_s, u"关闭 &X"_s, u"关闭"_s);
    for (QPushButton *b : {prnbtn, SpeedButton3, ghdwbtn, jsbtn})
        buttonBar->addWidget(b);
    buttonBar->addStretch(1);
    buttonBar->addWidget(closebtn);
    layout->addLayout(buttonBar);
    m_printMenu = new InvoicePrintMenu(m_db, this);
    m_printMenu->attach(prnbtn, SpeedButton3);
    m_printMenu->setCurrentInvoice([this] { return currentCid(); });
    m_printMenu->setBeforePrint([this] { return storePending(); });
    connect(ghdwbtn, &QPushButton::clicked, this, [this] {
        if (openBuyers)
            openBuyers();
    });
    connect(jsbtn, &QPushButton::clicked, this, [this] {
        if (openCalculator)
            openCalculator();
    });
    connect(closebtn, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TfpForm::buildHeader()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"fpHeader"_s);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    auto label = [&](const QString &text, QWidget *buddy, int row, int column) {
        auto *l = new QLabel(text, panel);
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
    auto *dateRow = new QHBoxLayout(kprq);
    dateRow->setContentsMargins(0, 0, 1, 0);
    dateRow->addStretch(1);
    dateRow->addWidget(sdt);
    connect(sdt, &QToolButton::clicked, this, [this] {
        if (!m_hasInvoice)
            return;
        if (!m_calendar) {
            m_calendar = new ui::CalendarPopup(this);
            m_calendar->setObjectName(u"sdtCalendar"_s);
            connect(m_calendar, &ui::CalendarPopup::picked, this, [this](const QDate &date) {
                kprq->setText(core::shortDate(date));
                m_header.insert(Date, date);
                m_headerDirty = true;
            });
        }
        const std::optional<QDate> shown = core::parseDateText(kprq->text());
        m_calendar->popup(sdt, shown.value_or(QDate::currentDate()), false);
    });
    chk = new QCheckBox(u"收款"_s, panel);
    chk->setObjectName(u"chk"_s);
    chk->setAccessibleName(u"收款"_s);
    connect(chk, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_hasInvoice)
            return;
        m_header.insert(Paid, checked);
        m_headerDirty = true;
    });
    cid = new QLineEdit(panel);
    cid->setObjectName(u"cid"_s);
    cid->setAccessibleName(u"发票序号"_s);
    cid->setReadOnly(true);
    cid->setFocusPolicy(Qt::NoFocus);
    cid->setFixedWidth(60);
    cid->setToolTip(u"发票序号"_s);
    ui::GridDelegate::setLatinInput(cid);
    auto add = [&](const QString &text, QWidget *w, int stretch) {
        auto *l = new QLabel(text, panel);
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
        auto *box = new QGroupBox(title, panel);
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
        unitCombo->opening = [this, combo, buyers] {
            fillUnits(combo, buyers ? m_buyers : m_sellers, buyers);
        };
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
    connect(DBLookupComboBox1, &QComboBox::activated, this, &TfpForm::DBLookupComboBox1Click);
    connect(DBLookupComboBox2, &QComboBox::activated, this, &TfpForm::DBLookupComboBox2Click);

    // The cipher area: four rows typed as the tax office's software gives them.
    headerBox(mm1, u"mm1"_s, u"密码1"_s);
    headerBox(mm2, u"mm2"_s, u"密码2"_s);
    headerBox(mm3, u"mm3"_s, u"密码3"_s);
    headerBox(mm4, u"mm4"_s, u"密码4"_s);
    QLineEdit *ciphers[] = {mm1, mm2, mm3, mm4};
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

    xxje = new QLineEdit(panel);
    xxje->setObjectName(u"xxje"_s);
    xxje->setAccessibleName(Figures);
    xxje->setReadOnly(true);
    xxje->setAlignment(Qt::AlignRight);
    ui::GridDelegate::setLatinInput(xxje);
    dxje = new QLineEdit(panel);
    dxje->setObjectName(u"dxje"_s);
    dxje->setAccessibleName(Capitals);
    dxje->setReadOnly(true);
    label(u"价税合计(小写):"_s, xxje, 5, 0);
    grid->addWidget(xxje, 5, 1);
    label(u"价税合计(大写):"_s, dxje, 5, 2);
    grid->addWidget(dxje, 5, 3);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    m_chain = {fphm, kprq, skr, ghmc, ghsh, ghdz, ghyh, xhmc, xhsh, xhdz, xhyh, mm1, mm2, mm3, mm4, bz};
    return panel;
}

bool TfpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const qsizetype at = m_chain.indexOf(qobject_cast<QLineEdit *>(watched));
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0) {
            if (at + 1 < m_chain.size())
                m_chain.at(at + 1)->setFocus(Qt::TabFocusReason);
            else
                detailqry->view()->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- showing -------------------------------------------------------------------------------------

void TfpForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const qint64 shown = currentCid();
    reloadList(shown);
    if (hasPending())
        return;
    // Another window may have changed or deleted the invoice meanwhile.
    const qint64 target = shown != 0 ? shown : (m_listed.isEmpty() ? 0 : m_listed.first());
    showInvoice(target);
    if (!m_hasInvoice && !m_listed.isEmpty()) {
        showInvoice(m_listed.first());
    }
    selectInList(currentCid());
}

qint64 TfpForm::currentCid() const
{
    return m_hasInvoice ? keyOf(m_header) : 0;
}

bool TfpForm::hasPending() const
{
    return m_hasInvoice && (m_headerDirty || m_linesDirty || !m_removedLines.isEmpty() || currentCid() == 0);
}

void TfpForm::showInvoice(qint64 key)
{
    clearPending();
    std::optional<InvoiceHeader> h;
    QVector<InvoiceLine> lines;
    if (key != 0 &&
        ui::Dialogs::guarded(this,
                             [&] {
                                 h = m_invoices.header(key);
                                 if (h)
                                     lines = m_invoices.lines(key);
                             }) &&
        h) {
        m_header = *h;
        m_hasInvoice = true;
    } else {
        m_header = {};
        m_hasInvoice = false;
    }
    showHeader();
    showLines(lines);
    updateEnabling();
    showHistory();
}

void TfpForm::showHistory()
{
    if (detailTabs->currentWidget() != historyPanel)
        return;
    if (!m_hasInvoice) {
        historyPanel->clear();
        return;
    }
    const QString number = m_header.value(u"发票号码"_s).toString();
    QVector<QVariantMap> rows;
    if (ui::Dialogs::guarded(this,
                             [&] { rows = data::History(m_db).rowsOf(data::History::Invoice, number); }))
        historyPanel->show(u"发票 "_s + number, rows);
}

void TfpForm::showHeader()
{
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const QVariant v = m_header.value(it.value());
        it.key()->setText(v.typeId() == QMetaType::QDate ? core::shortDate(v.toDate()) : v.toString());
        it.key()->setCursorPosition(0);
    }
    chk->setChecked(m_header.value(Paid).toBool());
    const qint64 key = currentCid();
    cid->setText(key != 0 ? QString::number(key) : QString());
    const std::optional<double> figures = core::numberOf(m_header.value(Figures));
    xxje->setText(m_hasInvoice && figures ? ui::NumberFormat::fixed(*figures, 2) : QString());
    dxje->setText(m_header.value(Capitals).toString());
    // The pickers follow the invoice shown: its own buyer and seller, or none.
    showUnit(DBLookupComboBox1, m_buyers, m_header.value(u"购货单位名称"_s).toString());
    showUnit(DBLookupComboBox2, m_sellers, m_header.value(u"销货单位名称"_s).toString());
}

void TfpForm::showUnit(QComboBox *combo, const QVector<QVariantMap> &units, const QString &name)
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

void TfpForm::showLines(const QVector<InvoiceLine> &lines)
{
    detailqry->setRows(lines);
    detaildstDataChange();
}

void TfpForm::clearPending()
{
    m_headerDirty = false;
    m_linesDirty = false;
    m_removedLines.clear();
}

void TfpForm::updateEnabling()
{
    const bool on = m_hasInvoice;
    for (QLineEdit *box : m_fields.keys())
        box->setReadOnly(!on);
    for (QWidget *w : std::initializer_list<QWidget *>{sdt, chk, DBLookupComboBox1, DBLookupComboBox2,
                                                       copybtn, delbtn, addlinebtn, dellinebtn})
        w->setEnabled(on);
    detailqry->setReadOnly(!on);
}

void TfpForm::reloadList(qint64 select)
{
    QVector<InvoiceHeader> page;
    if (!ui::Dialogs::guarded(this, [&] { page = m_invoices.list(m_query, 0, PageSize); }))
        page.clear();
    m_more = page.size() == PageSize;
    m_listed.clear();
    QVector<QVariantMap> rows;
    rows.reserve(page.size());
    for (const InvoiceHeader &h : page) {
        m_listed.append(keyOf(h));
        rows.append(listRow(h));
    }
    m_listing = true;
    titleqry->setRows(std::move(rows));
    m_listing = false;
    selectInList(select);
}

void TfpForm::fetchMore()
{
    if (!m_more || m_listed.isEmpty())
        return;
    QVector<InvoiceHeader> page;
    if (!ui::Dialogs::guarded(this, [&] { page = m_invoices.list(m_query, m_listed.last(), PageSize); }))
        return;
    m_more = page.size() == PageSize;
    m_listing = true;
    for (const InvoiceHeader &h : page) {
        m_listed.append(keyOf(h));
        titleqry->appendRow(listRow(h));
    }
    m_listing = false;
}

void TfpForm::selectInList(qint64 key)
{
    m_listing = true;
    const qsizetype row = key != 0 ? m_listed.indexOf(key) : -1;
    if (row >= 0) {
        titleqry->setCurrent(int(row));
    } else {
        // A new invoice is in no row yet.
        titleqry->view()->selectionModel()->clearSelection();
        titleqry->view()->setCurrentIndex({});
    }
    m_listing = false;
}

void TfpForm::titleqryCurrentRowChanged(int row)
{
    if (m_listing)
        return;
    const qint64 target = row >= 0 && row < m_listed.size() ? m_listed.at(row) : 0;
    if (target == 0 || (m_hasInvoice && target == currentCid()))
        return;
    if (!storePending()) {
        selectInList(currentCid());
        return;
    }
    showInvoice(target);
    selectInList(currentCid());
}

// ---- storing -------------------------------------------------------------------------------------

QVector<InvoiceLine> TfpForm::gridLines() const
{
    return detailqry->rows();
}

bool TfpForm::storePending()
{
    if (!detailqry->commitEdit())
        return false;
    if (!hasPending())
        return true;
    const bool isNew = currentCid() == 0;
    InvoiceHeader header = m_header;
    QVector<InvoiceLine> lines = gridLines();
    if (!ui::Dialogs::guarded(this, [&] { m_invoices.save(header, lines, m_removedLines); }))
        return false;
    m_header = header;
    clearPending();
    for (int r = 0; r < lines.size() && r < detailqry->rowCount(); ++r) {
        detailqry->setValue(r, Id, lines.at(r).value(Id));
        detailqry->setValue(r, Cid, lines.at(r).value(Cid));
    }
    showHeader();
    updateEnabling();
    if (isNew) {
        reloadList(currentCid());
    } else if (const qsizetype row = m_listed.indexOf(currentCid()); row >= 0) {
        titleqry->setChangedValues(int(row), listRow(m_header));
    }
    return true;
}

void TfpForm::done(int result)
{
    if (!detailqry->commitEdit())
        return;
    if (hasPending()) {
        if (ui::Dialogs::instance().question(this, texts::info(), texts::saveChanges())) {
            if (!storePending())
                return;
        } else {
            // Forget the changes: the window shows the stored invoice when it opens again.
            const qint64 key = currentCid();
            showInvoice(key);
        }
    }
    QDialog::done(result);
}

// ---- commands ------------------------------------------------------------------------------------

void TfpForm::addbtnClick()
{
    if (!storePending())
        return;
    clearPending();
    m_header = Invoices::newHeader();
    m_hasInvoice = true;
    showHeader();
    showLines({});
    updateEnabling();
    selectInList(0);
    fphm->setFocus(Qt::OtherFocusReason);
}

void TfpForm::copybtnClick()
{
    if (!storePending())
        return;
    const qint64 source = currentCid();
    if (source == 0)
        return;
    qint64 copy = 0;
    if (!ui::Dialogs::guarded(this, [&] { copy = m_invoices.copy(source, QDate::currentDate()); }))
        return;
    reloadList(copy);
    showInvoice(copy);
    selectInList(copy);
}

void TfpForm::savebtnClick()
{
    if (!storePending())
        return;
    // The lines are read again, as stored.
    if (m_hasInvoice && currentCid() != 0) {
        QVector<InvoiceLine> lines;
        if (ui::Dialogs::guarded(this, [&] { lines = m_invoices.lines(currentCid()); }))
            showLines(lines);
    }
    ui::Dialogs::instance().information(this, texts::info(), Invoices::SavedMessage);
}

void TfpForm::delbtnClick()
{
    if (!m_hasInvoice || !detailqry->commitEdit())
        return;
    // Declining keeps everything, pending changes included.
    if (!ui::Dialogs::instance().question(this, texts::question(), texts::deleteRecord()))
        return;
    const qint64 key = currentCid();
    if (key != 0 && !ui::Dialogs::guarded(this, [&] { m_invoices.remove(key); }))
        return;
    reloadList(0);
    showInvoice(m_listed.isEmpty() ? 0 : m_listed.first());
    selectInList(currentCid());
}

void TfpForm::lcEditChange(const QString &text)
{
    if (!storePending())
        return;
    m_query = text;
    reloadList(0);
    showInvoice(m_listed.isEmpty() ? 0 : m_listed.first());
    selectInList(currentCid());
}

void TfpForm::fillUnits(QComboBox *combo, QVector<QVariantMap> &units, bool buyers)
{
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
    showUnit(combo, units, m_header.value(buyers ? u"购货单位名称"_s : u"销货单位名称"_s).toString());
}

void TfpForm::DBLookupComboBox1Click(int index)
{
    if (!m_hasInvoice || index < 0 || index >= m_buyers.size())
        return;
    m_header = Invoices::withBuyer(m_header, m_buyers.at(index));
    m_headerDirty = true;
    showHeader();
}

void TfpForm::DBLookupComboBox2Click(int index)
{
    if (!m_hasInvoice || index < 0 || index >= m_sellers.size())
        return;
    m_header = Invoices::withSeller(m_header, m_sellers.at(index));
    m_headerDirty = true;
    showHeader();
}

// ---- lines ---------------------------------------------------------------------------------------

void TfpForm::addlinebtnClick()
{
    if (!m_hasInvoice || !detailqry->commitEdit())
        return;
    // A new invoice's header is stored first, so the line can carry its cid.
    if (currentCid() == 0 && !storePending())
        return;
    const int row = detailqry->appendRow({{Cid, currentCid()}});
    m_linesDirty = true;
    detailqry->setCurrent(row, u"货物应税名称"_s);
    detailqry->view()->setFocus(Qt::OtherFocusReason);
}

void TfpForm::dellinebtnClick()
{
    const int row = detailqry->currentRow();
    if (!m_hasInvoice || row < 0 || !detailqry->commitEdit())
        return;
    if (!ui::Dialogs::instance().question(this, texts::question(), texts::deleteRecord()))
        return;
    const QVariant id = detailqry->value(row, Id);
    if (!id.isNull() && id.toLongLong() != 0)
        m_removedLines.append(id.toLongLong());
    detailqry->removeRow(row);
    m_linesDirty = true;
    detaildstDataChange();
    storePending();
}

void TfpForm::detailqryCellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &)
{
    try {
        detailqry->setChangedValues(row, Invoices::edited(detailqry->row(row), field));
        m_linesDirty = true;
    } catch (const core::UserError &e) {
        // Shown after the editor has closed: a box while it commits would take Qt down.
        detailqry->refuseEdit(row, field, oldValue);
        ui::Dialogs::instance().show(this, e);
        return;
    }
    if (field == Inclusive || field == u"税率"_s)
        detailqryDSDesigner42Change(row);
    detaildstDataChange();
}

void TfpForm::detailqryEditRefused(int, const QString &field, const QString &)
{
    const ui::ColumnSpec *column = detailqry->column(field);
    ui::Dialogs::instance().warning(this, texts::info(),
                                    texts::notANumber(column ? column->shownTitle() : field));
}

void TfpForm::detailqryDSDesigner42Change(int row)
{
    if (row < 0 || row >= detailqry->rowCount())
        return;
    const std::optional<double> inclusive = core::numberOf(detailqry->value(row, Inclusive));
    if (!inclusive)
        return;
    const double price = Invoices::unitPrice(*inclusive, core::numberOf(detailqry->value(row, u"税率"_s)));
    if (!ui::DataGrid::sameValue(detailqry->value(row, u"单价"_s), price)) {
        detailqry->setValue(row, u"单价"_s, price);
        m_linesDirty = true;
    }
}

void TfpForm::detaildstDataChange()
{
    if (!m_hasInvoice) {
        xxje->clear();
        dxje->clear();
        return;
    }
    const InvoiceTotals t = Invoices::totals(gridLines());
    m_header.insert(Figures, t.figures);
    m_header.insert(Capitals, t.capitals);
    xxje->setText(ui::NumberFormat::fixed(t.figures, 2));
    dxje->setText(t.capitals);
}

void TfpForm::setTemplatesDir(const QString &dir)
{
    m_printMenu->setTemplatesDir(dir);
}

} // namespace velmora::invoice
