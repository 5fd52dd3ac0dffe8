/*
 * Lists the saved notes above the lines and history of the selected one, and runs the state,
 * delete and reprint commands on it. Queries go through showQuery and load, which reads the first
 * page in the background; pageRead fills the grid, and listed then starts a timer for the separate
 * reading of the sum. A change of row leads to shdTdstDataChange, which renews lines and history.
 * m_total counts only while m_totalPending is false; commands that alter a listed note either
 * adjust it or have it read again.
 */
#include "delivery/RecordsPage.h"

#include "core/Money.h"
#include "core/NoteState.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/History.h"
#include "data/WorkerRead.h"
#include "delivery/DeliveryTexts.h"
#include "delivery/RecordsFilterPanel.h"
#include "delivery/RecordsLinesPanel.h"
#include "delivery/TSprnForm.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/GridView.h"
#include "ui/HistoryPanel.h"
#include "ui/HistoryTabs.h"
#include "ui/MenuAction.h"
#include "ui/NumberFormat.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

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
    // A row without a key gives 0, which the page treats as "no note".
    return row.value(Key).toLongLong();
}

} // namespace

RecordsPage::RecordsPage(data::Database &db, QWidget *parent) : QWidget(parent), m_db(db), m_records(db)
{
    setObjectName(u"RecordsPage"_s);
    setAccessibleName(u"客户送货单记录"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    Panel9 = new RecordsFilterPanel(m_records, this);
    connect(Panel9, &RecordsFilterPanel::changed, this, &RecordsPage::runQuery);
    connect(Panel9->BitBtn6, &QPushButton::clicked, this, &RecordsPage::BitBtn6Click);
    connect(Panel9->BitBtn7, &QPushButton::clicked, this, &RecordsPage::BitBtn7Click);
    layout->addWidget(Panel9);
    buildList();
    layout->addWidget(shdgrid);
    m_linesPanel = new RecordsLinesPanel(m_records, this);
    // The signal carries a note and no row, so the row is looked up by rid.
    connect(m_linesPanel, &RecordsLinesPanel::noteChanged, this,
            [this](const NoteRow &note) { showNote(rowOfNote(keyOf(note)), note); });
    // The note's lines, and beside them its history.
    std::tie(mxTabs, historyPanel) =
        ui::makeHistoryTabs(u"mxTabs"_s, m_linesPanel, u"商品明细"_s, u"商品明细与历史"_s, this);
    // The history is read only while its tab is in front, so bringing it there has to trigger the
    // reading.
    connect(mxTabs, &QTabWidget::currentChanged, this, [this](int) { showHistory(); });
    layout->addWidget(mxTabs, 1);
    buildMenus();

    m_totalTimer = new QTimer(this);
    // Each start begins the delay anew. When queries follow one another quickly, as during typing,
    // only the last one has its sum read.
    m_totalTimer->setSingleShot(true);
    m_totalTimer->setInterval(TotalDelayMs);
    connect(m_totalTimer, &QTimer::timeout, this, &RecordsPage::updateTotal);
}

RecordsPage::~RecordsPage()
{
    // Its thread ends first: no sum arrives for a page that is going.
    m_totalRead.reset();
    // The callback of this reading fills shdgrid, so it must end as well before the widgets are
    // detached.
    m_pageRead.reset();
    ui::detachChildren(this);
}

namespace {

// What a reading threw, but for its being stopped (the next query came).
void rethrowUnlessCancelled(std::exception_ptr failure)
{
    // A cancelled reading returns normally, as if nothing had failed. Exceptions other than
    // DbError are not caught here and reach the caller, which runs this inside guarded.
    try {
        std::rethrow_exception(failure);
    } catch (const data::DbError &e) {
        if (!e.isCancelled())
            throw;
    }
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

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
    // This column stands directly left of the total, so its footer text labels the sum.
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
    // The colour is worked out from the row's own state, so a changed state needs no more than a
    // repaint.
    shdgrid->setRowBackground(
        [](const QVariantMap &row) { return stateColour(row.value(State).toString()); });
    connect(shdgrid, &ui::DataGrid::sortRequested, this, &RecordsPage::shdgridTitleBtnClick);
    connect(shdgrid, &ui::DataGrid::currentRowChanged, this, &RecordsPage::shdTdstDataChange);
    connect(shdgrid, &ui::DataGrid::focusEntered, this, &RecordsPage::shdgridEnter);
}

void RecordsPage::buildMenus()
{
    editztMENU = new QMenu(this);
    editztMENU->setObjectName(u"editztMENU"_s);
    MenuItem1 =
        ui::addMenuAction(editztMENU, u"MenuItem1"_s, u"未打印 &W"_s, this, &RecordsPage::MenuItem1Click);
    MenuItem2 =
        ui::addMenuAction(editztMENU, u"MenuItem2"_s, u"已打印 &Y"_s, this, &RecordsPage::MenuItem2Click);
    MenuItem3 =
        ui::addMenuAction(editztMENU, u"MenuItem3"_s, u"已签回 &Q"_s, this, &RecordsPage::MenuItem3Click);
    N17 = ui::addMenuAction(editztMENU, u"N17"_s, u"已过账 &G"_s, this, &RecordsPage::N17Click);
    YI1 = ui::addMenuAction(editztMENU, u"YI1"_s, u"已收款 &S"_s, this, &RecordsPage::YI1Click);
    N18 = ui::addMenuAction(editztMENU, u"N18"_s, u"已作废 &F"_s, this, &RecordsPage::N18Click);
    N19 = ui::addMenuAction(editztMENU, u"N19"_s, u"删除   &D"_s, this, &RecordsPage::N19Click);
}

ui::DataGrid *RecordsPage::lineGrid() const
{
    return m_linesPanel->cpgrid;
}

QColor RecordsPage::stateColour(const QString &state)
{
    const unsigned rgb = core::NoteState::colour(state);
    // 0 stands for no colour and becomes an invalid QColor. Passed on as a QRgb it would turn into
    // opaque black, because that constructor ignores alpha.
    return rgb == 0 ? QColor() : QColor(QRgb(rgb));
}

// ---- main window interface ---------------------------------------------------------------------

void RecordsPage::activate()
{
    // Coming back to the page keeps the list as it was. Only a page that has had no query yet
    // starts with all notes.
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
    // The selected note is remembered by its rid, as its row can be another one after the new
    // reading.
    load(currentNoteKey());
}

void RecordsPage::setDefaultDateRange(const QDate &today)
{
    Panel9->setDefaultDateRange(today);
}

void RecordsPage::reloadLists()
{
    Panel9->reloadLists();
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
    const RecordFilters f = Panel9->filters();
    try {
        // Called only for its refusal; the result is not used. Unreadable dates throw here, before
        // anything in the list is touched.
        DeliveryRecords::dateRange(f);
        // Once the dates can be read, the same bad text typed again later is worth a new warning.
        m_warnedDates.clear();
    } catch (const core::UserError &e) {
        // A date being typed is not yet an error: the list waits until it reads, and the
        // warning comes when the box is left (once per unreadable text).
        const QString range = f.dateFrom + u'\n' + f.dateTo;
        // Pressing Enter and then leaving the box asks twice with the same text, yet only the
        // first time brings the message. The line break between the two dates keeps pairs such as
        // "1", "23" and "12", "3" apart.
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
    m_query = std::move(query);
    load();
}

void RecordsPage::load(qint64 keep)
{
    // The list is about to be replaced, so a line still being edited is forgotten without a
    // question. Commands that must keep it settle it beforehand.
    m_linesPanel->dropPendingLine();
    shdgrid->setFooterText(Number, QString());
    if (!m_query) {
        // A page still being read for an earlier query must not arrive in the emptied list.
        m_pageRead.drop();
        shdgrid->clear();
        listed(keep);
        return;
    }
    // The limits of the page go into a copy, so m_query goes on describing the whole selection, as
    // the sum and the later pages need it.
    RecordsQuery first = *m_query;
    first.after.reset();
    first.limit = shdgrid->model()->pageSize();
    // A page that comes within s_quickPageMs has been handled by pageRead before this returns
    // true, and the old rows give way to the new ones in one step. Otherwise the code below shows
    // a waiting state. The lambda holds its own copy of the query and uses the connection it is
    // given, not m_records.
    const bool quick = m_pageRead.read(
        [first](data::Database &db) { return DeliveryRecords(db).queryDeliveryRecords(first); },
        s_quickPageMs,
        [this, keep](QVector<NoteRow> rows, std::exception_ptr failure) {
            pageRead(std::move(rows), failure, keep);
        });
    if (quick)
        return;
    // Nothing of the query before stays listed under the new one; its sum is read once it is.
    shdgrid->clear();
    dropTotal();
    m_totalTimer->stop();
    // Pending without a running timer or reading: the footer stays blank until listed starts the
    // timer for the new rows.
    m_totalPending = true;
    showTotal();
    shdgrid->setFooterText(Number, u"正在查询……"_s);
    // With the grid empty the current key is 0, so the lines and the history are cleared too.
    shdTdstDataChange();
}

void RecordsPage::pageRead(QVector<NoteRow> rows, std::exception_ptr failure, qint64 keep)
{
    shdgrid->setFooterText(Number, QString());
    // An error is shown and ends here. A cancelled reading passes guarded silently, so failure is
    // tested once more to keep it from reaching listed; the rows and the sum are then left to the
    // query that replaced it.
    if (!ui::Dialogs::guarded(this,
                              [&] {
                                  if (failure)
                                      rethrowUnlessCancelled(failure);
                                  else
                                      shdgrid->setPages(std::move(rows), pageReader());
                              }) ||
        failure)
        return;
    listed(keep);
}

// The pages after the first, read as the list is scrolled.
ui::PagedRowModel::Reader RecordsPage::pageReader()
{
    // The reader keeps its own copy of the query. Pages fetched later therefore continue the
    // selection the list began with, even if m_query has changed since.
    return [this, query = *m_query](const std::optional<NoteRow> &after, int limit) {
        RecordsQuery page = query;
        page.after = after;
        page.limit = limit;
        return m_records.queryDeliveryRecords(page);
    };
}

void RecordsPage::listed(qint64 keep)
{
    // After a click on a title the query carries an order and the marker stays; a new query has
    // none, so an old marker would be wrong.
    if (!m_query || m_query->order.isEmpty())
        shdgrid->clearSortMarkers();
    // The sum of the query before is not wanted any more, whether it is being read or not.
    dropTotal();
    m_totalPending = true;
    m_totalTimer->start();
    showTotal();
    // Only rows already read are searched. A note beyond the first page is not found, and the
    // selection is then left alone.
    if (const int row = keep == 0 ? -1 : rowOfNote(keep); row >= 0)
        shdgrid->setCurrent(row);
    shdTdstDataChange();
}

bool RecordsPage::allLoaded() const
{
    return shdgrid->model()->allLoaded();
}

bool RecordsPage::fetchMore()
{
    return shdgrid->model()->readPage();
}

void RecordsPage::updateTotal()
{
    // Returns when the sum is up to date or already being read, so two readings never run side by
    // side.
    if (!m_totalPending || m_totalRead.pending())
        return;
    // The call can also come from restartTotal, not just from the timer; a timer still running
    // would ask a second time.
    m_totalTimer->stop();
    if (!m_query) {
        m_totalPending = false;
        m_total = 0;
        showTotal();
        return;
    }
    // A sum that comes at once shows at once, as when it was read in place; a longer one
    // arrives while the user goes on typing.
    m_totalRead.read([query = *m_query](data::Database &db) { return DeliveryRecords(db).queryTotal(query); },
                     QuickTotalMs,
                     [this](double total, std::exception_ptr failure) {
                         m_totalPending = false;
                         m_total = 0;
                         if (failure)
                             ui::Dialogs::guarded(this, [&] { rethrowUnlessCancelled(failure); });
                         else
                             m_total = total;
                         showTotal();
                     });
}

// Called after a stored note has changed while the sum is pending. If just the timer is running,
// nothing is needed: the sum will be read later and includes the change.
void RecordsPage::restartTotal()
{
    // A sum being read may have been read before this change: it is read again.
    if (!m_totalRead.pending())
        return;
    // The old reading has to go first, since updateTotal returns at once while one is pending.
    // m_totalPending stays true, so the new reading does start.
    dropTotal();
    updateTotal();
}

void RecordsPage::dropTotal()
{
    m_totalRead.drop();
}

void RecordsPage::showTotal()
{
    const ui::ColumnSpec *col = shdgrid->column(Total);
    // An outdated or missing sum shows as blank and not as 0, which could be taken for a real
    // result.
    const bool blank = m_totalPending || shdgrid->rowCount() == 0 || !col;
    shdgrid->setFooterText(Total, blank ? QString() : ui::NumberFormat::display(m_total, *col));
}

void RecordsPage::shdgridTitleBtnClick(const QString &field, Qt::SortOrder order)
{
    // The clicked key first; the earlier ones break its ties, as a stable sort of the
    // whole list would.
    if (m_query) {
        // With the order 客户名称 ascending, 日期 descending, a click for 日期 ascending gives 日期
        // ascending, 客户名称 ascending. The order is kept in the query even when the list is sorted
        // in place, so a later refresh returns the same order.
        RecordOrder &keys = m_query->order;
        // After a removal i steps back, so the entry that moves up is not skipped.
        for (int i = 0; i < keys.size(); ++i)
            if (keys.at(i).field == field)
                keys.remove(i--);
        keys.prepend({field, order});
    }
    if (allLoaded()) {
        // Everything the query selected is in the list: sort it where it is.
        shdgrid->sortLocally(field, order);
        // The note at the current row may be another one after sorting, so lines and history are
        // read for it again.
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
    // A plain search over the rows read so far: -1 can also mean that the note lies on a page not
    // yet fetched.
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
    // Taken before setChangedValues overwrites the row, because the sum needs the old amount.
    const NoteRow current = shdgrid->row(row);
    // The sum is moved by the difference instead of being read again: with a sum of 1000, a note
    // going from 200 to 150 leaves 950. Rounding to four places keeps floating-point errors from
    // piling up over many changes.
    if (!m_totalPending) // else the sum still to be read sees the change itself
        m_total = core::round4(m_total + note.value(Total).toDouble() - current.value(Total).toDouble());
    else
        restartTotal();
    shdgrid->setChangedValues(row, note);
    shdgrid->view()->viewport()->update(); // the whole row takes the state's colour
    showTotal();
    showHistory();
}

void RecordsPage::shdTdstDataChange()
{
    // Also called after commands that leave the row where it is, since the stored lines may have
    // changed beneath it.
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
    // The history is looked up by the note's number, not by its rid.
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
        // The session is checked before the selection, so a refusal appears even when no note is
        // selected.
        DeliveryRecords::checkGate(m_session, command);
        const qint64 rid = currentNoteKey();
        if (rid == 0)
            return;
        // A refused change throws here, which skips the update of the row. The reading of the
        // lines after guarded takes place either way.
        const NoteRow note = m_records.applyState(m_session, command, rid);
        showNote(shdgrid->currentRow(), note);
    });
    shdTdstDataChange();
}

void RecordsPage::N19Click()
{
    if (!m_linesPanel->settlePendingLine())
        return;
    const int row = shdgrid->currentRow();
    const qint64 rid = currentNoteKey();
    if (rid != 0) {
        ui::Dialogs::guarded(this, [&] {
            // Checked before the question, so the user is not asked to confirm a deletion that
            // would then be refused.
            m_records.checkDeletable(rid);
            if (ui::Dialogs::instance().question(this, texts::question(),
                                                 u"您是否真的要删除这笔送货单记录吗?"_s)) {
                m_records.deleteNote(rid);
                // This comes after deleteNote, so a failed deletion leaves the sum alone, and
                // before removeRow, because the amount is taken from the row. Deleting a note of
                // 200 from a sum of 1000 leaves 800.
                if (!m_totalPending)
                    m_total = core::round4(m_total - shdgrid->value(row, Total).toDouble());
                else
                    restartTotal();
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
    // The page does not own the form. QPointer turns null when the form is destroyed, and a
    // reprint then simply opens nothing.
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
    // This is the total that NotePrinter::linesAddingUp compares with the lines: a note of 90 with
    // lines adding up to 100 gets one more line of -10.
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
    // Check, question and preparation share one guarded call, so a failure in any of them ends the
    // command before the chooser opens. If no question is needed, deduct stays false.
    if (!ui::Dialogs::guarded(this, [&] {
            bool deduct = false;
            if (m_records.asksDeduction(rid))
                deduct = ui::Dialogs::instance().question(this, texts::info(), texts::deductPrepaid());
            reprint = m_records.prepareReprint(m_session, rid, deduct);
        }))
        return;
    // The list takes over the prepared note before the chooser opens, so it is already right if
    // the user closes the chooser without printing.
    showNote(rowOfNote(rid), reprint.note);
    if (m_reprinter)
        m_reprinter(reprint);
    // A report run closes the lines: read them again.
    shdTdstDataChange();
    // Sent once the chooser has returned, whatever was done in it, and also when none has been
    // set.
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
    // The outcome is not passed back here. Commands that depend on it call settlePendingLine and
    // stop when it returns false.
    m_linesPanel->cpgridExit();
}

} // namespace velmora::delivery
