#pragma once

// What the three report services share: reading typed filter dates, turning result rows
// into plain values, paging by key, streaming and footer sums. Internal to the reports
// library.

#include "data/Keyset.h"
#include "data/SqlText.h"
#include "reports/ReportTypes.h"

#include <QDate>
#include <optional>
#include <utility>

namespace velmora::data {
class Database;
}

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
    };
    std::optional<HeadersFirst> headersFirst{};
};

// The rows of a query after `page.after` in its order, at most page.limit of them.
QVector<QVariantMap> readPage(data::Database &db, const ReportQuery &query, const ReportPage &page);
// Every row in order through a forward-only cursor; stops when the sink returns false.
qint64 streamRows(data::Database &db, const ReportQuery &query, const RowSink &sink);
// The first row of an aggregate statement as sums: each non-empty value as a number with
// four decimals, empty ones left out.
ReportSums readSums(data::Database &db, const data::SqlText &sql);

// A stored value as a report row holds it: dates as yyyy-MM-dd text, numbers as doubles,
// months and keys as integers, texts as they are; empty as an invalid QVariant.
QVariant plainValue(const QString &field, const QVariant &stored);

} // namespace velmora::reports::detail
