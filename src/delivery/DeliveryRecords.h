#pragma once

#include "core/NoteState.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>
#include <utility>

namespace velmora::data {
class Database;
class SqlText;
struct Session;
} // namespace velmora::data

namespace velmora::delivery {

// A saved note header (a `shd` row) or one of its lines (a `shdsp` row) by field name.
// Both carry their stored key "rid": note numbers may repeat, the key never does.
using NoteRow = QVariantMap;
using NoteLine = QVariantMap;

// The boxes of the records filter panel, as typed. An empty box drops its condition.
struct RecordFilters {
    QString smart{};    // 智能查询: any of the twelve searched fields contains it
    QString dateFrom{}; // 日期从 and 日期到: a range on the save date 日期2, both ends
    QString dateTo{};   //   inclusive, only when both are filled
    QString customer{}; // 客户名称
    QString plate{};    // 送货车牌
    QString state{};    // 状态
    QString signer{};   // 签回人员
    QString writer{};   // 开单人员
    QString salesman{}; // 业务员
    QString payment{};  // 收款方式
};

// One key of the list order; the first key of a RecordOrder sorts first, later keys break
// its ties, and the query's own order (送货单号 descending) breaks the rest.
struct RecordSortKey {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
};
using RecordOrder = QVector<RecordSortKey>;

// Which notes the records list shows: every note, the notes of one customer (a click in
// the customer tree) or the notes the filter boxes select.
enum class RecordSource { All, Customer, Filters };

// One read of the records list: which notes, in which order, and which page of them.
struct RecordsQuery {
    RecordSource source = RecordSource::All;
    QString customer{};      // RecordSource::Customer: exactly this customer name
    RecordFilters filters{}; // RecordSource::Filters
    RecordOrder order{};     // the user's sort keys, before the source's own order
    // Key-set paging: the last row shown (the page starts after it in the list order;
    // nothing: from the first) and at most `limit` rows (negative: all).
    std::optional<NoteRow> after{};
    int limit = -1;
};

// The state commands of the records page, in menu order.
enum class StateCommand { Unprinted, Printed, SignedBack, Posted, Paid, Void };

// The line commands of the note lines grid.
enum class LineCommand { Add, Change, Remove };

// What a reprint hands the format chooser: the note as it now stands (已打印) and its lines.
struct Reprint {
    NoteRow note;
    QVector<NoteLine> lines;
    bool deducted = false; // the prepaid balance was drawn
    double balance = 0;    // the customer's balance after the deduction (when deducted)
};

// The register of saved delivery notes: the record query, the lines of a note, the
// filter drop-down values, the state commands under their role gates, deleting an
// unprinted note, writing and deleting the lines of an unprinted note (the note's totals
// follow in the same transaction) and the reprint with its prepaid deduction.
//
// Notes are named by their key (rid). Refusals are core::UserError with the exact message
// and caption ("信息", warning icon); database failures are data::DbError. Typed texts
// only ever travel as bound values; "%" and "_" typed by the user match themselves.
// The database must outlive the service.
class DeliveryRecords {
  public:
    explicit DeliveryRecords(data::Database &db);

    // ---- states ----------------------------------------------------------------------------
    // The words of core::NoteState, by their names here.
    static inline const QString &Unprinted = core::NoteState::Unprinted;
    static inline const QString &Printed = core::NoteState::Printed;
    static inline const QString &SignedBack = core::NoteState::SignedBack;
    static inline const QString &Posted = core::NoteState::Posted;
    static inline const QString &Paid = core::NoteState::Paid;
    static inline const QString &Void = core::NoteState::Void;
    static QString stateOf(StateCommand command);

    // ---- record query ----------------------------------------------------------------------
    // The date range of the filters: nothing unless both date boxes are filled; then both
    // ends read as typed dates (yyyy-MM-dd, yyyy/M/d, yyyy.M.d, yyyy年M月d日). A box that
    // cannot be read is refused with "日期格式不正确: " + its text (caption "信息").
    static std::optional<std::pair<QDate, QDate>> dateRange(const RecordFilters &filters);

    // The notes the query selects, in its order: the user's keys first, then the source's
    // own order (the filters: 送货单号 descending; every note and one customer: 日期
    // descending, then 送货单号 descending), then the key. Pages are read by value, so rows
    // that change or arrive meanwhile neither shift nor repeat a row. Refuses an
    // unreadable date range of the filters before anything is read.
    QVector<NoteRow> queryDeliveryRecords(const RecordsQuery &query);
    // The sum of 总金额 over every note the query selects, whatever its page (the list's
    // footer), held with four decimals. Refuses as queryDeliveryRecords does.
    double queryTotal(const RecordsQuery &query);

    // Shorthands of the two above for one source: the filters, every note, the notes of
    // exactly that customer name.
    QVector<NoteRow> queryDeliveryRecords(const RecordFilters &filters, const RecordOrder &order = {},
                                          const NoteRow *after = nullptr, int limit = -1);
    double recordsTotal(const RecordFilters &filters);
    QVector<NoteRow> allNotes(const RecordOrder &order = {}, const NoteRow *after = nullptr, int limit = -1);
    double allNotesTotal();
    QVector<NoteRow> customerNotes(const QString &customerName, const RecordOrder &order = {},
                                   const NoteRow *after = nullptr, int limit = -1);
    double customerNotesTotal(const QString &customerName);

    // ---- reading ---------------------------------------------------------------------------
    // The note as stored now, or nothing when it is gone.
    std::optional<NoteRow> note(qint64 rid);
    // The lines of a note number, in the order of id.
    QVector<NoteLine> lines(const QString &noteNumber);
    // The total of 金额 over a note number's lines, four decimals (the lines grid's footer).
    double lineTotal(const QString &noteNumber);

    // The fields behind the filter drop-downs and the drop-downs' values: the distinct
    // non-empty values of a `shd` field, ordered by the value.
    static const QStringList &listFields();
    QStringList distinctValues(const QString &field);

    // ---- state commands --------------------------------------------------------------------
    // Throws the command's gate refusal when the session's role does not pass it.
    static void checkGate(const data::Session &session, StateCommand command);
    // Checks the command's gate first (refusals of the gate table), then sets the state and
    // writes it at once; "已签回" also stamps 签回人员 with the user's stored name and
    // 签回时间 with `now` as "yyyy-MM-dd HH:mm:ss". Any state may be set from any state.
    // Returns the note as stored. A note deleted meanwhile is refused.
    NoteRow applyState(const data::Session &session, StateCommand command, qint64 rid,
                       const QDateTime &now = QDateTime::currentDateTime());

    // Refuses ("送货单不是未打印状态，不能删除送货单!") unless the note is 未打印.
    void checkDeletable(qint64 rid);
    // Deletes an unprinted note: its lines (by note number), then the header, in one
    // transaction. Checks the state again first.
    void deleteNote(qint64 rid);

    // ---- lines -----------------------------------------------------------------------------
    // Refuses a line command unless the note is 未打印, with the command's own refusal.
    void checkLinesEditable(qint64 rid, LineCommand command);
    // A new line for the note: its 送货单号 and 客户名称, nothing else.
    NoteLine newLine(qint64 rid);
    // The line amount of this page: (售价 + 散数 + 散数单价) × 数量, rounded to the fen (half
    // to even), empty fields counting 0.
    static double lineAmount(const NoteLine &line);
    // Refuses a text too long for its column of shdsp and an amount that no longer fits.
    static void checkLine(const NoteLine &line);
    // Writes a line of an unprinted note (inserted when it has no rid yet, else updated)
    // with its amount by lineAmount; then the note's 总金额 (the lines' total rounded to
    // the fen) and 大写金额 ("人民币" + capitals) follow, in the same transaction. A new line
    // gets the note's 送货单号 and the next id. Returns the line as stored (rid filled in).
    NoteLine storeLine(qint64 rid, const NoteLine &line);
    // Deletes one line of an unprinted note; the note's totals follow in the same transaction.
    void deleteLine(qint64 rid, qint64 lineRid);

    // ---- reprint ---------------------------------------------------------------------------
    // True when printing the note again asks whether to draw on the prepaid balance.
    bool asksDeduction(qint64 rid);
    // Prepares printing a saved note again, in one transaction: when `deduct` and the note
    // is still 未打印, the customer's 预存金额 becomes B − the lines' total (B = the stored
    // balance, 0 when empty or when no customer has the name; every customer of that name
    // gets it); then the note becomes 已打印. Returns the note and its lines for printing.
    // The state change is written for the session's user at `now` (writeState).
    Reprint prepareReprint(const data::Session &session, qint64 rid, bool deduct,
                           const QDateTime &now = QDateTime::currentDateTime());

  private:
    // The one place a saved note's state is written: in the caller's transaction (or one of
    // its own), for the session's user at `now`; 已签回 also stamps who and when. Refuses a
    // note deleted meanwhile.
    void writeState(qint64 rid, const QString &state, const data::Session &session, const QDateTime &now);
    // Whether fewer than a few thousand notes hold the text somewhere (through the search index).
    bool fewNotesHold(const QString &text);
    NoteRow requireNote(qint64 rid);
    void writeTotals(qint64 rid, const QString &noteNumber);

    data::Database &m_db;
};

} // namespace velmora::delivery
