#include "delivery/RecordsPage.h"
#include "core/NoteState.h"
#include "delivery/DeliveryTexts.h"

#include "core/Money.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/History.h"
#include "delivery/RecordsLinesPanel.h"
#include "delivery/TSprnForm.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/FilterField.h"
#include "ui/GridView.h"
#include "ui/HistoryPanel.h"
#include "ui/NumberFormat.h"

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
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString Key = u"rid"_s;
const QString Number = u"送货单号"_s;
const QString Customer = u"客户名称"_s;
const QString State = u"状态"_s;
const QString Total = u"总金额"_s;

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
    buildList();
    layout->addWidget(shdgrid);
    m_linesPanel = new RecordsLinesPanel(m_records, this);
    cpgrid = m_linesPanel->cpgrid;
    mxxgpop = m_linesPanel->mxxgpop;
    N27 = m_linesPanel->N27;
    N25 = m_linesPanel->N25;
    N26 = m_linesPanel->N26;
    connect(m_linesPanel, &RecordsLinesPanel::noteChanged, this,
            [this](const NoteRow &note) { showNote(rowOfNote(keyOf(note)), note); });
    // The note's lines, and beside them its history.
    mxTabs = new QTabWidget(this);
    mxTabs->setObjectName(u"mxTabs"_s);
    mxTabs->setDocumentMode(true);
    mxTabs->addTab(m_linesPanel, u"商品明细"_s);
    historyPanel = new ui::HistoryPanel(this);
    mxTabs->addTab(historyPanel, u"历史"_s);
    ui::nameDocumentTabs(mxTabs, u"商品明细与历史"_s);
    connect(mxTabs, &QTabWidget::currentChanged, this, [this](int) { showHistory(); });
    layout->addWidget(mxTabs, 1);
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
    place(0, 0, u"智能查询："_s, locedit, 140);
    ui::FilterField *from = makeField(true, u"rqedit"_s, u"sfd"_s, u"日期从："_s, rqedit, sfd);
    place(0, 1, u"日期从："_s, from, 110);
    ui::FilterField *to = makeField(true, u"TqEdit"_s, u"std"_s, u"日期到："_s, TqEdit, std);
    place(0, 2, u"日期到："_s, to, 110);
    ui::FilterField *pay = makeField(false, u"skedit"_s, u"skloc"_s, u"收款方式："_s, skedit, skloc);
    place(0, 3, u"收款方式："_s, pay, 100);

    // Row 2: who and where.
    place(1, 0, u"客户名称："_s, makeField(false, u"khedit"_s, u"skh"_s, u"客户名称："_s, khedit, skh), 140);
    place(1, 1, u"车牌："_s, makeField(false, u"cpedit"_s, u"scp"_s, u"车牌："_s, cpedit, scp), 110);
    place(1, 2, u"业务员："_s, makeField(false, u"ywedit"_s, u"syw"_s, u"业务员："_s, ywedit, syw), 110);
    place(1, 3, u"状态："_s, makeField(false, u"ztedit"_s, u"szt"_s, u"状态："_s, ztedit, szt), 100);

    // Row 3: the people, then the commands.
    place(2, 0, u"签回人："_s, makeField(false, u"qhedit"_s, u"sqh"_s, u"签回人："_s, qhedit, sqh), 140);
    place(2, 1, u"开单人："_s, makeField(false, u"kdedit"_s, u"skd"_s, u"开单人："_s, kdedit, skd), 110);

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

void RecordsPage::buildList()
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
    const unsigned rgb = core::NoteState::colour(state);
    return rgb == 0 ? QColor() : QColor(QRgb(rgb));
}

// ---- main window interface ---------------------------------------------------------------------

void RecordsPage::activate()
{
    if (m_query)
        return;
    showAllNotes();
    reloadLists();
}

void RecordsPage::showAllNotes()
{
    showQuery({.source = RecordSource::All});
}

void RecordsPage::showCustomerNotes(const QString &customerName)
{
    showQuery({.source = RecordSource::Customer, .customer = customerName});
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
    // Each list is read when its drop-down first opens after this: a distinct scan of years of
    // notes at every login and after every saved note would keep the user waiting.
    static const QList<std::pair<QString, QString>> lists = {
        {u"skedit"_s, u"收款方式"_s}, {u"khedit"_s, u"客户名称"_s}, {u"cpedit"_s, u"送货车牌"_s},
        {u"ywedit"_s, u"业务员"_s},   {u"ztedit"_s, u"状态"_s},     {u"qhedit"_s, u"签回人员"_s},
        {u"kdedit"_s, u"开单人员"_s},
    };
    for (const auto &[edit, field] : lists) {
        ui::FilterField *box = filterField(edit);
        if (m_listsSourced)
            box->markStale();
        else
            box->setItemSource([this, field]() -> std::optional<QStringList> {
                QStringList values;
                if (!ui::Dialogs::guarded(this, [&] { values = m_records.distinctValues(field); }))
                    return std::nullopt;
                return values;
            });
    }
    m_listsSourced = true;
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
    showQuery({.source = RecordSource::Filters, .filters = f});
}

// A new query is listed in its own order, from its first page.
void RecordsPage::showQuery(RecordsQuery query)
{
    query.limit = PageSize;
    m_query = std::move(query);
    load();
}

void RecordsPage::load()
{
    m_linesPanel->dropPendingLine();
    QVector<NoteRow> rows;
    if (m_query && !ui::Dialogs::guarded(this, [&] { rows = m_records.queryDeliveryRecords(*m_query); }))
        return;
    m_more = rows.size() == PageSize;
    if (!m_query || m_query->order.isEmpty())
        shdgrid->clearSortMarkers();
    shdgrid->setRows(std::move(rows));
    m_totalPending = true;
    m_totalTimer->start();
    showTotal();
    shdTdstDataChange();
}

bool RecordsPage::fetchMore()
{
    if (!m_more || !m_query || shdgrid->rowCount() == 0)
        return false;
    RecordsQuery next = *m_query;
    next.after = shdgrid->row(shdgrid->rowCount() - 1);
    QVector<NoteRow> rows;
    m_more = false; // no second read while a failure is being shown
    if (!ui::Dialogs::guarded(this, [&] { rows = m_records.queryDeliveryRecords(next); }))
        return false;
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
    m_total = 0;
    if (m_query)
        ui::Dialogs::guarded(this, [&] { m_total = m_records.queryTotal(*m_query); });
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
    // The clicked key first; the earlier ones break its ties, as a stable sort of the
    // whole list would.
    if (m_query) {
        RecordOrder &keys = m_query->order;
        for (int i = 0; i < keys.size(); ++i)
            if (keys.at(i).field == field)
                keys.remove(i--);
        keys.prepend({field, order});
    }
    if (!m_more) {
        // Everything the query selected is in the list: sort it where it is.
        shdgrid->sortLocally(field, order);
        shdTdstDataChange();
        return;
    }
    // Part of a long list is read: the database sorts it the same way.
    load();
    shdgrid->setSortMarker(field, order);
}

void RecordsPage::shdgridEnter()
{
    m_linesPanel->closeForEditing();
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
    shdgrid->setChangedValues(row, note);
    shdgrid->view()->viewport()->update(); // the whole row takes the state's colour
    showTotal();
    showHistory();
}

void RecordsPage::shdTdstDataChange()
{
    const qint64 rid = currentNoteKey();
    m_linesPanel->showNoteLines(rid, rid == 0 ? QString()
                                              : shdgrid->value(shdgrid->currentRow(), Number).toString());
    showHistory();
}

void RecordsPage::showHistory()
{
    if (mxTabs->currentWidget() != historyPanel)
        return;
    const qint64 rid = currentNoteKey();
    if (rid == 0) {
        historyPanel->clear();
        return;
    }
    const QString number = shdgrid->value(shdgrid->currentRow(), Number).toString();
    QVector<QVariantMap> rows;
    if (ui::Dialogs::guarded(this, [&] { rows = data::History(m_db).rowsOf(data::History::Note, number); }))
        historyPanel->show(u"送货单 "_s + number, rows);
}

// ---- state commands ---------------------------------------------------------------------------------

void RecordsPage::BitBtn6Click()
{
    editztMENU->popup(QCursor::pos());
}

void RecordsPage::runState(StateCommand command)
{
    // The lines are read again afterwards: a line being edited is settled first.
    if (!m_linesPanel->settlePendingLine())
        return;
    ui::Dialogs::guarded(this, [&] {
        DeliveryRecords::checkGate(m_session, command);
        const qint64 rid = currentNoteKey();
        if (rid == 0)
            return;
        const NoteRow note = m_records.applyState(m_session, command, rid);
        showNote(shdgrid->currentRow(), note);
    });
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
    if (!m_linesPanel->settlePendingLine())
        return;
    const int row = shdgrid->currentRow();
    const qint64 rid = currentNoteKey();
    if (rid != 0) {
        ui::Dialogs::guarded(this, [&] {
            m_records.checkDeletable(rid);
            if (ui::Dialogs::instance().question(this, texts::question(),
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
    // The reprint reads the stored lines and their total.
    if (!m_linesPanel->settlePendingLine())
        return;
    const qint64 rid = currentNoteKey();
    if (rid == 0)
        return;
    Reprint reprint;
    if (!ui::Dialogs::guarded(this, [&] {
            bool deduct = false;
            if (m_records.asksDeduction(rid))
                deduct = ui::Dialogs::instance().question(this, texts::info(), texts::deductPrepaid());
            reprint = m_records.prepareReprint(m_session, rid, deduct);
        }))
        return;
    showNote(rowOfNote(rid), reprint.note);
    if (m_reprinter)
        m_reprinter(reprint);
    // A report run closes the lines: read them again.
    shdTdstDataChange();
    Q_EMIT reprinted(reprint.note.value(Customer).toString());
}

// ---- lines: the panel's commands under the page's names ----------------------------------------------

void RecordsPage::N27Click()
{
    m_linesPanel->N27Click();
}

void RecordsPage::N25Click()
{
    m_linesPanel->N25Click();
}

void RecordsPage::N26Click()
{
    m_linesPanel->N26Click();
}

void RecordsPage::cpgridExit()
{
    m_linesPanel->cpgridExit();
}

} // namespace velmora::delivery
