#include "stock/TJhForm.h"

#include "data/History.h"
#include "stock/StockTexts.h"
#include "ui/HistoryPanel.h"

#include "core/DateText.h"
#include "core/UserError.h"
#include "data/DbError.h"
#include "stock/TSpForm.h"
#include "ui/CalendarPopup.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/LookupButton.h"
#include "ui/WidthValidator.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

const QString TJhForm::Title =
    u"进货入库--过账后不能再修改，自动更新库存，有错误请开新单进行冲帐调整库存，数量可以为负数。"_s;

namespace {

const QString Hint = u"鼠标右键选择弹出菜单功能进行增加进货货品"_s;
const QString Id = u"ID"_s;
const QString Code = u"商品编号"_s;
const QString Rid = u"rid"_s;
const QString NoDocument = u"请先增加进货单!"_s;
// Headers read per page of the browse list.
constexpr int PageSize = 200;

bool leavesForAnotherControl(const QEvent *event)
{
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QVariantMap headerRow(const PurchaseHeader &h)
{
    return {{Rid, h.rid},
            {u"日期"_s, core::shortDate(h.date)},
            {u"单据编号"_s, h.number},
            {u"供应商"_s, h.supplier},
            {u"仓库名称"_s, h.warehouse},
            {u"工号"_s, h.operatorName},
            {u"状态"_s, h.state}};
}

} // namespace

TJhForm::TJhForm(data::Database &db, const data::Session &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_purchases(db)
{
    setObjectName(u"JhForm"_s);
    setWindowTitle(Title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
    updateEnabling();
}

TJhForm::~TJhForm()
{
    ui::detachChildren(this);
}

// ---- construction --------------------------------------------------------------------------------

QPushButton *TJhForm::addCommand(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    QString accessible = caption;
    accessible.remove(u'&');
    b->setAccessibleName(accessible.section(u' ', 0, 0));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    b->setStatusTip(Hint);
    return b;
}

void TJhForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    auto *commands = new QHBoxLayout;
    addbtn = addCommand(u"addbtn"_s, u"增加 &A"_s);
    copybtn = addCommand(u"copybtn"_s, u"复制 &C"_s);
    copybtn->setToolTip(u"复制当前记录，生成新的进货记录。"_s);
    editbtn = addCommand(u"editbtn"_s, u"修改 &E"_s);
    savebtn = addCommand(u"savebtn"_s, u"保存 &S"_s);
    postbtn = addCommand(u"postbtn"_s, u"过账 &U"_s);
    delbtn = addCommand(u"delbtn"_s, u"删除 &D"_s);
    closebtn = addCommand(u"closebtn"_s, u"关闭 &X"_s);
    for (QPushButton *b : {addbtn, copybtn, editbtn, savebtn, postbtn, delbtn, closebtn})
        commands->addWidget(b);
    commands->addStretch(1);
    connect(addbtn, &QPushButton::clicked, this, &TJhForm::addbtnClick);
    connect(copybtn, &QPushButton::clicked, this, &TJhForm::copybtnClick);
    connect(editbtn, &QPushButton::clicked, this, &TJhForm::editbtnClick);
    connect(savebtn, &QPushButton::clicked, this, &TJhForm::savebtnClick);
    connect(postbtn, &QPushButton::clicked, this, &TJhForm::postbtnClick);
    connect(delbtn, &QPushButton::clicked, this, &TJhForm::delbtnClick);
    connect(closebtn, &QPushButton::clicked, this, &TJhForm::closebtnClick);
    layout->addLayout(commands);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setAccessibleName(u"进货入库"_s);
    PageControl1->tabBar()->setAccessibleName(u"录入与浏览"_s);
    TabSheet1 = buildEntryTab();
    TabSheet2 = buildBrowseTab();
    PageControl1->addTab(TabSheet1, u"录入进货"_s);
    PageControl1->addTab(TabSheet2, u"进货浏览"_s);
    historyPanel = new ui::HistoryPanel(this);
    PageControl1->addTab(historyPanel, u"历史"_s);
    for (QToolButton *b : PageControl1->tabBar()->findChildren<QToolButton *>())
        b->setAccessibleName(b->arrowType() == Qt::LeftArrow ? u"向左滚动"_s : u"向右滚动"_s);
    // Read when it is looked at, for the document shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { showHistory(); });
    layout->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAccessibleName(u"状态栏"_s);
    auto *hint = new QLabel(Hint, StatusBar1);
    StatusBar1->addWidget(hint, 1);
    layout->addWidget(StatusBar1);
}

QWidget *TJhForm::buildEntryTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"TabSheet1"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    // Top strip: the product entry box, the title and the state.
    auto *strip = new QHBoxLayout;
    auto *spLabel = new QLabel(u"编号/条码/名称/\n拼音码/五笔码  输入："_s, page);
    spLabel->setObjectName(u"Label1"_s);
    QFont bold = spLabel->font();
    bold.setBold(true);
    spLabel->setFont(bold);
    sp = new QLineEdit(page);
    sp->setObjectName(u"sp"_s);
    sp->setAccessibleName(u"编号/条码/名称/拼音码/五笔码 输入"_s);
    QFont large = sp->font();
    large.setPixelSize(24);
    large.setBold(true);
    sp->setFont(large);
    sp->setMinimumWidth(260);
    sp->setMaxLength(100);
    ui::GridDelegate::setLatinInput(sp); // a scanner types Latin codes
    sp->installEventFilter(this);
    spLabel->setBuddy(sp);
    tempedit = new QLineEdit(page);
    tempedit->setObjectName(u"tempedit"_s);
    tempedit->setAccessibleName(u"编号/条码 已输入"_s);
    tempedit->setFixedSize(3, 3);
    tempedit->setFrame(false);
    tempedit->setReadOnly(true);
    auto *title = new QLabel(u"进货入库"_s, page);
    title->setObjectName(u"Label2"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    title->setFont(titleFont);
    ztedit = new QLineEdit(page);
    ztedit->setObjectName(u"ztedit"_s);
    ztedit->setAccessibleName(u"状态"_s);
    ztedit->setReadOnly(true);
    ztedit->setFocusPolicy(Qt::NoFocus);
    ztedit->setFixedWidth(90);
    ztedit->setFont(large);
    ztedit->setStyleSheet(u"color: red;"_s);
    strip->addWidget(spLabel);
    strip->addWidget(sp);
    strip->addWidget(tempedit, 0, Qt::AlignBottom);
    strip->addStretch(1);
    strip->addWidget(title);
    strip->addStretch(1);
    strip->addWidget(ztedit);
    layout->addLayout(strip);

    // Header panel.
    tpan = new QWidget(page);
    tpan->setObjectName(u"tpan"_s);
    tpan->setAccessibleName(u"进货单表头"_s);
    auto *grid = new QGridLayout(tpan);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    auto box = [&](QLineEdit *&edit, const QString &name, const QString &label, const QString &field, int row,
                   int column) {
        edit = new QLineEdit(tpan);
        edit->setObjectName(name);
        QString accessible = label;
        accessible.remove(u'：');
        edit->setAccessibleName(accessible);
        edit->installEventFilter(this);
        ui::WidthValidator::install(edit, field, Purchases::maxLength(field));
        connect(edit, &QLineEdit::textEdited, this, [this] { m_headerDirty = true; });
        auto *l = new QLabel(label, tpan);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(edit);
        grid->addWidget(l, row, column);
        grid->addWidget(edit, row, column + 1);
    };
    box(jcdno, u"jcdno"_s, u"进货编号："_s, u"单据编号"_s, 0, 0);
    box(ckedit, u"ckedit"_s, u"仓库："_s, u"仓库名称"_s, 0, 2);
    box(gysedit, u"gysedit"_s, u"供应商："_s, u"供应商"_s, 0, 4);
    box(dtedit, u"dtedit"_s, u"日期："_s, QString(), 1, 0);
    box(czedit, u"czedit"_s, u"操作员："_s, u"工号"_s, 1, 2);
    ui::GridDelegate::setLatinInput(jcdno);
    ui::GridDelegate::setLatinInput(dtedit);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 3);

    auto lookup = [&](ui::LookupButton *&button, const QString &name, const QString &label, QLineEdit *edit) {
        button = new ui::LookupButton(edit);
        button->setObjectName(name);
        button->setAccessibleName(label + u" 列表"_s);
        button->attachTo(edit);
        button->installEventFilter(this);
        connect(button, &ui::LookupButton::picked, this, [this] {
            m_headerDirty = true;
            storeHeader();
        });
    };
    lookup(sck, u"sck"_s, u"仓库"_s, ckedit);
    lookup(sgys, u"sgys"_s, u"供应商"_s, gysedit);

    sdt = new QToolButton(dtedit);
    sdt->setObjectName(u"sdt"_s);
    sdt->setAccessibleName(u"日期 日历"_s);
    sdt->setArrowType(Qt::DownArrow);
    sdt->setCursor(Qt::ArrowCursor);
    sdt->setFocusPolicy(Qt::TabFocus);
    sdt->installEventFilter(this);
    auto *dateRow = new QHBoxLayout(dtedit);
    dateRow->setContentsMargins(0, 0, 1, 0);
    dateRow->addStretch(1);
    dateRow->addWidget(sdt);
    connect(sdt, &QToolButton::clicked, this, [this] {
        if (!m_calendar) {
            m_calendar = new ui::CalendarPopup(this);
            m_calendar->setObjectName(u"sdtCalendar"_s);
            connect(m_calendar, &ui::CalendarPopup::picked, this, &TJhForm::sdtChange);
        }
        const std::optional<QDate> shown = core::parseDateText(dtedit->text());
        m_calendar->popup(sdt, shown.value_or(QDate::currentDate()), false);
    });
    layout->addWidget(tpan);

    jhgrid = new ui::DataGrid(page);
    jhgrid->setObjectName(u"jhgrid"_s);
    jhgrid->setAccessibleName(u"进货货品"_s);
    jhgrid->setToolTip(Hint);
    buildLineGrid(jhgrid);
    jhgrid->setEvenRowColour(QColor(0xcc, 0xff, 0xcc));
    layout->addWidget(jhgrid, 1);

    PopupMenu1 = new QMenu(jhgrid);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N1 = PopupMenu1->addAction(u"增加 &A"_s);
    N1->setObjectName(u"N1"_s);
    N2 = PopupMenu1->addAction(u"修改 &E"_s);
    N2->setObjectName(u"N2"_s);
    N3 = PopupMenu1->addAction(u"删除 &D"_s);
    N3->setObjectName(u"N3"_s);
    jhgrid->setContextMenu(PopupMenu1);
    connect(N1, &QAction::triggered, this, &TJhForm::N1Click);
    connect(N2, &QAction::triggered, this, &TJhForm::N2Click);
    connect(N3, &QAction::triggered, this, &TJhForm::N3Click);

    connect(jhgrid, &ui::DataGrid::cellEdited, this, &TJhForm::jhgridCellEdited);
    connect(jhgrid, &ui::DataGrid::editRefused, this, &TJhForm::jhgridEditRefused);
    connect(jhgrid, &ui::DataGrid::ellipsisClicked, this,
            [this](int row, const QString &) { jhgridEditButtonClick(row); });
    connect(jhgrid, &ui::DataGrid::currentRowChanged, this, [this](int row) {
        if (m_pendingLine >= 0 && m_pendingLine != row)
            storeLine();
    });
    connect(jhgrid, &ui::DataGrid::focusEntered, this, [this] { storeHeader(); });
    connect(jhgrid, &ui::DataGrid::focusLeft, this, [this] { storeLine(); });
    return page;
}

void TJhForm::buildLineGrid(ui::DataGrid *grid)
{
    using ui::ColumnSpec;
    const QColor red(Qt::red);
    const QColor green(0xc0, 0xdc, 0xc0); // "money green", set apart from the green rows
    const bool entry = grid == jhgrid;
    grid->setColumns({
        {.field = Code, .title = Code, .width = 90, .ellipsis = entry, .code = true},
        {.field = u"名称"_s, .title = u"名称"_s, .width = 200},
        {.field = u"单位"_s,
         .title = u"单位"_s,
         .width = 60,
         .footer = ColumnSpec::Footer::Text,
         .footerText = u"合计："_s,
         .footerColor = red,
         .footerAlign = Qt::AlignRight},
        {.field = u"数量"_s,
         .title = u"数量"_s,
         .width = 80,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .footerColor = red,
         .background = green},
        {.field = u"进价"_s, .title = u"进价"_s, .width = 80, .numeric = true, .background = green},
        {.field = u"折扣"_s, .title = u"折扣(%)"_s, .width = 60, .numeric = true, .background = green},
        {.field = u"金额"_s,
         .title = u"金额"_s,
         .width = 80,
         .footer = ColumnSpec::Footer::Sum,
         .numeric = true,
         .footerColor = red,
         .background = green},
        {.field = u"规格型号"_s, .title = u"规格型号"_s, .width = 100},
        {.field = u"类别"_s, .title = u"类别"_s, .width = 100},
        {.field = u"产地"_s, .title = u"产地"_s, .width = 100},
        {.field = u"备注"_s, .title = u"备注"_s, .width = 120},
    });
    grid->setRowHeight(20);
}

QWidget *TJhForm::buildBrowseTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"TabSheet2"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(u"智能查询："_s, page);
    jhloc = new QLineEdit(page);
    jhloc->setObjectName(u"jhloc"_s);
    jhloc->setAccessibleName(u"智能查询"_s);
    jhloc->setMinimumWidth(240);
    label->setBuddy(jhloc);
    connect(jhloc, &QLineEdit::textChanged, this, &TJhForm::jhlocChange);
    row->addWidget(label);
    row->addWidget(jhloc);
    row->addStretch(1);
    layout->addLayout(row);

    purMgrid = new ui::DataGrid(page);
    purMgrid->setObjectName(u"purMgrid"_s);
    purMgrid->setAccessibleName(u"进货单"_s);
    purMgrid->setColumns({
        {.field = u"日期"_s, .title = u"日期"_s, .width = 100},
        {.field = u"单据编号"_s, .title = u"单据编号"_s, .width = 120},
        {.field = u"供应商"_s, .title = u"供应商"_s, .width = 200},
        {.field = u"仓库名称"_s, .title = u"仓库名称"_s, .width = 120},
        {.field = u"工号"_s, .title = u"工号"_s, .width = 60},
        {.field = u"状态"_s, .title = u"状态"_s, .width = 60},
    });
    purMgrid->setReadOnly(true);
    purMgrid->setRowSelect(true);
    purMgrid->setRowHeight(20);
    layout->addWidget(purMgrid, 3);
    connect(purMgrid, &ui::DataGrid::currentRowChanged, this, &TJhForm::purMgridCurrentRowChanged);
    connect(purMgrid, &ui::DataGrid::rowDoubleClicked, this,
            [this](int) { PageControl1->setCurrentWidget(TabSheet1); });
    // The next page is read when the list is scrolled to its end.
    QScrollBar *bar = purMgrid->view()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (m_more && value >= bar->maximum())
            fetchMoreHeaders();
    });

    purDgrid = new ui::DataGrid(page);
    purDgrid->setObjectName(u"purDgrid"_s);
    purDgrid->setAccessibleName(u"进货单货品"_s);
    buildLineGrid(purDgrid);
    purDgrid->setReadOnly(true);
    layout->addWidget(purDgrid, 2);
    return page;
}

// ---- showing -------------------------------------------------------------------------------------

void TJhForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    reloadPickLists();
    if (!m_shownOnce) {
        m_shownOnce = true;
        reloadHeaders();
        if (m_current.rid == 0 && !m_listed.isEmpty())
            showDocument(m_listed.first().rid);
    } else {
        // Kept from the last showing: the query and the document, read again as they now
        // stand (another workstation may have changed them meanwhile).
        const qint64 rid = m_current.rid;
        reloadHeaders();
        if (rid != 0)
            showDocument(rid);
        selectCurrentInList();
    }
}

void TJhForm::reloadPickLists()
{
    ui::Dialogs::guarded(this, [&] {
        sck->setItems(m_purchases.warehouses());
        sgys->setItems(m_purchases.suppliers());
    });
}

void TJhForm::reloadHeaders()
{
    QVector<PurchaseHeader> page;
    if (!ui::Dialogs::guarded(this, [&] { page = m_purchases.headers(m_query, nullptr, PageSize); }))
        page.clear();
    m_more = page.size() == PageSize;
    m_listed = page;
    QVector<QVariantMap> rows;
    rows.reserve(page.size());
    for (const PurchaseHeader &h : page)
        rows.append(headerRow(h));
    m_listing = true;
    purMgrid->setRows(std::move(rows));
    selectCurrentInList();
    m_listing = false;
}

void TJhForm::fetchMoreHeaders()
{
    if (!m_more || m_listed.isEmpty())
        return;
    QVector<PurchaseHeader> page;
    if (!ui::Dialogs::guarded(this, [&] { page = m_purchases.headers(m_query, &m_listed.last(), PageSize); }))
        return;
    m_more = page.size() == PageSize;
    m_listing = true;
    for (const PurchaseHeader &h : page) {
        m_listed.append(h);
        purMgrid->appendRow(headerRow(h));
    }
    m_listing = false;
}

void TJhForm::selectCurrentInList()
{
    for (int r = 0; r < m_listed.size(); ++r)
        if (m_listed.at(r).rid == m_current.rid) {
            const bool listing = m_listing;
            m_listing = true;
            purMgrid->setCurrent(r);
            m_listing = listing;
            return;
        }
}

void TJhForm::purMgridCurrentRowChanged(int row)
{
    if (m_listing || row < 0 || row >= m_listed.size() || m_listed.at(row).rid == m_current.rid)
        return;
    // What is pending belongs to the document shown so far; a refusal keeps it shown.
    if (!storePending()) {
        selectCurrentInList();
        return;
    }
    showDocument(m_listed.at(row).rid);
}

void TJhForm::showDocument(qint64 rid)
{
    std::optional<PurchaseHeader> h;
    if (rid != 0 && !ui::Dialogs::guarded(this, [&] { h = m_purchases.header(rid); }))
        return;
    m_current = h.value_or(PurchaseHeader{});
    m_headerDirty = false;
    m_pendingLine = -1;
    showHeader();
    reloadLines();
    updateEnabling();
    showHistory();
}

void TJhForm::showHistory()
{
    if (PageControl1->currentWidget() != historyPanel)
        return;
    if (m_current.rid == 0) {
        historyPanel->clear();
        return;
    }
    QVector<QVariantMap> rows;
    if (ui::Dialogs::guarded(
            this, [&] { rows = data::History(m_db).rowsOf(data::History::Purchase, m_current.number); }))
        historyPanel->show(u"进货单 "_s + m_current.number, rows);
}

void TJhForm::showHeader()
{
    jcdno->setText(m_current.number);
    ckedit->setText(m_current.warehouse);
    gysedit->setText(m_current.supplier);
    dtedit->setText(core::shortDate(m_current.date));
    czedit->setText(m_current.operatorName);
    ztedit->setText(m_current.state);
}

void TJhForm::reloadLines(qint64 currentLineId)
{
    QVector<PurchaseLine> lines;
    if (m_current.rid != 0)
        ui::Dialogs::guarded(this, [&] { lines = m_purchases.lines(m_current.number); });
    m_pendingLine = -1;
    jhgrid->setRows(lines);
    purDgrid->setRows(std::move(lines));
    if (currentLineId != 0)
        for (int r = 0; r < jhgrid->rowCount(); ++r)
            if (jhgrid->value(r, Id).toLongLong() == currentLineId) {
                jhgrid->setCurrent(r, u"数量"_s);
                break;
            }
}

void TJhForm::updateEnabling()
{
    const bool any = m_current.rid != 0;
    const bool open = any && !m_current.isPosted();
    tpan->setEnabled(open);
    jhgrid->setReadOnly(!open);
    for (QPushButton *b : {copybtn, editbtn, savebtn, postbtn, delbtn})
        b->setEnabled(any);
}

bool TJhForm::requireDocument()
{
    if (m_current.rid != 0)
        return true;
    ui::Dialogs::instance().warning(this, texts::info(), NoDocument);
    return false;
}

template <typename Fn> bool TJhForm::guarded(Fn &&fn)
{
    return ui::Dialogs::guarded(this, std::forward<Fn>(fn),
                                [this](const core::UserError &e) { forgetIfGone(e); });
}

void TJhForm::forgetIfGone(const core::UserError &e)
{
    if (e.message() != Purchases::GoneMessage)
        return;
    showDocument(0);
    reloadHeaders();
}

// ---- storing -------------------------------------------------------------------------------------

bool TJhForm::storePending()
{
    // A code typed but not entered belongs to the document the command works on.
    if (!sp->text().trimmed().isEmpty() && !enterCode(false))
        return false;
    return storeEdits();
}

bool TJhForm::storeEdits()
{
    if (!jhgrid->commitEdit())
        return false;
    const bool header = storeHeader();
    return storeLine() && header;
}

bool TJhForm::storeHeader()
{
    if (m_current.rid == 0 || !m_headerDirty || m_storingHeader)
        return true;
    m_storingHeader = true;
    PurchaseHeader h = m_current;
    h.number = jcdno->text().trimmed();
    h.warehouse = ckedit->text();
    h.supplier = gysedit->text();
    h.operatorName = czedit->text();
    const bool stored = guarded([&] {
        if (dtedit->text().trimmed().isEmpty()) {
            h.date = QDate();
        } else {
            const std::optional<QDate> date = core::parseDateText(dtedit->text());
            if (!date)
                throw core::UserError(u"日期格式不正确: "_s + dtedit->text());
            h.date = *date;
        }
        m_purchases.saveHeader(h);
        const bool renumbered = h.number != m_current.number;
        m_current = h;
        m_headerDirty = false;
        jcdno->setText(h.number);
        dtedit->setText(core::shortDate(h.date));
        if (renumbered)
            for (int r = 0; r < jhgrid->rowCount(); ++r)
                jhgrid->setValue(r, u"单据编号"_s, h.number);
        // The browse list shows the stored header.
        for (int r = 0; r < m_listed.size(); ++r)
            if (m_listed.at(r).rid == h.rid) {
                m_listed[r] = h;
                const QVariantMap row = headerRow(h);
                for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                    purMgrid->setValue(r, it.key(), it.value());
            }
    });
    m_storingHeader = false;
    return stored;
}

bool TJhForm::storeLine()
{
    if (m_pendingLine < 0)
        return true;
    if (m_pendingLine >= jhgrid->rowCount() || m_current.rid == 0) {
        m_pendingLine = -1;
        return true;
    }
    const int at = m_pendingLine;
    PurchaseLine line = jhgrid->row(at);
    return ui::Dialogs::guarded(
        this,
        [&] {
            m_purchases.storeLine(m_current.rid, line);
            m_pendingLine = -1;
            jhgrid->setValue(at, Id, line.value(Id));
            jhgrid->setValue(at, u"单据编号"_s, line.value(u"单据编号"_s));
            showStoredLine(line);
        },
        [this](const core::UserError &e) {
            if (e.message() == Purchases::GoneMessage)
                forgetIfGone(e);
            else if (e.message() == Purchases::PostedNoChange || e.message() == Purchases::PostedNoEntry)
                showDocument(m_current.rid); // posted on another workstation meanwhile: show it so
        });
}

void TJhForm::showStoredLine(const PurchaseLine &line)
{
    // The browse tab lists the lines as stored: the line just written replaces its old self.
    const QVariant id = line.value(Id);
    for (int r = 0; r < purDgrid->rowCount(); ++r)
        if (ui::DataGrid::sameValue(purDgrid->value(r, Id), id)) {
            purDgrid->setChangedValues(r, line);
            return;
        }
    purDgrid->appendRow(line);
}

void TJhForm::markLinePending(int row)
{
    if (m_pendingLine >= 0 && m_pendingLine != row)
        storeLine();
    m_pendingLine = row;
}

void TJhForm::jhgridCellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &)
{
    try {
        jhgrid->setChangedValues(row, Purchases::edited(jhgrid->row(row), field));
        markLinePending(row);
    } catch (const core::UserError &e) {
        // Shown after the editor has closed: a box while it commits would take Qt down.
        jhgrid->refuseEdit(row, field, oldValue);
        ui::Dialogs::instance().show(this, e);
    }
}

void TJhForm::jhgridEditRefused(int, const QString &field, const QString &)
{
    const ui::ColumnSpec *column = jhgrid->column(field);
    const QString title = column ? column->shownTitle() : field;
    ui::Dialogs::instance().warning(this, texts::info(), texts::notANumber(title));
}

// ---- header panel --------------------------------------------------------------------------------

void TJhForm::sdtChange(const QDate &date)
{
    dtedit->setText(core::shortDate(date));
    m_headerDirty = true;
}

bool TJhForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == sp) {
            tempedit->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == sp)
            storeHeader();
    } else if (event->type() == QEvent::FocusOut && leavesForAnotherControl(event)) {
        if (watched == sp) {
            // Taken after the focus has settled: the entry moves it again.
            if (!sp->text().trimmed().isEmpty())
                QTimer::singleShot(0, this, &TJhForm::spExit);
        } else if (watched == jcdno) {
            storeHeader();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- product entry -------------------------------------------------------------------------------

std::optional<QVariantMap> TJhForm::openCatalogue(const QString &filter)
{
    if (m_opener)
        return m_opener(filter);
    if (!m_catalogue)
        m_catalogue = new TSpForm(m_db, this);
    m_catalogue->setMode(TSpForm::ModePurchasePick);
    m_catalogue->setPickContext(QString(), filter);
    m_catalogue->exec();
    const QVariantMap picked = m_catalogue->pickedProduct();
    if (picked.isEmpty())
        return std::nullopt;
    return picked;
}

void TJhForm::enterProduct(const QVariantMap &product)
{
    Purchases::Entry entry;
    if (!guarded([&] { entry = m_purchases.addProduct(m_current.rid, product); }))
        return;
    reloadLines(entry.lineId);
}

void TJhForm::spExit()
{
    enterCode(true);
}

bool TJhForm::enterCode(bool backToSp)
{
    const QString text = sp->text().trimmed();
    if (text.isEmpty())
        return true;
    sp->clear();
    const auto done = [&](bool entered) {
        if (backToSp)
            sp->setFocus(Qt::OtherFocusReason);
        return entered;
    };
    if (!requireDocument())
        return done(false);
    if (m_current.isPosted()) {
        ui::Dialogs::instance().warning(this, texts::info(), Purchases::PostedNoEntry);
        return done(false);
    }
    if (!storeEdits())
        return done(false);
    Purchases::Entry entry;
    if (!guarded([&] { entry = m_purchases.enterProduct(m_current.rid, text); }))
        return done(false);
    if (entry.kind != Purchases::Entry::Kind::Several) {
        reloadLines(entry.lineId);
        return done(true);
    }
    // Several products: the catalogue, filtered by the text, lets the user choose.
    const std::optional<QVariantMap> product = openCatalogue(text);
    if (product)
        enterProduct(*product);
    return done(product.has_value());
}

void TJhForm::jhgridEditButtonClick(int row)
{
    if (m_current.rid == 0 || m_current.isPosted())
        return;
    if (row < 0 || row >= jhgrid->rowCount()) {
        if (!storePending())
            return;
        if (const std::optional<QVariantMap> product = openCatalogue(QString()))
            enterProduct(*product);
        return;
    }
    const QVariant id = jhgrid->value(row, Id);
    const std::optional<QVariantMap> product = openCatalogue(QString());
    if (!product)
        return;
    // The catalogue is modal, but keep to the same row if the lines moved meanwhile.
    if (row >= jhgrid->rowCount() || !ui::DataGrid::sameValue(jhgrid->value(row, Id), id))
        return;
    jhgrid->setChangedValues(row, Purchases::withProduct(jhgrid->row(row), *product));
    markLinePending(row);
    storeLine();
}

// ---- lines popup menu ----------------------------------------------------------------------------

void TJhForm::N1Click()
{
    if (!requireDocument())
        return;
    if (m_current.isPosted()) {
        ui::Dialogs::instance().warning(this, texts::info(), Purchases::PostedNoEntry);
        return;
    }
    if (!storePending())
        return;
    PurchaseLine line;
    if (!guarded([&] { m_purchases.storeLine(m_current.rid, line); }))
        return;
    const int at = jhgrid->appendRow(line);
    purDgrid->appendRow(line);
    jhgrid->setCurrent(at, Code);
    jhgrid->setFocus(Qt::OtherFocusReason);
}

void TJhForm::N2Click()
{
    if (m_current.rid == 0 || m_current.isPosted())
        return;
    if (jhgrid->currentRow() < 0) {
        N1Click();
        return;
    }
    jhgrid->setFocus(Qt::OtherFocusReason);
    jhgrid->view()->edit(jhgrid->view()->currentIndex());
}

void TJhForm::N3Click()
{
    const int row = jhgrid->currentRow();
    if (m_current.rid == 0 || row < 0 || !jhgrid->commitEdit())
        return;
    if (m_current.isPosted()) {
        ui::Dialogs::instance().warning(this, texts::info(), Purchases::PostedNoLineDelete);
        return;
    }
    if (!ui::Dialogs::instance().question(this, texts::question(), Purchases::LineDeleteQuestion))
        return;
    if (m_pendingLine != row)
        storeLine();
    m_pendingLine = -1;
    const QVariant id = jhgrid->value(row, Id);
    if (!id.isNull() && !guarded([&] { m_purchases.removeLine(m_current.rid, id.toLongLong()); }))
        return;
    reloadLines();
}

// ---- commands ------------------------------------------------------------------------------------

void TJhForm::addbtnClick()
{
    if (!storePending())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    PurchaseHeader h;
    if (!ui::Dialogs::guarded(this,
                              [&] { h = m_purchases.create(QDate::currentDate(), m_session.userName); }))
        return;
    showDocument(h.rid);
    reloadHeaders();
    reloadPickLists();
    jcdno->setFocus(Qt::OtherFocusReason);
    jcdno->selectAll();
}

void TJhForm::copybtnClick()
{
    if (!requireDocument() || !storePending())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    PurchaseHeader h;
    if (!guarded([&] { h = m_purchases.copy(m_current.rid, QDate::currentDate(), m_session.userName); }))
        return;
    showDocument(h.rid);
    reloadHeaders();
    ui::Dialogs::instance().information(this, texts::info(), Purchases::CopiedMessage);
}

void TJhForm::editbtnClick()
{
    if (!requireDocument())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    if (m_current.isPosted())
        return;
    if (jhgrid->rowCount() == 0) {
        jcdno->setFocus(Qt::OtherFocusReason);
        return;
    }
    jhgrid->setFocus(Qt::OtherFocusReason);
    jhgrid->view()->edit(jhgrid->view()->currentIndex());
}

void TJhForm::savebtnClick()
{
    if (!storePending())
        return;
    ui::Dialogs::instance().information(this, texts::info(), Purchases::SavedMessage);
}

void TJhForm::postbtnClick()
{
    if (!requireDocument())
        return;
    // Posting counts the stored lines: what is typed is stored first.
    if (!storePending())
        return;
    if (!ui::Dialogs::guarded(
            this, [&] { m_purchases.post(m_current.rid); },
            [this](const core::UserError &e) {
                if (e.message() == Purchases::GoneMessage)
                    forgetIfGone(e);
                else
                    showDocument(m_current.rid); // posted elsewhere: show it so
            }))
        return;
    showDocument(m_current.rid);
    reloadHeaders();
    ui::Dialogs::instance().information(this, texts::info(), Purchases::PostedMessage);
}

void TJhForm::delbtnClick()
{
    if (!requireDocument() || !jhgrid->commitEdit())
        return;
    const auto showAsStored = [this](const core::UserError &) { showDocument(m_current.rid); };
    if (!ui::Dialogs::guarded(
            this, [&] { m_purchases.checkRemovable(m_current.rid); }, showAsStored))
        return;
    if (!ui::Dialogs::instance().question(this, texts::question(), Purchases::DeleteQuestion))
        return;
    m_headerDirty = false;
    m_pendingLine = -1;
    if (!ui::Dialogs::guarded(
            this, [&] { m_purchases.remove(m_current.rid); }, showAsStored))
        return;
    showDocument(0);
    reloadHeaders();
    if (!m_listed.isEmpty()) {
        showDocument(m_listed.first().rid);
        selectCurrentInList();
    }
}

void TJhForm::closebtnClick()
{
    close();
}

void TJhForm::done(int result)
{
    if (!storePending())
        return;
    QDialog::done(result);
}

// ---- smart query ---------------------------------------------------------------------------------

void TJhForm::jhlocChange(const QString &text)
{
    // The query may choose another document: what is pending is stored first.
    if (!storePending())
        return;
    m_query = text;
    reloadHeaders();
    // Both tabs show the query's documents: the entry tab follows to the first one when
    // its document is filtered out.
    for (const PurchaseHeader &h : m_listed)
        if (h.rid == m_current.rid)
            return;
    showDocument(m_listed.isEmpty() ? 0 : m_listed.first().rid);
    selectCurrentInList();
}

} // namespace velmora::stock
