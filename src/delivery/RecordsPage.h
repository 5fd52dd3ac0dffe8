#pragma once

#include "data/Session.h"
#include "data/WorkerRead.h"
#include "delivery/DeliveryRecords.h"
#include "delivery/NotePrintData.h"
#include "ui/PagedRowModel.h"

#include <QColor>
#include <QDate>
#include <QWidget>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QAction;
class QMenu;
class QTabWidget;
class QTimer;

namespace velmora::data {
class Database;
} // namespace velmora::data
namespace velmora::ui {
class DataGrid;
class HistoryPanel;
} // namespace velmora::ui

namespace velmora::delivery {

class RecordsFilterPanel;
class RecordsLinesPanel;
class TSprnForm;

// The page "客户送货单记录": the filter panel `Panel9` (a RecordsFilterPanel), the saved notes
// `shdgrid` and the lines of the current note `cpgrid` (a RecordsLinesPanel), the state menu
// behind "送货单操作 &E" and the reprint "送货单打印&P".
//
// The note list is read a page at a time as it is scrolled, so a register of ten years
// opens at once; its footer sums every note the query selects, read when typing pauses. The main window
// drives it: activate() at every activation, showCustomerNotes on a click in the tree, setSession after
// login, setDefaultDateRange at start-up, and the reprinter that opens the format chooser. Errors are shown
// through ui::Dialogs; nothing here throws.
class RecordsPage : public QWidget {
    Q_OBJECT
  public:
    // Opens the format chooser in mode "s" on the note (已打印 by now) and its lines, modally.
    using Reprinter = std::function<void(const Reprint &note)>;

    // db must outlive the page.
    explicit RecordsPage(data::Database &db, QWidget *parent = nullptr);
    ~RecordsPage() override;

    // ---- for the main window ------------------------------------------------------------
    void setSession(const data::Session &session) { m_session = session; }
    const data::Session &session() const { return m_session; }
    // The activation step: the note list (every note) and the drop-down lists are read
    // the first time; later activations keep what is shown.
    void activate();
    // Every note, newest first (the list as the program opens it).
    void showAllNotes();
    // A click in the customer tree: the notes of exactly that customer, newest first.
    // The filter boxes are not touched.
    void showCustomerNotes(const QString &customerName);
    // Reads the list again as it is chosen now (filters, customer or all, and the order),
    // keeping the current note when it is still listed.
    void refresh();
    // The pickers open on today minus 30 days and today; the boxes stay empty.
    void setDefaultDateRange(const QDate &today);
    // The values of the seven filter drop-downs are out of date: each is read again from the
    // saved notes when it next opens.
    void reloadLists();
    // The note lines grid, for the column settings.
    ui::DataGrid *lineGrid() const;
    void setReprinter(Reprinter reprinter) { m_reprinter = std::move(reprinter); }
    // The format chooser shared with the delivery page: a reprint fills it in mode "s" and
    // shows it modally. Not owned; it must outlive the page.
    void setChooser(TSprnForm *chooser);
    // What a reprint hands the chooser: the note's row and lines, its 日期, 送货单号 and 大写金额.
    static NotePrintData printDataOf(const Reprint &reprint);

    DeliveryRecords &records() { return m_records; }
    // The key of the current note, 0 when the list is empty.
    qint64 currentNoteKey() const;
    // Whether every note of the query has been read into the list.
    bool allLoaded() const;
    // Reads the next page of notes into the list; false when there was none.
    bool fetchMore();
    // The footer's sum over every note the query selects is read once typing pauses (a full
    // pass over a long register), on a connection of the page's own so that typing goes on;
    // the next query cancels it. This starts that reading now when it is still due; the sum
    // shows when it arrives (totalPending() is false from then on).
    void updateTotal();
    bool totalPending() const { return m_totalPending; }
    static constexpr int TotalDelayMs = 150;
    // How long a keystroke waits for the footer's sum before it arrives on its own.
    static constexpr int QuickTotalMs = 50;
    // The list's first page is read on a connection of the page's own too: one that comes within
    // this long shows at once, as when it was read in place; a longer one leaves the list empty,
    // its footer saying "正在查询……", while the user goes on (the next query drops it), and
    // shows when it arrives (pagePending() is false from then on). Tests set -1: never wait.
    static constexpr int QuickPageMs = 100;
    static void setQuickPageMs(int ms) { s_quickPageMs = ms; }
    bool pagePending() const { return m_pageRead.pending(); }

    // The background of a note's row by its state; invalid for "已收款" and other texts.
    static QColor stateColour(const QString &state);
    static constexpr int PageSize = ui::PagedRowModel::DefaultPageSize;

    // The filter panel: locedit, rqedit, sfd, TqEdit, std, skedit, skloc, khedit, skh, cpedit,
    // scp, ywedit, syw, ztedit, szt, qhedit, sqh, kdedit, skd, BitBtn6 (送货单操作 &E) and
    // BitBtn7 (送货单打印&P).
    RecordsFilterPanel *Panel9 = nullptr;
    ui::DataGrid *shdgrid = nullptr;
    // State menu.
    QMenu *editztMENU = nullptr;
    QAction *MenuItem1 = nullptr; // 未打印 &W
    QAction *MenuItem2 = nullptr; // 已打印 &Y
    QAction *MenuItem3 = nullptr; // 已签回 &Q
    QAction *N17 = nullptr;       // 已过账 &G
    QAction *YI1 = nullptr;       // 已收款 &S
    QAction *N18 = nullptr;       // 已作废 &F
    QAction *N19 = nullptr;       // 删除   &D
    // The lines of the current note: cpgrid and its menu mxxgpop (N27, N25, N26).
    RecordsLinesPanel *linesPanel() const { return m_linesPanel; }
    QTabWidget *mxTabs = nullptr;             // 商品明细 | 历史
    ui::HistoryPanel *historyPanel = nullptr; // the current note's history

  Q_SIGNALS:
    // A note was printed again (and may have drawn on the customer's prepaid balance):
    // the delivery page reloads its customer.
    void reprinted(const QString &customerName);

  public Q_SLOTS:
    // The record query over the filter boxes; an unreadable date range is warned about
    // and leaves the list as it was.
    void QueryDeliveryRecords();
    void shdgridTitleBtnClick(const QString &field, Qt::SortOrder order);
    void shdgridEnter();
    void cpgridExit();
    void shdTdstDataChange();
    void BitBtn6Click();
    void BitBtn7Click();
    // The state commands.
    void MenuItem1Click() { runState(StateCommand::Unprinted); }
    void MenuItem2Click() { runState(StateCommand::Printed); }
    void MenuItem3Click() { runState(StateCommand::SignedBack); }
    void N17Click() { runState(StateCommand::Posted); }
    void YI1Click() { runState(StateCommand::Paid); }
    void N18Click() { runState(StateCommand::Void); }
    void N19Click();
    void N27Click();
    void N25Click();
    void N26Click();

  private:
    void buildList();
    void buildMenus();

    void runQuery(bool warnDates);
    void showQuery(RecordsQuery query);
    // Lists the query from its first page; the note of key `keep` stays current when it is listed.
    void load(qint64 keep = 0);
    void pageRead(QVector<NoteRow> rows, std::exception_ptr failure, qint64 keep);
    void listed(qint64 keep);
    ui::PagedRowModel::Reader pageReader();
    void showTotal();
    // Stops the footer's sum being read, if one is; a result still to come is dropped.
    void dropTotal();
    void restartTotal();
    void runState(StateCommand command);
    void showNote(int row, const NoteRow &note);
    int rowOfNote(qint64 rid) const;

    data::Database &m_db;
    DeliveryRecords m_records;
    data::Session m_session;
    Reprinter m_reprinter;

    RecordsLinesPanel *m_linesPanel = nullptr;
    void showHistory();

    std::optional<RecordsQuery> m_query; // what the list shows; nothing before activation
    double m_total = 0;
    bool m_totalPending = false;
    QTimer *m_totalTimer = nullptr;
    data::WorkerRead<double> m_totalRead{m_db, this};          // the footer's sum
    data::WorkerRead<QVector<NoteRow>> m_pageRead{m_db, this}; // the list's first page
    static inline int s_quickPageMs = QuickPageMs;
    QString m_warnedDates; // the unreadable range last warned about
};

} // namespace velmora::delivery
