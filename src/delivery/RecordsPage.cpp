#include "delivery/RecordsPage.h"

#include "core/Money.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Gates.h"
#include "delivery/TSprnForm.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/FilterField.h"
#include "ui/GridView.h"
#include "ui/NumberFormat.h"
#include "ui/RowTableModel.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString Caption = u"信息"_s;
const QString Key = u"rid"_s;
const QString Number = u"送货单号"_s;
const QString Customer = u"客户名称"_s;
const QString State = u"状态"_s;
const QString Total = u"总金额"_s;
const QString Amount = u"金额"_s;

// Changing one of these recomputes the line amount.
const QStringList AmountInputs = {u"数量"_s, u"售价"_s, u"散数"_s, u"散数单价"_s, u"折扣"_s};

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aEmpty = a.isNull() || !a.isValid();
    const bool bEmpty = b.isNull() || !b.isValid();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return a == b;
}

qint64 keyOf(const QVariantMap &row)
{
    return row.value(Key).toLongLong();
}

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

RecordsPage::RecordsPage(data::Database &db, QWidget *parent) : QWidget(parent), m_db(db), m_records(db)
{
    setObjectName(u"RecordsPage"_s);
    setAccessibleName(u"客户送货单记录"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    buildFilters();
    layout->addWidget(Panel9);
    buildGrids();
    layout->addWidget(shdgrid);
    layout->addWidget(cpgrid, 1);
    buildMenus();

    m_totalTimer = new QTimer(this);
    m_totalTimer->setSingleShot(true);
    m_totalTimer->setInterval(TotalDelayMs);
    connect(m_totalTimer, &QTimer::timeout, this, &RecordsPage::updateTotal);
}

RecordsPage::~RecordsPage()
{
    ui::detachChildren(this);
}

// ---- construction ------------------------------------------------------------------------------

ui::FilterField *RecordsPage::makeField(bool date, const QString &editName, const QString &buttonName,
                                        const QString &label, QLineEdit *&edit, QToolButton *&button)
{
    auto *field =
        new ui::FilterField(date ? ui::FilterField::Mode::Date : ui::FilterField::Mode::List, Panel9);
    field->setObjectName(editName + u"Field"_s);
    field->setLabelText(label);
    edit = field->lineEdit();
    edit->setObjectName(editName);
    button = field->button();
    button->setObjectName(buttonName);
    m_fields << field;
    return field;
}

void RecordsPage::buildFilters()
{
    Panel9 = new QWidget(this);
    Panel9->setObjectName(u"Panel9"_s);
    Panel9->setAccessibleName(u"查询条件"_s);
    Panel9->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(Panel9);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    const auto place = [&](int row, int col, const QString &label, QWidget *box, int width) {
        QLabel *l = makeLabel(label, Panel9);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(box, row, col * 2 + 1);
        box->setMinimumWidth(width);
        l->setBuddy(box->focusProxy() ? box->focusProxy() : box);
    };

    // Row 1: the smart query and the date range.
    locedit = new QLineEdit(Panel9);
    locedit->setObjectName(u"locedit"_s);
    locedit->setAccessibleName(u"智能查询"_s);
    locedit->setToolTip(
        u"按 日期、送货单号、客户名称、状态、签回人员、车牌、地址、电话、开单人、业务员、录入人员、备注 查询"_s);
    place(0, 0, u"智能查询："_s, locedit, 160);
    ui::FilterField *from = makeField(true, u"rqedit"_s, u"sfd"_s, u"日期从："_s, rqedit, sfd);
    place(0, 1, u"日期从："_s, from, 120);
    ui::FilterField *to = makeField(true, u"TqEdit"_s, u"std"_s, u"日期到："_s, TqEdit, std);
    place(0, 2, u"日期到："_s, to, 120);
    ui::FilterField *pay = makeField(false, u"skedit"_s, u"skloc"_s, u"收款方式："_s, skedit, skloc);
    place(0, 3, u"收款方式："_s, pay, 110);

    // Row 2: who and where.
    place(1, 0, u"客户名称："_s, makeField(false, u"khedit"_s, u"skh"_s, u"客户名称："_s, khedit, skh), 160);
    place(1, 1, u"车牌："_s, makeField(false, u"cpedit"_s, u"scp"_s, u"车牌："_s, cpedit, scp), 120);
    place(1, 2, u"业务员："_s, makeField(false, u"ywedit"_s, u"syw"_s, u"业务员："_s, ywedit, syw), 120);
    place(1, 3, u"状态："_s, makeField(false, u"ztedit"_s, u"szt"_s, u"状态："_s, ztedit, szt), 110);

    // Row 3: the people, then the commands.
    place(2, 0, u"签回人："_s, makeField(false, u"qhedit"_s, u"sqh"_s, u"签回人："_s, qhedit, sqh), 160);
    place(2, 1, u"开单人："_s, makeField(false, u"kdedit"_s, u"skd"_s, u"开单人："_s, kdedit, skd), 120);

    BitBtn6 = new QPushButton(u"送货单操作 &E"_s, Panel9);
    BitBtn6->setObjectName(u"BitBtn6"_s);
    BitBtn6->setAccessibleName(u"送货单操作"_s);
    BitBtn6->setAutoDefault(false);
    BitBtn7 = new QPushButton(u"送货单打印&P"_s, Panel9);
    BitBtn7->setObjectName(u"BitBtn7"_s);
    BitBtn7->setAccessibleName(u"送货单打印"_s);
    BitBtn7->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BitBtn6);
    buttons->addWidget(BitBtn7);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 4, 1, 4);
    grid->setColumnStretch(8, 1);

    // Typed dates are read as the query runs; a picked day is written yyyy-MM-dd.
    for (QLineEdit *edit : {locedit, rqedit, TqEdit, khedit, cpedit, ztedit, qhedit, kdedit, ywedit, skedit})
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit] { runQuery(edit != rqedit && edit != TqEdit); });
    for (QLineEdit *edit : {rqedit, TqEdit})
        connect(edit, &QLineEdit::editingFinished, this, [this] { runQuery(true); });
    connect(rqedit, &QLineEdit::returnPressed, this, [this] { TqEdit->setFocus(Qt::TabFocusReason); });
    connect(BitBtn6, &QPushButton::clicked, this, &RecordsPage::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &RecordsPage::BitBtn7Click);
}

void RecordsPage::buildGrids()
{
    using ui::ColumnSpec;
    const QColor red(Qt::red);

    shdgrid = new ui::DataGrid(this);
    shdgrid->setObjectName(u"shdgrid"_s);
    shdgrid->setAccessibleName(u"送货单记录"_s);
    shdgrid->setToolTip(u"按 每栏标题 可以排序"_s);
    const auto note = [](const QString &field, int width, bool sortable = true) {
        return ColumnSpec{.field = field, .title = field, .width = width, .sortable = sortable};
    };
    ColumnSpec state = note(State, 60);
    state.footer = ColumnSpec::Footer::Text;
    state.footerText = u"合计："_s;
    state.footerAlign = Qt::AlignRight;
    state.footerColor = red;
    // The sum covers every note the query selects, read or not yet read: set as a text.
    ColumnSpec total = note(Total, 90, false);
    total.numeric = true;
    total.footer = ColumnSpec::Footer::Text;
    total.footerAlign = Qt::AlignRight;
    total.footerColor = red;
    shdgrid->setColumns({
        note(u"日期"_s, 130),
        note(Number, 100),
        note(Customer, 150),
        state,
        total,
        note(u"签回人员"_s, 70),
        note(u"签回时间"_s, 160),
        note(u"送货车牌"_s, 100),
        note(u"送货地址"_s, 180),
        note(u"收款方式"_s, 70, false),
        note(u"发货方式"_s, 70, false),
        note(u"联系电话"_s, 120),
        note(u"开单人员"_s, 70),
        note(u"业务员"_s, 60),
        note(u"录入人员"_s, 70),
        note(u"录入时间"_s, 160),
        note(u"客户编号"_s, 70, false),
        note(u"采购单号"_s, 80, false),
        note(u"备注"_s, 150),
    });
    shdgrid->setReadOnly(true);
    shdgrid->setRowSelect(true);
    shdgrid->setRowHeight(20);
    shdgrid->setFixedHeight(300);
    shdgrid->setRowBackground(
        [](const QVariantMap &row) { return stateColour(row.value(State).toString()); });
    connect(shdgrid, &ui::DataGrid::sortRequested, this, &RecordsPage::shdgridTitleBtnClick);
    connect(shdgrid, &ui::DataGrid::currentRowChanged, this, [this](int row) {
        shdTdstDataChange();
        if (m_more && row >= shdgrid->rowCount() - 1)
            fetchMore();
    });
    connect(shdgrid, &ui::DataGrid::focusEntered, this, &RecordsPage::shdgridEnter);
    // The next page is read when the list is scrolled to its end.
    QScrollBar *bar = shdgrid->view()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (m_more && value >= bar->maximum())
            fetchMore();
    });

    cpgrid = new ui::DataGrid(this);
    cpgrid->setObjectName(u"cpgrid"_s);
    cpgrid->setAccessibleName(u"送货单商品"_s);
    const auto line = [](const QString &field, const QString &title, int width, bool visible = true) {
        return ColumnSpec{.field = field, .title = title, .width = width, .visible = visible};
    };
    const auto number = [&](const QString &field, const QString &title, int width, bool visible = true) {
        ColumnSpec c = line(field, title, width, visible);
        c.numeric = true;
        return c;
    };
    ColumnSpec quantity = number(u"数量"_s, u"数量"_s, 50);
    quantity.footer = ColumnSpec::Footer::Sum;
    quantity.footerColor = red;
    ColumnSpec amount = number(Amount, u"金额"_s, 80);
    amount.footer = ColumnSpec::Footer::Sum;
    amount.footerColor = red;
    amount.readOnly = true; // follows the fees and the quantity
    ColumnSpec unit = line(u"单位"_s, u"单位"_s, 50, false);
    unit.footer = ColumnSpec::Footer::Text;
    unit.footerText = u"合计："_s;
    unit.footerAlign = Qt::AlignRight;
    unit.footerColor = red;
    cpgrid->setColumns({
        line(u"采购单号"_s, u"采购单号"_s, 80, false),
        line(u"商品编号"_s, u"编号/条码"_s, 100),
        line(u"名称"_s, u"名称"_s, 100, false),
        line(u"规格型号"_s, u"产品规格"_s, 100),
        line(u"类别"_s, u"出片尺寸"_s, 150),
        quantity,
        number(u"散数"_s, u"出片费"_s, 60),
        number(u"售价"_s, u"制作费"_s, 60),
        number(u"散数单价"_s, u"设计费"_s, 60),
        amount,
        line(u"备注"_s, u"备注"_s, 90),
        unit,
        line(u"散数单位"_s, u"散数单位"_s, 60, false),
        number(u"税率"_s, u"税率%"_s, 50, false),
        number(u"含税单价"_s, u"含税单价"_s, 60, false),
        number(u"税额"_s, u"税额"_s, 60, false),
        number(u"折扣"_s, u"折扣(%)"_s, 50, false),
        number(u"单位数量"_s, u"单位数量"_s, 60, false),
        line(u"产地"_s, u"产地"_s, 80, false),
    });
    cpgrid->setReadOnly(true);
    cpgrid->setRowHeight(20);
    cpgrid->setEvenRowColour(QColor(0xC0, 0xDC, 0xC0));
    connect(cpgrid, &ui::DataGrid::focusLeft, this, &RecordsPage::cpgridExit);
    connect(cpgrid, &ui::DataGrid::cellEdited, this,
            [this](int row, const QString &field) { cpgridCellEdited(row, field); });
    connect(cpgrid, &ui::DataGrid::currentRowChanged, this, &RecordsPage::cpgridCurrentRowChanged);
    // Said once the editor is closed: a message during the commit would break the editor.
    connect(cpgrid, &ui::DataGrid::editRefused, this, [this](int, const QString &field) {
        const ui::ColumnSpec *col = cpgrid->column(field);
        ui::Dialogs::instance().warning(this, Caption, (col ? col->shownTitle() : field) + u"必须是数字!"_s);
    });
}

void RecordsPage::buildMenus()
{
    editztMENU = new QMenu(this);
    editztMENU->setObjectName(u"editztMENU"_s);
    const auto add = [](QMenu *menu, const QString &name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    MenuItem1 = add(editztMENU, u"MenuItem1"_s, u"未打印 &W"_s);
    MenuItem2 = add(editztMENU, u"MenuItem2"_s, u"已打印 &Y"_s);
    MenuItem3 = add(editztMENU, u"MenuItem3"_s, u"已签回 &Q"_s);
    N17 = add(editztMENU, u"N17"_s, u"已过账 &G"_s);
    YI1 = add(editztMENU, u"YI1"_s, u"已收款 &S"_s);
    N18 = add(editztMENU, u"N18"_s, u"已作废 &F"_s);
    N19 = add(editztMENU, u"N19"_s, u"删除   &D"_s);
    connect(MenuItem1, &QAction::triggered, this, &RecordsPage::MenuItem1Click);
    connect(MenuItem2, &QAction::triggered, this, &RecordsPage::MenuItem2Click);
    connect(MenuItem3, &QAction::triggered, this, &RecordsPage::MenuItem3Click);
    connect(N17, &QAction::triggered, this, &RecordsPage::N17Click);
    connect(YI1, &QAction::triggered, this, &RecordsPage::YI1Click);
    connect(N18, &QAction::triggered, this, &RecordsPage::N18Click);
    connect(N19, &QAction::triggered, this, &RecordsPage::N19Click);

    mxxgpop = new QMenu(cpgrid);
    mxxgpop->setObjectName(u"mxxgpop"_s);
    N27 = add(mxxgpop, u"N27"_s, u"增加"_s);
    N25 = add(mxxgpop, u"N25"_s, u"修改"_s);
    N26 = add(mxxgpop, u"N26"_s, u"删除"_s);
    cpgrid->setContextMenu(mxxgpop);
    connect(N27, &QAction::triggered, this, &RecordsPage::N27Click);
    connect(N25, &QAction::triggered, this, &RecordsPage::N25Click);
    connect(N26, &QAction::triggered, this, &RecordsPage::N26Click);
}

ui::FilterField *RecordsPage::filterField(const QString &editName) const
{
    for (ui::FilterField *f : m_fields)
        if (f->lineEdit()->objectName() == editName)
            return f;
    return nullptr;
}

QColor RecordsPage::stateColour(const QString &state)
{
    // The shop's colours, given as $00BBGGRR values, written here as RGB.
    if (state == DeliveryRecords::Unprinted)
        return QColor(0xFD, 0xE2, 0xBB);
    if (state == DeliveryRecords::Printed)
        return QColor(0xA6, 0xCA, 0xF0);
    if (state == DeliveryRecords::SignedBack)
        return QColor(0xC0, 0xDC, 0xC0);
    if (state == DeliveryRecords::Posted)
        return QColor(0xFB, 0xD9, 0x51);
    if (state == DeliveryRecords::Void)
        return QColor(0x80, 0x80, 0x80);
    return {};
}

// ---- main window interface ---------------------------------------------------------------------

void RecordsPage::activate()
{
    if (m_source != Source::None)
        return;
    showAllNotes();
    reloadLists();
}

void RecordsPage::showAllNotes()
{
    m_source = Source::All;
    m_order.clear();
    load();
}

void RecordsPage::showCustomerNotes(const QString &customerName)
{
    m_source = Source::Customer;
    m_customer = customerName;
    m_order.clear();
    load();
}

void RecordsPage::refresh()
{
    const int row = shdgrid->currentRow();
    const QVariant rid = row >= 0 ? shdgrid->value(row, u"rid"_s) : QVariant();
    load();
    if (rid.isNull())
        return;
    for (int i = 0; i < shdgrid->rowCount(); ++i) {
        if (shdgrid->value(i, u"rid"_s) == rid) {
            shdgrid->setCurrent(i);
            break;
        }
    }
}

void RecordsPage::setDefaultDateRange(const QDate &today)
{
    filterField(u"rqedit"_s)->setCalendarDate(today.addDays(-30));
    filterField(u"TqEdit"_s)->setCalendarDate(today);
}

void RecordsPage::reloadLists()
{
    static const QList<std::pair<QString, QString>> lists = {
        {u"skedit"_s, u"收款方式"_s}, {u"khedit"_s, u"客户名称"_s}, {u"cpedit"_s, u"送货车牌"_s},
        {u"ywedit"_s, u"业务员"_s},   {u"ztedit"_s, u"状态"_s},     {u"qhedit"_s, u"签回人员"_s},
        {u"kdedit"_s, u"开单人员"_s},
    };
    try {
        for (const auto &[edit, field] : lists)
            filterField(edit)->setItems(m_records.distinctValues(field));
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
    }
}

RecordFilters RecordsPage::filters() const
{
    RecordFilters f;
    f.smart = locedit->text();
    f.dateFrom = rqedit->text();
    f.dateTo = TqEdit->text();
    f.customer = khedit->text();
    f.plate = cpedit->text();
    f.state = ztedit->text();
    f.signer = qhedit->text();
    f.writer = kdedit->text();
    f.salesman = ywedit->text();
    f.payment = skedit->text();
    return f;
}

qint64 RecordsPage::currentNoteKey() const
{
    const int row = shdgrid->currentRow();
    return row < 0 ? 0 : keyOf(shdgrid->row(row));
}

// ---- the note list ----------------------------------------------------------------------------------

void RecordsPage::QueryDeliveryRecords()
{
    runQuery(true);
}

void RecordsPage::runQuery(bool warnDates)
{
    const RecordFilters f = filters();
    try {
        DeliveryRecords::dateRange(f);
        m_warnedDates.clear();
    } catch (const core::UserError &e) {
        // A date being typed is not yet an error: the list waits until it reads, and the
        // warning comes when the box is left (once per unreadable text).
        const QString range = f.dateFrom + u'\n' + f.dateTo;
        if (warnDates && range != m_warnedDates) {
            m_warnedDates = range;
            ui::Dialogs::instance().show(this, e);
        }
        return;
    }
    m_source = Source::Filters;
    m_filters = f;
    m_order.clear();
    load();
}

void RecordsPage::load()
{
    m_pendingLine = -1;
    QVector<NoteRow> rows;
    try {
        switch (m_source) {
        case Source::None:
            break;
        case Source::All:
            rows = m_records.allNotes(m_order, nullptr, PageSize);
            break;
        case Source::Customer:
            rows = m_records.customerNotes(m_customer, m_order, nullptr, PageSize);
            break;
        case Source::Filters:
            rows = m_records.QueryDeliveryRecords(m_filters, m_order, nullptr, PageSize);
            break;
        }
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
        return;
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        return;
    }
    m_more = rows.size() == PageSize;
    if (m_order.isEmpty())
        shdgrid->clearSortMarkers();
    m_linesNote = -1; // the lines are read again whatever note becomes current
    shdgrid->setRows(std::move(rows));
    m_totalPending = true;
    m_totalTimer->start();
    showTotal();
    shdTdstDataChange();
}

bool RecordsPage::fetchMore()
{
    if (!m_more)
        return false;
    QVector<NoteRow> rows;
    if (shdgrid->rowCount() == 0)
        return false;
    const NoteRow last = shdgrid->row(shdgrid->rowCount() - 1);
    try {
        switch (m_source) {
        case Source::None:
            break;
        case Source::All:
            rows = m_records.allNotes(m_order, &last, PageSize);
            break;
        case Source::Customer:
            rows = m_records.customerNotes(m_customer, m_order, &last, PageSize);
            break;
        case Source::Filters:
            rows = m_records.QueryDeliveryRecords(m_filters, m_order, &last, PageSize);
            break;
        }
    } catch (const core::UserError &e) {
        m_more = false;
        ui::Dialogs::instance().show(this, e);
        return false;
    } catch (const data::DbError &e) {
        m_more = false;
        ui::Dialogs::instance().show(this, e);
        return false;
    }
    m_more = rows.size() == PageSize;
    for (NoteRow &row : rows)
        shdgrid->appendRow(row);
    return !rows.isEmpty();
}

void RecordsPage::updateTotal()
{
    if (!m_totalPending)
        return;
    m_totalTimer->stop();
    m_totalPending = false;
    try {
        switch (m_source) {
        case Source::None:
            m_total = 0;
            break;
        case Source::All:
            m_total = m_records.allNotesTotal();
            break;
        case Source::Customer:
            m_total = m_records.customerNotesTotal(m_customer);
            break;
        case Source::Filters:
            m_total = m_records.recordsTotal(m_filters);
            break;
        }
    } catch (const core::UserError &e) {
        m_total = 0;
        ui::Dialogs::instance().show(this, e);
    } catch (const data::DbError &e) {
        m_total = 0;
        ui::Dialogs::instance().show(this, e);
    }
    showTotal();
}

void RecordsPage::showTotal()
{
    const ui::ColumnSpec *col = shdgrid->column(Total);
    const bool blank = m_totalPending || shdgrid->rowCount() == 0 || !col;
    shdgrid->setFooterText(Total, blank ? QString() : ui::NumberFormat::display(m_total, *col));
}

void RecordsPage::shdgridTitleBtnClick(const QString &field, Qt::SortOrder order)
{
    if (!m_more) {
        // Everything the query selected is in the list: sort it where it is.
        shdgrid->sortLocally(field, order);
        for (int i = 0; i < m_order.size(); ++i)
            if (m_order.at(i).field == field)
                m_order.remove(i--);
        m_order.prepend({field, order});
        shdTdstDataChange();
        return;
    }
    // Part of a long list is read: the database sorts it the same way, the earlier
    // orders breaking ties as a stable sort of the whole list would.
    for (int i = 0; i < m_order.size(); ++i)
        if (m_order.at(i).field == field)
            m_order.remove(i--);
    m_order.prepend({field, order});
    load();
    shdgrid->setSortMarker(field, order);
}

void RecordsPage::shdgridEnter()
{
    cpgrid->setReadOnly(true);
}

int RecordsPage::rowOfNote(qint64 rid) const
{
    const QVector<QVariantMap> &rows = shdgrid->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (keyOf(rows.at(i)) == rid)
            return i;
    return -1;
}

void RecordsPage::showNote(int row, const NoteRow &note)
{
    if (row < 0)
        return;
    const NoteRow current = shdgrid->row(row);
    if (!m_totalPending) // else the sum still to be read sees the change itself
        m_total = core::round4(m_total + note.value(Total).toDouble() - current.value(Total).toDouble());
    for (auto it = note.constBegin(); it != note.constEnd(); ++it)
        if (!sameValue(current.value(it.key()), it.value()))
            shdgrid->setValue(row, it.key(), it.value());
    shdgrid->view()->viewport()->update(); // the whole row takes the state's colour
    showTotal();
}

void RecordsPage::shdTdstDataChange()
{
    const qint64 rid = currentNoteKey();
    m_pendingLine = -1;
    m_linesNote = rid;
    if (rid == 0) {
        cpgrid->setRows({});
        return;
    }
    try {
        cpgrid->setRows(m_records.lines(shdgrid->value(shdgrid->currentRow(), Number).toString()));
    } catch (const data::DbError &e) {
        cpgrid->setRows({});
        ui::Dialogs::instance().show(this, e);
    }
}

// ---- state commands ---------------------------------------------------------------------------------

void RecordsPage::BitBtn6Click()
{
    editztMENU->popup(QCursor::pos());
}

void RecordsPage::runState(StateCommand command)
{
    try {
        DeliveryRecords::checkGate(m_session, command);
        const qint64 rid = currentNoteKey();
        if (rid == 0)
            return;
        const NoteRow note = m_records.applyState(m_session, command, rid);
        showNote(shdgrid->currentRow(), note);
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
    }
    shdTdstDataChange();
}

void RecordsPage::MenuItem1Click()
{
    runState(StateCommand::Unprinted);
}

void RecordsPage::MenuItem2Click()
{
    runState(StateCommand::Printed);
}

void RecordsPage::MenuItem3Click()
{
    runState(StateCommand::SignedBack);
}

void RecordsPage::N17Click()
{
    runState(StateCommand::Posted);
}

void RecordsPage::YI1Click()
{
    runState(StateCommand::Paid);
}

void RecordsPage::N18Click()
{
    runState(StateCommand::Void);
}

void RecordsPage::N19Click()
{
    const int row = shdgrid->currentRow();
    const qint64 rid = currentNoteKey();
    if (rid != 0) {
        ui::Dialogs::guarded(this, [&] {
            m_records.checkDeletable(rid);
            if (ui::Dialogs::instance().question(this, u"提示信息"_s,
                                                 u"您是否真的要删除这笔送货单记录吗?"_s)) {
                m_records.deleteNote(rid);
                if (!m_totalPending)
                    m_total = core::round4(m_total - shdgrid->value(row, Total).toDouble());
                shdgrid->removeRow(row);
                showTotal();
            }
        });
    }
    shdTdstDataChange();
}

// ---- reprint ------------------------------------------------------------------------------------------

void RecordsPage::setChooser(TSprnForm *chooser)
{
    QPointer<TSprnForm> form(chooser);
    m_reprinter = [form](const Reprint &reprint) {
        if (!form)
            return;
        form->setPrintData(printDataOf(reprint));
        form->exec();
    };
}

NotePrintData RecordsPage::printDataOf(const Reprint &reprint)
{
    NotePrintData data;
    data.mode = NotePrintData::savedMode();
    data.header = reprint.note;
    data.lines = reprint.lines;
    data.dateText = reprint.note.value(u"日期"_s).toString();
    data.number = reprint.note.value(Number).toString();
    data.capitals = reprint.note.value(u"大写金额"_s).toString();
    data.total = reprint.note.value(u"总金额"_s).toDouble();
    return data;
}

void RecordsPage::BitBtn7Click()
{
    const qint64 rid = currentNoteKey();
    if (rid == 0)
        return;
    Reprint reprint;
    if (!ui::Dialogs::guarded(this, [&] {
            bool deduct = false;
            if (m_records.asksDeduction(rid))
                deduct = ui::Dialogs::instance().question(this, Caption, u"是否扣除预存金额?"_s);
            reprint = m_records.prepareReprint(rid, deduct);
        }))
        return;
    showNote(rowOfNote(rid), reprint.note);
    if (m_reprinter)
        m_reprinter(reprint);
    // A report run closes the lines: read them again.
    shdTdstDataChange();
    Q_EMIT reprinted(reprint.note.value(Customer).toString());
}

// ---- lines ----------------------------------------------------------------------------------------------

bool RecordsPage::refuseLines(LineCommand command)
{
    const qint64 rid = currentNoteKey();
    if (rid == 0)
        return true;
    try {
        m_records.checkLinesEditable(rid, command);
        return false;
    } catch (const core::UserError &e) {
        cpgrid->setReadOnly(true);
        ui::Dialogs::instance().show(this, e);
    } catch (const data::DbError &e) {
        cpgrid->setReadOnly(true);
        ui::Dialogs::instance().show(this, e);
    }
    return true;
}

void RecordsPage::N27Click()
{
    if (refuseLines(LineCommand::Add) || !storePendingLine())
        return;
    cpgrid->setReadOnly(false);
    ui::Dialogs::guarded(this, [&] {
        const int at = cpgrid->appendRow(m_records.newLine(m_linesNote));
        m_pendingLine = at;
        cpgrid->setCurrent(at, u"商品编号"_s);
        cpgrid->setFocus(Qt::OtherFocusReason);
    });
}

void RecordsPage::N25Click()
{
    if (refuseLines(LineCommand::Change))
        return;
    cpgrid->setReadOnly(false);
    const int row = cpgrid->currentRow();
    if (row < 0)
        return;
    markPending(row);
    cpgrid->setFocus(Qt::OtherFocusReason);
}

void RecordsPage::N26Click()
{
    if (refuseLines(LineCommand::Remove))
        return;
    cpgrid->setReadOnly(false);
    const int row = cpgrid->currentRow();
    if (row < 0)
        return;
    if (!ui::Dialogs::instance().question(this, Caption, u"您真的要删除这个商品吗?"_s))
        return;
    const qint64 lineRid = keyOf(cpgrid->row(row));
    ui::Dialogs::guarded(this, [&] {
        if (lineRid != 0)
            m_records.deleteLine(m_linesNote, lineRid);
        if (const std::optional<NoteRow> note = m_records.note(m_linesNote))
            showNote(rowOfNote(m_linesNote), *note);
    });
    shdTdstDataChange();
}

void RecordsPage::markPending(int row)
{
    if (m_pendingLine >= 0 && m_pendingLine != row && !storePendingLine())
        return;
    m_pendingLine = row;
}

bool RecordsPage::storePendingLine()
{
    if (m_pendingLine < 0 || m_storing)
        return true;
    if (m_pendingLine >= cpgrid->rowCount()) {
        m_pendingLine = -1;
        return true;
    }
    m_storing = true;
    cpgrid->commitEdit();
    const int row = m_pendingLine;
    bool ok = false;
    ui::Dialogs::guarded(this, [&] {
        const NoteLine stored = m_records.storeLine(m_linesNote, cpgrid->row(row));
        const NoteLine shown = cpgrid->row(row);
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            if (!sameValue(shown.value(it.key()), it.value()))
                cpgrid->setValue(row, it.key(), it.value());
        m_pendingLine = -1;
        if (const std::optional<NoteRow> note = m_records.note(m_linesNote))
            showNote(rowOfNote(m_linesNote), *note);
        ok = true;
    });
    m_storing = false;
    return ok;
}

void RecordsPage::cpgridCellEdited(int row, const QString &field)
{
    markPending(row);
    if (AmountInputs.contains(field))
        cpgrid->setValue(row, Amount, DeliveryRecords::lineAmount(cpgrid->row(row)));
}

void RecordsPage::cpgridCurrentRowChanged(int row)
{
    // Moving to another line writes the one being edited, as leaving a record does.
    if (m_pendingLine < 0 || row == m_pendingLine || m_storing)
        return;
    if (!storePendingLine())
        cpgrid->setCurrent(m_pendingLine);
}

void RecordsPage::cpgridExit()
{
    if (m_pendingLine < 0)
        return;
    cpgrid->commitEdit();
    if (ui::Dialogs::instance().question(this, Caption, u"您修改了这笔记录,要保存吗?"_s)) {
        storePendingLine();
        return;
    }
    // Not saved: the lines show what is stored.
    shdTdstDataChange();
}

} // namespace velmora::delivery
