#pragma once

// What the three report services share: reading typed filter dates, turning result rows
// into plain values, paging by key, streaming and footer sums. Internal to the reports
// library.

#include "data/Keyset.h"
#include "data/SqlText.h"
#include "reports/ReportTypes.h"

#include <QDate>
#include <QPair>
#include <optional>
#include <utility>

namespace velmora::data {
class Database;
class Dialect;
} // namespace velmora::data

namespace velmora::reports::detail {

// "table.field" with the field quoted as the schema stores it.
QString col(const QString &table, const QString &field);

// The date range of two filter boxes: nothing unless both are filled (a text of blanks is
// filled). Throws core::UserError "日期格式不正确（<name>）: <text>" for a box that holds no
// date, then "结束日期不能早于开始日期!" for an end before the start.
std::optional<std::pair<QDate, QDate>> dateRange(const QString &from, const QString &to,
                                                 const QString &fromName, const QString &toName);

// One key of a report's order: the SQL expression sorted on and the row field that holds
// its value.
struct OrderKey {
    QString expr;
    QString field;
};

// A report statement: SELECT ... FROM ... [WHERE ...] without its ORDER BY, and the keys
// of its order (ending with the row keys, so the order is total).
struct ReportQuery {
    data::SqlText sql;
    bool hasWhere = true;
    QVector<OrderKey> keys;

    // A page of a join in which every header row gives at least one row (a LEFT JOIN and no
    // condition on the joined lines) comes from the page's first `limit` headers: they are
    // picked first, in the order of the leading header keys, so a page of a large result
    // sorts the headers, not every line. Unset: `sql` is paged as it is.
    struct HeadersFirst {
        QString select;        // SELECT ... (the columns of `sql`)
        QString table;         // the header table, read under its own name
        data::SqlText where{}; // WHERE ... on the header table, values bound
        QString join{};        // the rest of the FROM clause (LEFT JOIN ...)
        int headerKeys = 0;    // the leading keys that are the header's (ending with its row key)

        // When the first key is a name and every header of a name is in the result, the page's
        // headers are those of its first few names: the names are taken in the keys' order with
        // their numbers of headers (from the kept sums, SELECT nm, n), until they hold enough
        // headers, and only those names' headers are sorted. Unset: every header the condition
        // keeps is sorted.
        struct Names {
            QString column;       // the headers' name column, as `where` writes it
            data::SqlText select; // SELECT nm, n: each name once with its number of headers
        };
        std::optional<Names> names{};
    };
    std::optional<HeadersFirst> headersFirst{};

    // Sums of a grouped result, held with four decimals as the footer holds them.
    QStringList roundedFields{};
};

// The rows of a query after `page.after` in its order, at most page.limit of them.
QVector<QVariantMap> readPage(data::Database &db, const ReportQuery &query, const ReportPage &page);
// Every row in order through a forward-only cursor; stops when the sink returns false.
// Unordered: in whatever order the engine gives them (no sort).
qint64 streamRows(data::Database &db, const ReportQuery &query, const RowSink &sink, bool ordered = true);
// Every row in order as the values of `fields`.
qint64 streamValues(data::Database &db, const ReportQuery &query, const QStringList &fields,
                    const ValuesSink &sink);
// The number of rows of a query, or limit + 1 when there are more (counts no further).
qint64 countUpTo(data::Database &db, const ReportQuery &query, qint64 limit);
// The number of lines the kept sums hold for the notes of every customer whose name `pattern`
// matches (empty: every note): no result that lists every line of those notes has fewer rows.
qint64 keptLines(data::Database &db, const QString &pattern, bool contains);

// The first row of an aggregate statement as sums: each non-empty value as a number with
// four decimals, empty ones left out.
ReportSums readSums(data::Database &db, const data::SqlText &sql);
// The bars of a chart statement, in its order: each row's name (its first column; empty when
// null) with its figure (the second column, read as the report field `field` is).
QVector<QPair<QString, double>> readNamedFigures(data::Database &db, const data::SqlText &sql,
                                                 const QString &field);

// The sums the database keeps of the notes (data::NoteSums) answer the reports: the triggers
// are in place and, for a date range, every stored 日期2 is a plain day.
bool keptSums(data::Database &db, bool dateRange);

// A date range cut at month boundaries: the whole months strictly between the months of its
// ends (ym > from and ym < to, "yyyy-MM"), and the days before fromNext and from toStart on,
// which the kept month sums do not split. `single`: both ends are in one month (no whole month).
struct MonthSplit {
    QString from;
    QString to;
    QDate fromNext;
    QDate toStart;
    bool single = false;
};
MonthSplit splitMonths(const std::pair<QDate, QDate> &range);
// Whether a date range holds every 日期2 the notes have (the kept sums of every year then answer it).
bool coversEveryDate(data::Database &db, const std::pair<QDate, QDate> &range);

// " AND (expr LIKE :param)" for a pattern the user typed, bound. On SQLite a pattern without
// wildcards also names the few values it can match (ASCII letters in either case), so that an
// index finds them.
void addPattern(data::SqlText &sql, const data::Dialect &dialect, const QString &expr, const QString &param,
                const QString &pattern);

// A stored value as a report row holds it: dates as yyyy-MM-dd text, numbers as doubles,
// months and keys as integers, texts as they are; empty as an invalid QVariant.
QVariant plainValue(const QString &field, const QVariant &stored);

} // namespace velmora::reports::detail
