/*
 * Lists, totals, changes and deletes saved delivery notes: a note's header is a `shd` row, its
 * product lines are the `shdsp` rows carrying the same 送货单号. The list and total calls are turned
 * into a RecordsQuery, and one condition builder serves both, so a list and its footer select the
 * same notes. Changes run inside a transaction that checks the note first, then writes, and
 * commits only when no step has thrown. A line change also rewrites the header's totals before
 * that commit. Adding, changing or removing lines and deleting a note need the state Unprinted.
 * Refusals leave as core::UserError, with the message for the user.
 */
#include "delivery/DeliveryRecords.h"

#include "data/History.h"
#include "delivery/DeliveryTexts.h"

#include "core/Capitals.h"
#include "core/DateText.h"
#include "core/Money.h"
#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Gates.h"
#include "data/Keyset.h"
#include "data/RowWriter.h"
#include "data/Schema.h"
#include "data/Search.h"
#include "data/Session.h"
#include "data/UsedValues.h"
#include "delivery/DeliveryList.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

// `rid` is the row key of both tables; a note's lines are found through Number, so a line
// statement that has only the note's rid must read the header first.
const QString Key = u"rid"_s;
const QString Number = u"送货单号"_s;
const QString Customer = u"客户名称"_s;
const QString State = u"状态"_s;
const QString Amount = u"金额"_s;
const QString Total = u"总金额"_s;
const QString Capitals = u"大写金额"_s;
const QString Balance = u"预存金额"_s;

using core::AmountLimit;
// Thrown wherever a note known by its rid is no longer found, for example because it was deleted
// after the list was read.
const QString NoteGone = u"这笔送货单已不存在,请重新查询!"_s;

using data::q;

// The column types checkLine tests as numbers, for readability and range; Text has its own test
// there, and other types pass unchecked.
bool isNumberType(data::Dialect::Type type)
{
    using T = data::Dialect::Type;
    return type == T::Double || type == T::Currency || type == T::Long;
}

using core::numberOf;

// A database null comes out as a null QString, so callers can trim, compare or test for empty
// without looking at the variant first.
QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Copies the current row into a map keyed by column name. The query must stand on a row (next()
// returned true), and the copy stays usable after the query is finished.
QVariantMap rowOf(const QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    QVariantMap row;
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i), query.value(i));
    return row;
}

// How a line is named in the history: by its product code (its name when it has none).
QString lineLabel(const QVariantMap &line)
{
    const QString code = textOf(line.value(u"商品编号"_s)).trimmed();
    return u"商品 "_s + (code.isEmpty() ? textOf(line.value(u"名称"_s)).trimmed() : code);
}

QString lineDescription(const QVariantMap &line)
{
    // lineLabel starts with "商品 ", three characters, which mid(3) cuts off again. A line with code
    // A01, name 纸箱 and quantity 5 reads "A01 纸箱 数量 5".
    QStringList parts{lineLabel(line).mid(3)};
    if (const QString name = textOf(line.value(u"名称"_s)).trimmed(); !name.isEmpty())
        parts << name;
    parts << u"数量 "_s + data::History::shown(line.value(u"数量"_s));
    return parts.join(u' ');
}

// The fields of a line the history compares: what a user can change.
QStringList lineFields()
{
    // Taken from the schema rather than written out, so a column added to `shdsp` is compared in
    // the history without a change here. The keys and 客户名称 are left out as well.
    QStringList fields;
    for (const data::Schema::Table &t : data::Schema::tables())
        if (t.name == u"shdsp"_s)
            for (const data::Schema::Column &c : t.columns)
                // 金额 follows the quantity and fees: the change is theirs.
                if (c.name != Key && c.name != u"id"_s && c.name != Number && c.name != Customer &&
                    c.name != Amount)
                    fields << c.name;
    return fields;
}

// The smart query's twelve fields with their parameter names, in statement order.
const QList<std::pair<QString, QString>> &smartFields()
{
    static const QList<std::pair<QString, QString>> fields = {
        {u"日期"_s, u"rq"_s},       {u"送货单号"_s, u"sno"_s},  {u"客户名称"_s, u"khmc"_s},
        {u"状态"_s, u"zt"_s},       {u"签回人员"_s, u"qhry"_s}, {u"送货车牌"_s, u"shcp"_s},
        {u"送货地址"_s, u"shdz"_s}, {u"联系电话"_s, u"lxdh"_s}, {u"开单人员"_s, u"kdry"_s},
        {u"业务员"_s, u"ywy"_s},    {u"录入人员"_s, u"lrry"_s}, {u"备注"_s, u"bz"_s},
    };
    return fields;
}

// Ties a member of RecordFilters to the column it filters and to its parameter. The parameter
// names must differ from those in smartFields, since both sets are bound in one statement.
struct FieldFilter {
    QString RecordFilters::*text;
    QString field;
    QString param;
};

// The field filters, in the order their clauses are added.
const QList<FieldFilter> &fieldFilters()
{
    static const QList<FieldFilter> filters = {
        {&RecordFilters::customer, u"客户名称"_s, u"skh"_s},
        {&RecordFilters::plate, u"送货车牌"_s, u"scp"_s},
        {&RecordFilters::state, u"状态"_s, u"szt"_s},
        {&RecordFilters::signer, u"签回人员"_s, u"sqh"_s},
        {&RecordFilters::writer, u"开单人员"_s, u"skd"_s},
        {&RecordFilters::salesman, u"业务员"_s, u"syw"_s},
        {&RecordFilters::payment, u"收款方式"_s, u"sk"_s},
    };
    return filters;
}

// Which texts the search index narrows to: every searchable one, or for a page only those
// held by few notes (see DeliveryRecords::fewNotesHold).
using NarrowIf = std::function<bool(const QString &)>;

// The WHERE part of the record query with its values bound (the same notes for the list and
// its total, so the footer always sums exactly the notes listed).
void addConditions(data::SqlText &sql, const data::Dialect &dialect, const RecordFilters &filters,
                   const NarrowIf &narrowIf)
{
    // Only names the parameter; its value is bound separately further down, so each clause added
    // needs a matching bind.
    const auto like = [&](const QString &field, const QString &param) -> QString {
        return dialect.likeContains(q(field), param);
    };
    const QList<std::pair<QString, QString>> &smart = smartFields();
    QStringList first;
    QStringList second;
    // The split after the seventh field only divides the statement text: both halves are joined by
    // "or" inside one pair of brackets, opened in the first part and closed in the second. Without
    // the brackets the "and" conditions that follow would bind to the last field alone.
    for (int i = 0; i < smart.size(); ++i)
        (i < 7 ? first : second) << like(smart.at(i).first, smart.at(i).second);
    sql.add(u"where ("_s + first.join(u" or "_s));
    sql.add(u" or "_s + second.join(u" or "_s) + u')');

    // Both ends are included, so the same day twice selects that one day, and a start later than
    // the end selects nothing. An unreadable date throws here, before the query is run.
    if (const auto range = DeliveryRecords::dateRange(filters)) {
        sql.add(u" and ("_s + q(u"日期2"_s) + u" >= :srq) and ("_s + q(u"日期2"_s) + u" <= :trq)"_s);
        sql.bind(u"srq"_s, dialect.dateValue(range->first));
        sql.bind(u"trq"_s, dialect.dateValue(range->second));
    }
    // The search index narrows each text to the notes holding it somewhere; the LIKE
    // conditions above still decide, so the notes found are the same without it.
    const data::Dialect::SearchIndex &search = data::Schema::searchIndex(u"shd"_s);
    // searchable is asked first, so narrowIf is called only for texts the index can take. When
    // either says no, nothing is added and the LIKE condition works alone.
    const auto narrow = [&](const QString &text, const QString &param) {
        if (!data::Dialect::searchable(text) || !narrowIf(text))
            return;
        sql.add(u" and "_s + dialect.searchFilter(search, param));
        sql.bind(param, dialect.searchValue(text));
    };
    narrow(filters.smart, u"fts"_s);
    for (const FieldFilter &f : fieldFilters()) {
        const QString &text = filters.*(f.text);
        // An empty field filter adds no clause at all, whereas the smart clause is part of the
        // statement even when its text is empty.
        if (text.isEmpty())
            continue;
        sql.add(u" and ("_s + like(f.field, f.param) + u')');
        sql.bind(f.param, data::Dialect::containsPattern(text));
        narrow(text, u"fts_"_s + f.param);
    }
    // One text is looked for in all twelve columns, so the same pattern is bound under each of the
    // twelve names.
    const QString pattern = data::Dialect::containsPattern(filters.smart);
    for (const auto &[field, param] : smart)
        sql.bind(param, pattern);
}

// The fields a list may be sorted on: the shown text fields of the note list.
bool isSortField(const QString &field)
{
    // This is also the guard on what reaches the ORDER BY: the names in a caller's order become
    // SQL text, and those not listed here are dropped without an error.
    static const QStringList fields = {u"日期"_s,     u"送货单号"_s, u"客户名称"_s, u"状态"_s,
                                       u"签回人员"_s, u"签回时间"_s, u"送货车牌"_s, u"送货地址"_s,
                                       u"联系电话"_s, u"开单人员"_s, u"业务员"_s,   u"录入人员"_s,
                                       u"录入时间"_s, u"备注"_s,     u"总金额"_s,   u"收款方式"_s,
                                       u"发货方式"_s, u"客户编号"_s, u"采购单号"_s, u"日期2"_s};
    return fields.contains(field);
}

// The order a source lists its notes in, after the user's keys. Every note and the notes of
// one customer: " order by 日期 desc,送货单号 desc", the list as the program opens it and as the
// tree shows it; the filters: " ORDER BY 送货单号 desc".
RecordOrder ownOrder(RecordSource source)
{
    if (source == RecordSource::Filters)
        return {{Number, Qt::DescendingOrder}};
    return {{u"日期"_s, Qt::DescendingOrder}, {Number, Qt::DescendingOrder}};
}

// The WHERE part of the query's source with its values bound, the same for the list and
// its total; false when the source selects every note.
bool addSourceConditions(data::SqlText &sql, const data::Dialect &dialect, const RecordsQuery &query,
                         const NarrowIf &narrowIf)
{
    // The result tells the caller whether a "where" is already there, so that the page condition
    // can be joined with "and" or must open one itself. The customer is matched by the exact name,
    // not by LIKE.
    switch (query.source) {
    case RecordSource::All:
        return false;
    case RecordSource::Customer:
        sql.add(u"where "_s + q(Customer) + u"=:kh"_s).bind(u"kh"_s, query.customer);
        return true;
    case RecordSource::Filters:
        addConditions(sql, dialect, query.filters, narrowIf);
        return true;
    }
    return false;
}

} // namespace

DeliveryRecords::DeliveryRecords(data::Database &db) : m_db(db) {}

// Gives the text stored in 状态 for a command. The checks further down compare stored notes with
// these same constants, so changing a text would cut off notes already saved with the old one. The
// empty text at the end is reached only by a value outside the enum.
QString DeliveryRecords::stateOf(StateCommand command)
{
    switch (command) {
    case StateCommand::Unprinted:
        return Unprinted;
    case StateCommand::Printed:
        return Printed;
    case StateCommand::SignedBack:
        return SignedBack;
    case StateCommand::Posted:
        return Posted;
    case StateCommand::Paid:
        return Paid;
    case StateCommand::Void:
        return Void;
    }
    return {};
}

// ---- record query ------------------------------------------------------------------------------

bool DeliveryRecords::fewNotesHold(const QString &text)
{
    // Two thousand notes in five hundred thousand: the list's order meets a page of them within
    // some fifty thousand notes, about as long as the index takes to hand over two thousand.
    return data::narrowSearch(m_db, data::Schema::searchIndex(u"shd"_s), text, 2000);
}

std::optional<std::pair<QDate, QDate>> DeliveryRecords::dateRange(const RecordFilters &filters)
{
    // The range counts only when both ends are given: with a start of 2024-03-01 and an empty end,
    // the notes are not limited by date at all.
    if (filters.dateFrom.isEmpty() || filters.dateTo.isEmpty())
        return std::nullopt;
    const auto read = [](const QString &text) {
        const std::optional<QDate> date = core::parseDateText(text);
        if (!date)
            throw core::UserError(u"日期格式不正确: "_s + text);
        return *date;
    };
    // Read in a statement of its own because the order in which function arguments are evaluated
    // is not fixed: when both dates are unreadable, the message names the first.
    const QDate from = read(filters.dateFrom);
    return std::pair(from, read(filters.dateTo));
}

QVector<NoteRow> DeliveryRecords::queryDeliveryRecords(const RecordsQuery &query)
{
    data::SqlText sql(u"select * from shd"_s);
    // A text many notes hold finds a page's notes soonest walking the list's order; one that
    // few hold, through the search index.
    const bool hasWhere = addSourceConditions(sql, m_db.dialect(), query,
                                              [this](const QString &text) { return fewNotesHold(text); });

    // Names sort by pinyin; dates, numbers, codes and telephone numbers by their characters.
    // The page condition compares by the same expressions the ORDER BY sorts by.
    static const QStringList names = {u"客户名称"_s, u"状态"_s,    u"签回人员"_s, u"送货地址"_s,
                                      u"开单人员"_s, u"业务员"_s,  u"录入人员"_s, u"备注"_s,
                                      u"收款方式"_s, u"发货方式"_s};
    // The fields in names go through the dialect's byName, the others are compared as the plain
    // column. A text field newly allowed in isSortField has to be put in names too if it should
    // sort by pinyin.
    const auto sortExpr = [&](const QString &field) {
        return names.contains(field) ? m_db.dialect().byName(q(field)) : q(field);
    };
    // The keys of the list order; the row key last makes it total, so pages never overlap.
    RecordOrder keys;
    for (const RecordSortKey &k : query.order)
        if (isSortField(k.field))
            keys << k;
    // The source's own keys follow the user's, so a field can occur twice. With 送货单号 ascending
    // chosen by the user, the later 送货单号 descending changes nothing, because only equal numbers
    // get that far.
    keys << ownOrder(query.source) << RecordSortKey{Key, Qt::DescendingOrder};

    // The next page starts after the last row shown, by value, not by count: notes that
    // left the filter or were saved elsewhere meanwhile neither shift nor repeat a row.
    // Empty values sort first going up and last going down (Dialect::orderBy).
    QVector<data::KeysetKey> keyset;
    // The value of each key is taken from the last row shown, so query.after must be a whole row
    // as returned by an earlier page of the same order. For example, with the keys 送货单号 desc, rid
    // desc and a last row of number S20 and rid 7, the next page starts at S20 with a rid below 7,
    // then goes on to lower numbers.
    for (const RecordSortKey &k : keys)
        keyset << data::KeysetKey{sortExpr(k.field), k.order,
                                  query.after ? query.after->value(k.field) : QVariant()};
    // Needed only from the second page on; the first page has no row to start after.
    if (query.after)
        sql.add((hasWhere ? u"and "_s : u"where "_s) + data::Keyset::after(sql, keyset));
    sql.add(u" ORDER BY "_s + data::Keyset::orderBy(keyset));
    // A negative limit means all rows, and 0 is a real limit that returns none.
    if (query.limit >= 0)
        sql.add(u" LIMIT %1"_s.arg(query.limit));

    QSqlQuery result = m_db.exec(sql);
    QVector<NoteRow> rows;
    if (query.limit > 0)
        rows.reserve(query.limit);
    while (result.next())
        rows.append(rowOf(result));
    return rows;
}

// Sums all the notes the query's source selects: order, after and limit play no part, so the
// figure is the same on every page. When no note is found the sum is null, which becomes 0.
double DeliveryRecords::queryTotal(const RecordsQuery &query)
{
    data::SqlText sql(u"select sum("_s + q(Total) + u") from shd"_s);
    // The sum visits every note found: through the index it visits no others.
    addSourceConditions(sql, m_db.dialect(), query, [](const QString &) { return true; });
    return core::round4(numberOf(m_db.scalar(sql)).value_or(0.0));
}

// A null after asks for the first page. The row it points to is copied into the query, so the
// pointer is needed only during the call.
QVector<NoteRow> DeliveryRecords::queryDeliveryRecords(const RecordFilters &filters, const RecordOrder &order,
                                                       const NoteRow *after, int limit)
{
    return queryDeliveryRecords({.source = RecordSource::Filters,
                                 .filters = filters,
                                 .order = order,
                                 .after = after ? std::optional(*after) : std::nullopt,
                                 .limit = limit});
}

double DeliveryRecords::recordsTotal(const RecordFilters &filters)
{
    return queryTotal({.source = RecordSource::Filters, .filters = filters});
}

QVector<NoteRow> DeliveryRecords::allNotes(const RecordOrder &order, const NoteRow *after, int limit)
{
    return queryDeliveryRecords({.source = RecordSource::All,
                                 .order = order,
                                 .after = after ? std::optional(*after) : std::nullopt,
                                 .limit = limit});
}

double DeliveryRecords::allNotesTotal()
{
    return queryTotal({.source = RecordSource::All});
}

// Notes are tied to a customer by name, so the text must equal the 客户名称 stored in the note.
QVector<NoteRow> DeliveryRecords::customerNotes(const QString &customerName, const RecordOrder &order,
                                                const NoteRow *after, int limit)
{
    return queryDeliveryRecords({.source = RecordSource::Customer,
                                 .customer = customerName,
                                 .order = order,
                                 .after = after ? std::optional(*after) : std::nullopt,
                                 .limit = limit});
}

double DeliveryRecords::customerNotesTotal(const QString &customerName)
{
    return queryTotal({.source = RecordSource::Customer, .customer = customerName});
}

// ---- reading -------------------------------------------------------------------------------------

std::optional<NoteRow> DeliveryRecords::note(qint64 rid)
{
    QSqlQuery query = m_db.exec(data::SqlText(u"select * from shd where rid = :rid"_s).bind(u"rid"_s, rid));
    if (!query.next())
        return std::nullopt;
    return rowOf(query);
}

// For callers that cannot go on without the note: they get a row or a UserError, and need no test
// of their own.
NoteRow DeliveryRecords::requireNote(qint64 rid)
{
    std::optional<NoteRow> row = note(rid);
    if (!row)
        throw core::UserError(NoteGone);
    return *row;
}

// id is the position within the note that storeLine hands out; rid settles the order when two
// lines share an id. A number without lines gives an empty list.
QVector<NoteLine> DeliveryRecords::lines(const QString &noteNumber)
{
    QSqlQuery query = m_db.exec(data::SqlText(u"select * from shdsp where "_s + q(Number) + u" = :sno"_s)
                                    .add(u" order by id, rid"_s)
                                    .bind(u"sno"_s, noteNumber));
    QVector<NoteLine> rows;
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

// Adds up the 金额 values as stored in the lines, to four decimals; a note without lines gives 0.
// Inside a transaction it must run after the line has been written, or the old sum comes back.
double DeliveryRecords::lineTotal(const QString &noteNumber)
{
    const QVariant sum = m_db.scalar(
        data::SqlText(u"select sum("_s + q(Amount) + u") from shdsp where "_s + q(Number) + u" = :sno"_s)
            .bind(u"sno"_s, noteNumber));
    return core::round4(numberOf(sum).value_or(0.0));
}

// Doubles as the list of fields distinctValues accepts.
const QStringList &DeliveryRecords::listFields()
{
    static const QStringList fields = {u"收款方式"_s, u"客户名称"_s, u"送货车牌"_s, u"业务员"_s,
                                       u"状态"_s,     u"签回人员"_s, u"开单人员"_s};
    return fields;
}

QStringList DeliveryRecords::distinctValues(const QString &field)
{
    // An unlisted field gives an empty list rather than an error, and its name is not handed on to
    // the query.
    if (!listFields().contains(field))
        return {};
    return data::usedValues(m_db, u"shd"_s, field);
}

// ---- state commands --------------------------------------------------------------------------------

void DeliveryRecords::checkGate(const data::Session &session, StateCommand command)
{
    // There is no default branch, so a compiler with switch warnings on points here when a command
    // is added; without a case of its own, a new command would pass ungated.
    switch (command) {
    case StateCommand::Unprinted:
        data::Gates::require(session, data::Gate::StateUnprinted);
        break;
    case StateCommand::Printed:
        data::Gates::require(session, data::Gate::StatePrinted);
        break;
    case StateCommand::Posted:
        data::Gates::require(session, data::Gate::StatePosted);
        break;
    case StateCommand::Paid:
        data::Gates::require(session, data::Gate::StatePaid);
        break;
    case StateCommand::Void:
        data::Gates::require(session, data::Gate::StateVoid);
        break;
    case StateCommand::SignedBack: // not gated
        break;
    }
}

NoteRow DeliveryRecords::applyState(const data::Session &session, StateCommand command, qint64 rid,
                                    const QDateTime &now)
{
    // The gate comes before the transaction, so a refused command has touched nothing. The note is
    // then read back before the commit, and the caller gets the row with its new state and, for
    // SignedBack, the signer and time.
    checkGate(session, command);
    data::Database::Transaction tx(m_db);
    writeState(rid, stateOf(command), session, now);
    NoteRow note = requireNote(rid);
    tx.commit();
    return note;
}

void DeliveryRecords::writeState(qint64 rid, const QString &state, const data::Session &session,
                                 const QDateTime &now)
{
    data::Database::Transaction tx(m_db);
    // The number and the old state are needed for the history and have to be read before the
    // update replaces the state. The dialect's forUpdate clause goes with this read because the
    // same row is written next.
    QSqlQuery was = m_db.exec(data::SqlText(u"select "_s + q(Number) + u", "_s + q(State) +
                                            u" from shd where rid = :rid"_s + m_db.dialect().forUpdate())
                                  .bind(u"rid"_s, rid));
    if (!was.next())
        throw core::UserError(NoteGone);
    const QString number = textOf(was.value(0));
    const QString before = textOf(was.value(1));
    // Both values are copied out by now; finishing the query frees its result before the next
    // statement runs on the same connection.
    was.finish();
    data::SqlText sql;
    // Signing back also stamps the user and the time. The other states leave 签回人员 and 签回时间 alone,
    // so a note moved on to Paid, or back to Printed, keeps them.
    if (state == SignedBack) {
        sql.add(u"update shd set "_s + q(u"签回人员"_s) + u" = :who, "_s + q(u"签回时间"_s) + u" = :at, "_s +
                q(State) + u" = :zt where rid = :rid"_s);
        sql.bind(u"who"_s, session.userName);
        sql.bind(u"at"_s, core::shortDateTime(now));
    } else {
        sql.add(u"update shd set "_s + q(State) + u" = :zt where rid = :rid"_s);
    }
    sql.bind(u"zt"_s, state);
    sql.bind(u"rid"_s, rid);
    // Second test for a missing note: an update that reaches no row must not leave a history entry
    // for a change that did not happen.
    if (m_db.exec(sql).numRowsAffected() < 1)
        throw core::UserError(NoteGone);
    // Giving a note the state it already has writes the row but adds no history line.
    if (before != state)
        data::History(m_db).record(data::History::Note, number, u"状态"_s, before, state, now);
    tx.commit();
}

void DeliveryRecords::checkDeletable(qint64 rid)
{
    // A missing note is reported by requireNote as gone, so the message below is shown only for a
    // note that exists in another state.
    if (textOf(requireNote(rid).value(State)) != Unprinted)
        throw core::UserError(u"送货单不是未打印状态，不能删除送货单!"_s);
}

void DeliveryRecords::deleteNote(qint64 rid)
{
    data::Database::Transaction tx(m_db);
    // Checked inside the transaction that deletes, because the note may have been printed since
    // the user was asked.
    checkDeletable(rid);
    const NoteRow note = requireNote(rid);
    const QString number = textOf(note.value(Number));
    // The number and customer go into the history as the old value with nothing as the new one;
    // once the rows are gone this entry is what names the note.
    data::History(m_db).record(data::History::Note, number, u"删除送货单"_s,
                               QString(number + u' ' + textOf(note.value(Customer))).trimmed(), QString());
    // The lines go by number and the header by rid. The number was read above, as it could not be
    // looked up after the header is deleted.
    m_db.exec(data::SqlText(u"delete  from shdsp"_s)
                  .add(u"where "_s + q(Number) + u" =:sno"_s)
                  .bind(u"sno"_s, number));
    m_db.exec(data::SqlText(u"delete from shd where rid = :rid"_s).bind(u"rid"_s, rid));
    tx.commit();
}

// ---- lines -------------------------------------------------------------------------------------------

void DeliveryRecords::checkLinesEditable(qint64 rid, LineCommand command)
{
    // The state alone decides; the command only chooses the message. Each case below throws, so a
    // normal return means the lines may be changed.
    if (textOf(requireNote(rid).value(State)) == Unprinted)
        return;
    switch (command) {
    case LineCommand::Add:
        throw core::UserError(u"送货单不是未打印状态，不能增加商品!"_s);
    case LineCommand::Change:
        throw core::UserError(u"送货单不是未打印状态，不能再修改!"_s);
    case LineCommand::Remove:
        throw core::UserError(u"送货单不是未打印状态，不能删除商品!"_s);
    }
}

NoteLine DeliveryRecords::newLine(qint64 rid)
{
    // Nothing is stored yet: the map has no rid, and that is how storeLine later knows the line is
    // new.
    const NoteRow header = requireNote(rid);
    return {{Number, header.value(Number)}, {Customer, header.value(Customer)}};
}

double DeliveryRecords::lineAmount(const NoteLine &line)
{
    return DeliveryList::lineAmount(line); // the same fields as a working list row
}

void DeliveryRecords::checkLine(const NoteLine &line)
{
    // Limits come from the schema, so widening a column there widens what is accepted here. The
    // first column at fault ends the check with its message.
    const data::Schema::Table *table = data::Schema::table(u"shdsp"_s);
    for (const data::Schema::Column &c : table->columns) {
        const QVariant v = line.value(c.name);
        if (c.type == data::Dialect::Type::Text) {
            const QString text = textOf(v);
            if (text.size() > c.width)
                throw core::UserError(core::tooLongMessage(c.name, c.width, text.size()));
        } else if (isNumberType(c.type)) {
            // Only text can fail to be a number. Blank text counts as no value and passes; text
            // that is not blank and that numberOf cannot read is refused with the column's name.
            const QString typed = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
            const std::optional<double> d = numberOf(v);
            if (!typed.isEmpty() && !d)
                throw core::UserError(texts::notANumber(c.name));
            // Written as "not below the limit" so that a NaN is refused too: a comparison with NaN
            // is false, and the plain ">=" would let it through.
            if (d && !(std::abs(*d) < AmountLimit))
                throw core::UserError(texts::outOfRange());
        }
    }
    // The amount is worked out from the other fields and can pass the limit although each of them
    // is within it.
    if (!(std::abs(lineAmount(line)) < AmountLimit))
        throw core::UserError(texts::outOfRange());
}

void DeliveryRecords::writeTotals(qint64 rid, const QString &noteNumber)
{
    // Works from the stored lines rather than from a running sum, so the header agrees with them
    // whichever line was added, changed or removed. It belongs inside the caller's transaction:
    // the range error then comes before the commit of the line change.
    const double total = lineTotal(noteNumber);
    if (!(std::abs(total) < AmountLimit))
        throw core::UserError(texts::outOfRange());
    // 总金额 is kept to two decimals, while the capitals are made from the four-decimal sum. Lines of
    // 10.005 and 2.1201 add up to 12.1251: 12.13 is stored and amountToCapitals gets 12.1251.
    m_db.exec(data::SqlText(u"update shd set "_s + q(Total) + u" = :je, "_s + q(Capitals) +
                            u" = :dx where rid = :rid"_s)
                  .bind(u"je"_s, core::round2(total))
                  .bind(u"dx"_s, QString(u"人民币"_s + core::amountToCapitals(total)))
                  .bind(u"rid"_s, rid));
}

NoteLine DeliveryRecords::storeLine(qint64 rid, const NoteLine &line)
{
    // Works on a copy. 金额 is recalculated whatever the caller passed, and the checks run before
    // the transaction is opened, so bad input causes no database work.
    NoteLine row = line;
    row.insert(Amount, lineAmount(row));
    checkLine(row);

    // New means that rid holds no number; a rid that is present, even 0, is treated as an existing
    // line and must be found.
    const bool isNew = !numberOf(row.value(Key));
    data::Database::Transaction tx(m_db);
    checkLinesEditable(rid, isNew ? LineCommand::Add : LineCommand::Change);
    QVariantMap before;
    const NoteRow header = requireNote(rid);
    const QString number = textOf(header.value(Number));
    const data::Schema::Table *table = data::Schema::table(u"shdsp"_s);

    if (isNew) {
        // Appends after the highest id of this note: ids 1, 2 and 4 give 5, and the first line of
        // a note gets 1. Gaps left by deleted lines are not filled.
        const QVariant maxId =
            m_db.scalar(data::SqlText(u"select max(id) from shdsp where "_s + q(Number) + u" = :sno"_s)
                            .bind(u"sno"_s, number));
        row.insert(u"id"_s, qint64(numberOf(maxId).value_or(0.0)) + 1);
        // The number is taken from the header, whatever the line carries, while a customer already
        // in the line is kept and only an empty one is filled in.
        row.insert(Number, number);
        if (textOf(row.value(Customer)).isEmpty())
            row.insert(Customer, header.value(Customer));
        data::RowWriter writer(m_db, u"shdsp"_s);
        for (const data::Schema::Column &c : table->columns)
            if (c.name != Key)
                writer.set(c.name, row.value(c.name));
        // rid was left out above so that the insert supplies it; it goes into row because the
        // history and the final read look the line up by it.
        row.insert(Key, writer.insert());
    } else {
        // rid and number must both match, so a line belonging to another note is not touched. The
        // old values are read before the update, for comparison in the history.
        QSqlQuery was = m_db.exec(
            data::SqlText(u"select * from shdsp where rid = :lrid and "_s + q(Number) + u" = :sno"_s)
                .bind(u"lrid"_s, qint64(*numberOf(row.value(Key))))
                .bind(u"sno"_s, number));
        if (was.next())
            before = rowOf(was);
        was.finish();
        data::RowWriter writer(m_db, u"shdsp"_s);
        // id and 送货单号 are left as stored, so an edit moves a line neither within its note nor to
        // another. The other columns are all written: a field missing from line is overwritten
        // with an empty value, so callers must pass the whole row.
        for (const data::Schema::Column &c : table->columns)
            if (c.name != Key && c.name != u"id"_s && c.name != Number)
                writer.set(c.name, row.value(c.name));
        if (writer.update(u"rid = :lrid and "_s + q(Number) + u" = :sno"_s,
                          {{u"lrid"_s, qint64(*numberOf(row.value(Key)))}, {u"sno"_s, number}}) < 1)
            throw core::UserError(u"这个商品已不存在,请重新查询!"_s);
    }
    // After the line is written, so that the sum includes it, and before the commit, so that line
    // and totals are saved together.
    writeTotals(rid, number);
    {
        // Read back so that the history compares stored values with stored values; comparing with
        // the typed ones could report a mere difference of format as a change.
        QSqlQuery now = m_db.exec(
            data::SqlText(u"select * from shdsp where rid = :lrid"_s).bind(u"lrid"_s, row.value(Key)));
        const QVariantMap after = now.next() ? rowOf(now) : row;
        now.finish();
        data::History history(m_db);
        if (isNew)
            history.record(data::History::Note, number, u"增加商品"_s, QString(), lineDescription(after));
        else
            history.recordChanges(data::History::Note, number, lineLabel(after) + u"："_s, before, after,
                                  lineFields());
    }
    tx.commit();

    // The caller gets the line as the database holds it, including the rid and id of a new one. If
    // it cannot be read any more, the values just written are returned.
    QSqlQuery stored =
        m_db.exec(data::SqlText(u"select * from shdsp where rid = :lrid"_s).bind(u"lrid"_s, row.value(Key)));
    return stored.next() ? rowOf(stored) : row;
}

void DeliveryRecords::deleteLine(qint64 rid, qint64 lineRid)
{
    data::Database::Transaction tx(m_db);
    // Comes first, so a note that has left Unprinted keeps its lines, its totals and its history
    // as they were.
    checkLinesEditable(rid, LineCommand::Remove);
    const QString number = textOf(requireNote(rid).value(Number));
    QSqlQuery was =
        m_db.exec(data::SqlText(u"select * from shdsp where rid = :lrid and "_s + q(Number) + u" = :sno"_s)
                      .bind(u"lrid"_s, lineRid)
                      .bind(u"sno"_s, number));
    // A line that is already gone is not an error: the delete then matches nothing, no history is
    // written, and the totals are simply worked out again.
    const bool existed = was.next();
    const QVariantMap before = existed ? rowOf(was) : QVariantMap();
    was.finish();
    m_db.exec(data::SqlText(u"delete from shdsp where rid = :lrid and "_s + q(Number) + u" = :sno"_s)
                  .bind(u"lrid"_s, lineRid)
                  .bind(u"sno"_s, number));
    if (existed)
        data::History(m_db).record(data::History::Note, number, u"删除商品"_s, lineDescription(before),
                                   QString());
    writeTotals(rid, number);
    tx.commit();
}

// ---- reprint ----------------------------------------------------------------------------------------

bool DeliveryRecords::asksDeduction(qint64 rid)
{
    // Tells the caller whether to ask about the deduction at all. prepareReprint tests the state
    // again, as it may change between question and answer.
    return textOf(requireNote(rid).value(State)) == Unprinted;
}

Reprint DeliveryRecords::prepareReprint(const data::Session &session, qint64 rid, bool deduct,
                                        const QDateTime &now)
{
    Reprint out;
    data::Database::Transaction tx(m_db);
    // Read inside the transaction; the state in this copy decides on the deduction, although
    // writeState changes the stored one further down.
    const NoteRow header = requireNote(rid);
    const QString number = textOf(header.value(Number));
    // Only an unprinted note draws on the balance, so a note is deducted at most once.
    if (deduct && textOf(header.value(State)) == Unprinted) {
        const QString customer = textOf(header.value(Customer));
        const QVariant stored = m_db.scalar(
            data::SqlText(u"select "_s + q(Balance) + u" from cust where "_s + q(Customer) + u"=:cmc"_s)
                .bind(u"cmc"_s, customer));
        // An empty balance counts as 0, and the result may go below zero: 500 in store and lines
        // of 620.5 leave -120.5. The amount comes from the lines, not from the header's rounded
        // 总金额.
        const double balance = numberOf(stored).value_or(0.0);
        const double total = lineTotal(number);
        out.balance = balance - total;
        // B − T is worked out here: the server cannot type two bare parameters.
        m_db.exec(
            data::SqlText(u"UPDATE cust SET "_s + q(Balance) + u" =:ye WHERE "_s + q(Customer) + u"=:kfmc "_s)
                .bind(u"ye"_s, out.balance)
                .bind(u"kfmc"_s, customer));
        out.deducted = true;
    }
    // Whatever state the note had, it is Printed afterwards. Being in the same transaction as the
    // deduction, it ensures that a balance is not reduced while the note still counts as
    // unprinted.
    writeState(rid, Printed, session, now);
    tx.commit();
    // Read after the change, so the printed header carries the new state; the earlier copy still
    // holds the old one.
    out.note = requireNote(rid);
    out.lines = lines(number);
    return out;
}

} // namespace velmora::delivery
