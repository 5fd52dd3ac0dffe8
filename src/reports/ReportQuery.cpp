/*
 * Builds the SQL for a report's pages, runs it and turns the results into plain values. readPage
 * and the ordered streams go through pageSql, which adds the keyset condition, ORDER BY and LIMIT
 * to a ReportQuery; each value read then passes plainValueOf, which picks its type from the
 * field's kind. The last row shown is the only paging state: its converted values come back as the
 * next page's starting point, so keysetOf has to undo what the conversion did to dates. The
 * remaining functions count and sum results, check whether the kept sums can answer, and prepare
 * date ranges and name patterns.
 */
#include "reports/ReportQuery.h"

#include "core/DateText.h"
#include "core/Money.h"
#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/NoteSums.h"
#include "data/Schema.h"

#include <QHash>

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports::detail {

namespace {

enum class Kind { Text, Number, Integer, Date };

// A field the table lacks counts as Text, so a new number or date column must be listed here or
// its values reach the rows as strings. Paging depends on it too: keysetOf turns only Date fields
// back into engine dates.
Kind kindOf(const QString &field)
{
    static const QHash<QString, Kind> kinds = {
        {u"日期2"_s, Kind::Date},   {u"日期"_s, Kind::Date},    {u"数量"_s, Kind::Number},
        {u"散数"_s, Kind::Number},  {u"售价"_s, Kind::Number},  {u"散数单价"_s, Kind::Number},
        {u"金额"_s, Kind::Number},  {u"折扣"_s, Kind::Number},  {u"进价"_s, Kind::Number},
        {u"利润"_s, Kind::Number},  {u"月份"_s, Kind::Integer}, {u"rid"_s, Kind::Integer},
        {u"lrid"_s, Kind::Integer}, {u"spid"_s, Kind::Integer},
    };
    return kinds.value(field, Kind::Text);
}

// A result's field names and which of them are rounded, found once for all its rows (a record's
// field name is a copy of the whole field).
struct Fields {
    // Index i of both lists is column i of the result, which rowOf relies on when it reads values
    // by position.
    Fields(const QSqlRecord &record, const QStringList &rounded)
    {
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
            isRounded << rounded.contains(names.last());
        }
    }
    QStringList names;
    QVector<bool> isRounded;
};

// The map holds one entry per name: if a statement returned two columns of the same name, the
// later one would replace the earlier.
QVariantMap rowOf(const QSqlQuery &query, const Fields &fields)
{
    QVariantMap row;
    for (int i = 0; i < fields.names.size(); ++i) {
        QVariant v = plainValue(fields.names[i], query.value(i));
        if (v.isValid() && fields.isRounded[i])
            v = core::round4(v.toDouble());
        row.insert(fields.names[i], v);
    }
    return row;
}

// The names a page of headers starts with, in the order of the first key, from the name of
// the row the page starts after on, until they hold `needed` headers past the first (which may
// hold only headers before that row). The condition on the headers' name column that keeps them.
QString pageNames(data::Database &db, const ReportQuery::HeadersFirst::Names &names, const OrderKey &first,
                  const ReportPage &page, qint64 needed, data::SqlText &out)
{
    // Two statements are in play: `sql` runs here to choose the names, while the chosen names are
    // bound in `out`, the page statement being built, because the returned condition becomes part
    // of it.
    const QString nm = db.dialect().byName(u"w.nm"_s);
    data::SqlText sql(u"SELECT w.nm, w.n FROM ("_s);
    for (const QString &line : names.select.lines())
        sql.add(line);
    sql.add(u") w"_s);
    // The copied lines carry only the placeholders, so their values have to be bound again on the
    // new statement.
    for (auto it = names.select.params().cbegin(); it != names.select.params().cend(); ++it)
        sql.bind(it.key(), it.value());
    if (page.after)
        sql.add(u" WHERE "_s +
                data::Keyset::after(sql,
                                    {data::KeysetKey{nm, Qt::AscendingOrder, page.after->value(first.field)}},
                                    u"nk"_s, true));
    sql.add(u" ORDER BY "_s + data::Dialect::orderBy(nm));
    QSqlQuery result = db.execForwardOnly(sql);
    QStringList marks;
    bool empty = false;
    qint64 held = 0;
    bool firstName = true;
    // Example with needed = 4 and names holding 10, 3 and 2 headers: on a first page the first
    // name gives 10 and the loop stops there. After a row, those 10 are not counted, 3 is too few
    // and 3 + 2 = 5 is enough, so three names are kept.
    while (held < needed && result.next()) {
        const QVariant name = result.value(0);
        // IN does not match NULL, so a null name is remembered apart and becomes an IS NULL test.
        if (name.isNull()) {
            empty = true;
        } else {
            const QString mark = u"nw%1"_s.arg(marks.size());
            out.bind(mark, name.toString());
            marks << u':' + mark;
        }
        if (!firstName || !page.after)
            held += result.value(1).toLongLong();
        firstName = false;
    }
    QStringList any;
    if (!marks.isEmpty())
        any << names.column + u" IN ("_s + marks.join(u", "_s) + u')';
    if (empty)
        any << names.column + u" IS NULL"_s;
    // No name means no header: 1=0 keeps the page statement well formed and its result empty,
    // where empty parentheses would be a syntax error.
    return any.isEmpty() ? u"1=0"_s : u"("_s + any.join(u" OR "_s) + u')';
}

// The keys of a query with the values of the row a page starts after.
QVector<data::KeysetKey> keysetOf(data::Database &db, const QVector<OrderKey> &keys, const ReportPage &page)
{
    QVector<data::KeysetKey> out;
    for (const OrderKey &k : keys) {
        data::KeysetKey key{k.expr};
        if (page.after) {
            // The row handed back must still hold every key field, the hidden ones included: a
            // field missing from the map gives an invalid value here, just as an empty one does.
            const QVariant v = page.after->value(k.field);
            key.after = v;
            // Dates travel as the engine's date value, as the filters bind them.
            if (!v.isNull() && kindOf(k.field) == Kind::Date) {
                // The row holds the date as text. The first ten characters are its yyyy-MM-dd
                // part; text that does not parse stays the key as it is.
                const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
                if (d.isValid())
                    key.after = db.dialect().dateValue(d);
            }
        }
        out << key;
    }
    return out;
}

// The statement with the page condition, the order and the limit added.
data::SqlText pageSql(data::Database &db, const ReportQuery &query, const ReportPage &page)
{
    const QVector<data::KeysetKey> keys = keysetOf(db, query.keys, page);
    // A negative limit asks for every row, so there are no first headers to pick: the plain
    // statement below serves even when headersFirst is set.
    if (query.headersFirst && page.limit >= 0) {
        const ReportQuery::HeadersFirst &h = *query.headersFirst;
        // The inner SELECT sees the header table alone, so only the leading keys, which belong to
        // that table, can cut and order it.
        const QVector<data::KeysetKey> headerKeys = keys.mid(0, h.headerKeys);
        data::SqlText sql = h.where;
        QStringList lines = sql.lines();
        // The picked headers form a subquery that takes the table's own name as its alias (added
        // after the LIMIT), so the select list, the join and the key expressions written for the
        // table work on it unchanged.
        lines.prepend(h.select + u" FROM (SELECT * FROM "_s + h.table);
        data::SqlText out;
        for (const QString &line : std::as_const(lines))
            out.add(line);
        for (auto it = sql.params().cbegin(); it != sql.params().cend(); ++it)
            out.bind(it.key(), it.value());
        // The header of the row the page starts after may still have lines to show.
        if (page.after)
            out.add(u" AND "_s + data::Keyset::after(out, headerKeys, u"hk"_s, true));
        // That header may have nothing left to show: one more header fills the page.
        const int headers = page.after ? page.limit + 1 : page.limit;
        if (h.names)
            out.add(u" AND "_s + pageNames(db, *h.names, query.keys.first(), page, headers, out));
        // Example with limit 3 after a row of header H2: the subquery takes H2 and the next three
        // headers. If H2 has no lines left, the other three still give at least one row each,
        // which fills the page.
        out.add(u" ORDER BY "_s + data::Keyset::orderBy(headerKeys) + u" LIMIT %1) "_s.arg(headers) +
                h.table);
        out.add(h.join);
        // The subquery let the last row's header in whole; this strict condition over all keys
        // drops the lines already shown. The prefixes hk, nw and pk keep the bound names of the
        // three conditions apart within one statement.
        if (page.after)
            out.add(u" WHERE "_s + data::Keyset::after(out, keys, u"pk"_s));
        // The order is stated again outside because a join need not keep the subquery's order, and
        // the lines within a header need the remaining keys.
        out.add(u" ORDER BY "_s + data::Keyset::orderBy(keys));
        out.add(u" LIMIT %1"_s.arg(page.limit));
        return out;
    }
    // A copy, so the caller's query stays without a page condition and can be paged again.
    // hasWhere must agree with the text of `sql`: it alone decides whether the condition is joined
    // with AND or opens a WHERE.
    data::SqlText sql = query.sql;
    if (page.after)
        sql.add((query.hasWhere ? u" AND "_s : u" WHERE "_s) + data::Keyset::after(sql, keys, u"pk"_s));
    sql.add(u" ORDER BY "_s + data::Keyset::orderBy(keys));
    if (page.limit >= 0)
        sql.add(u" LIMIT %1"_s.arg(page.limit));
    return sql;
}

} // namespace

QString col(const QString &table, const QString &field)
{
    return table + u'.' + data::Schema::sqlName(field);
}

std::optional<std::pair<QDate, QDate>> dateRange(const QString &from, const QString &to,
                                                 const QString &fromName, const QString &toName)
{
    if (from.isEmpty() || to.isEmpty())
        return std::nullopt;
    const auto read = [](const QString &text, const QString &name) {
        const std::optional<QDate> date = core::parseDateText(text);
        if (!date)
            throw core::UserError(u"日期格式不正确（"_s + name + u"）: "_s + text);
        return *date;
    };
    // Both texts are read before they are compared, the start first, so with two unreadable boxes
    // the message names the start box. Equal dates pass as a range of one day.
    const QDate start = read(from, fromName);
    const QDate end = read(to, toName);
    if (end < start)
        throw core::UserError(u"结束日期不能早于开始日期!"_s);
    return std::pair(start, end);
}

namespace {

// The kind comes from the caller so that streamValues can look it up once per field instead of
// once per value. The field name is still needed to tell 月份, an int, from the 64-bit keys.
QVariant plainValueOf(Kind kind, const QString &field, const QVariant &stored)
{
    if (stored.isNull())
        return {};
    switch (kind) {
    // Date values and date-times become short date text; anything else is passed on as its stored
    // text, unparsed.
    case Kind::Date:
        if (stored.typeId() == QMetaType::QDate)
            return core::shortDate(stored.toDate());
        if (stored.typeId() == QMetaType::QDateTime)
            return core::shortDate(stored.toDateTime().date());
        return stored.toString();
    case Kind::Number: {
        // A stored value that does not read as a number becomes an empty value, not 0.
        const std::optional<double> d = core::numberOf(stored);
        return d ? QVariant(*d) : QVariant();
    }
    case Kind::Integer:
        return field == u"月份"_s ? QVariant(stored.toInt()) : QVariant(stored.toLongLong());
    case Kind::Text:
        break;
    }
    return stored.toString();
}

} // namespace

QVariant plainValue(const QString &field, const QVariant &stored)
{
    return plainValueOf(kindOf(field), field, stored);
}

QVector<QVariantMap> readPage(data::Database &db, const ReportQuery &query, const ReportPage &page)
{
    QSqlQuery result = db.exec(pageSql(db, query, page));
    const Fields fields(result.record(), query.roundedFields);
    QVector<QVariantMap> rows;
    // A negative limit means every row, whose number is not known beforehand, so nothing is
    // reserved then.
    if (page.limit > 0)
        rows.reserve(page.limit);
    while (result.next())
        rows.append(rowOf(result, fields));
    return rows;
}

// The count returned includes the row at which the sink stopped. Without a sink the rows are only
// counted and no map is built for them. The empty ReportPage has no starting row and a limit of
// -1, so pageSql adds nothing but the order.
qint64 streamRows(data::Database &db, const ReportQuery &query, const RowSink &sink, bool ordered)
{
    QSqlQuery result = db.execForwardOnly(ordered ? pageSql(db, query, {}) : query.sql);
    const Fields fields(result.record(), query.roundedFields);
    qint64 count = 0;
    while (result.next()) {
        ++count;
        if (sink && !sink(rowOf(result, fields)))
            break;
    }
    return count;
}

qint64 streamValues(data::Database &db, const ReportQuery &query, const QStringList &fields,
                    const ValuesSink &sink)
{
    QSqlQuery result = db.execForwardOnly(pageSql(db, query, {}));
    const QSqlRecord record = result.record();
    // Where each field is and what it holds, found once for every row.
    QVector<int> at;
    QVector<Kind> kinds;
    QVector<bool> rounded;
    for (const QString &f : fields) {
        // indexOf gives -1 for a field the result lacks; the loop below turns that into an empty
        // value, so the list keeps its length and order.
        at << record.indexOf(f);
        kinds << kindOf(f);
        rounded << query.roundedFields.contains(f);
    }
    // One list serves every row and is overwritten in place: a sink that needs the values after it
    // returns has to copy them.
    QVariantList values(fields.size());
    qint64 count = 0;
    while (result.next()) {
        ++count;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QVariant v =
                at.at(i) < 0 ? QVariant() : plainValueOf(kinds.at(i), fields.at(i), result.value(at.at(i)));
            if (rounded.at(i) && v.isValid())
                v = core::round4(v.toDouble());
            values[i] = std::move(v);
        }
        if (sink && !sink(values))
            break;
    }
    return count;
}

ReportSums readSums(data::Database &db, const data::SqlText &sql)
{
    QSqlQuery result = db.exec(sql);
    ReportSums sums;
    if (!result.next())
        return sums;
    const QSqlRecord record = result.record();
    // A value that gives no number leaves its field out of the map, so a reader can tell a missing
    // sum from a sum of 0.
    for (int i = 0; i < record.count(); ++i)
        if (const std::optional<double> d = core::numberOf(result.value(i)))
            sums.insert(record.fieldName(i), core::round4(*d));
    return sums;
}

QVector<QPair<QString, double>> readNamedFigures(data::Database &db, const data::SqlText &sql,
                                                 const QString &field)
{
    QSqlQuery result = db.exec(sql);
    QVector<QPair<QString, double>> out;
    while (result.next())
        out.append({result.value(0).isNull() ? QString() : result.value(0).toString(),
                    plainValue(field, result.value(1)).toDouble()});
    return out;
}

qint64 countUpTo(data::Database &db, const ReportQuery &query, qint64 limit)
{
    data::SqlText sql(u"SELECT count(*) FROM ("_s);
    for (const QString &line : query.sql.lines())
        sql.add(line);
    // The limit sits inside the counted subquery, so the count cannot pass limit + 1: with limit
    // 1000, a result of 700 rows gives 700 and one of 5000 gives 1001.
    sql.add(u" LIMIT %1) c"_s.arg(limit + 1));
    for (auto it = query.sql.params().cbegin(); it != query.sql.params().cend(); ++it)
        sql.bind(it.key(), it.value());
    return db.scalar(sql).toLongLong();
}

qint64 keptLines(data::Database &db, const QString &pattern, bool contains)
{
    // A sum over no rows is NULL in SQL; coalesce makes it 0.
    data::SqlText sql(
        u"SELECT coalesce(sum(l), 0) FROM sums_total WHERE k = %1"_s.arg(int(data::NoteSums::Customer)));
    if (!pattern.isEmpty()) {
        sql.add(u" AND vn = 0 AND ("_s + db.dialect().likePattern(u"vv"_s, u"kl"_s) + u")"_s);
        // With `contains`, "ab" is bound as "%ab%"; otherwise the pattern is bound as passed and
        // matches inside a name only through wildcards of its own.
        sql.bind(u"kl"_s, contains ? QString(u'%' + pattern + u'%') : pattern);
    }
    return db.scalar(sql).toLongLong();
}

bool keptSums(data::Database &db, bool dateRange)
{
    if (!data::NoteSums::kept(db))
        return false;
    if (!dateRange)
        return true;
    // A 日期2 that is no plain day compares with a bound date by its text: only the lines tell.
    const QVariant odd = db.scalar(data::SqlText(
        u"SELECT n FROM sums_total WHERE k = %1 AND n > 0"_s.arg(int(data::NoteSums::OddDates))));
    return !odd.isValid();
}

// Example: 2024-01-15 to 2024-04-10 gives from "2024-01", to "2024-04", fromNext 2024-02-01 and
// toStart 2024-04-01, with February and March as whole months. For adjacent months fromNext equals
// toStart and no month lies between. Within one month fromNext falls after toStart, so callers
// must look at `single` first. The zero-padded "yyyy-MM" texts sort as the months do.
MonthSplit splitMonths(const std::pair<QDate, QDate> &range)
{
    const QDate from(range.first.year(), range.first.month(), 1);
    const QDate to(range.second.year(), range.second.month(), 1);
    return {from.toString(u"yyyy-MM"_s), to.toString(u"yyyy-MM"_s), from.addMonths(1), to, from == to};
}

bool coversEveryDate(data::Database &db, const std::pair<QDate, QDate> &range)
{
    // Both ends from the index on 日期2.
    QSqlQuery q = db.exec(
        data::SqlText(u"SELECT (SELECT min(\"日期2\") FROM shd), (SELECT max(\"日期2\") FROM shd)"_s));
    // min and max skip nulls, so a null here means no note has a date and any range covers them
    // all.
    if (!q.next() || q.value(0).isNull())
        return true;
    const auto day = [](const QVariant &v) {
        return v.typeId() == QMetaType::QDate ? v.toDate()
                                              : QDate::fromString(v.toString().left(10), Qt::ISODate);
    };
    const QDate first = day(q.value(0));
    const QDate last = day(q.value(1));
    // If either end cannot be read as a day the answer is false: coverage is claimed only when
    // both ends are known.
    return first.isValid() && last.isValid() && range.first <= first && range.second >= last;
}

void addPattern(data::SqlText &sql, const data::Dialect &dialect, const QString &expr, const QString &param,
                const QString &pattern)
{
    // Nothing but % (the windows' "every name") matches every value there is: a test on each
    // of a few hundred thousand kept rows for nothing, costly on PostgreSQL.
    if (!pattern.isEmpty() &&
        std::all_of(pattern.cbegin(), pattern.cend(), [](QChar c) { return c == u'%'; })) {
        // LIKE is not true for NULL either, so this test keeps the same rows. The empty pattern is
        // kept out of this branch because all_of also holds for an empty text. `param` is left
        // unbound, as its placeholder is not in the statement.
        sql.add(u" and ("_s + expr + u" IS NOT NULL)"_s);
        return;
    }
    sql.add(u" and ("_s + dialect.likePattern(expr, param) + u")"_s);
    sql.bind(param, pattern);
    // The list only narrows the search: the LIKE added above stays in force beside it. For param
    // "p" and two values the marks are :p_v0 and :p_v1, so patterns sharing a statement need
    // different param names.
    const QStringList values = dialect.likeValues(pattern);
    if (values.isEmpty())
        return;
    QStringList marks;
    for (const QString &v : values) {
        const QString mark = param + u"_v%1"_s.arg(marks.size());
        sql.bind(mark, v);
        marks << u':' + mark;
    }
    sql.add(u" AND "_s + expr + u" IN ("_s + marks.join(u", "_s) + u')');
}

} // namespace velmora::reports::detail
