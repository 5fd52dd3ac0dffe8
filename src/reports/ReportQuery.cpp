#include "reports/ReportQuery.h"

#include "core/DateText.h"
#include "core/Money.h"
#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports::detail {

namespace {

enum class Kind { Text, Number, Integer, Date };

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

QVariantMap rowOf(const QSqlQuery &query, const QSqlRecord &record)
{
    QVariantMap row;
    for (int i = 0; i < record.count(); ++i) {
        const QString field = record.fieldName(i);
        row.insert(field, plainValue(field, query.value(i)));
    }
    return row;
}

// The keys of a query with the values of the row a page starts after.
QVector<data::KeysetKey> keysetOf(data::Database &db, const QVector<OrderKey> &keys, const ReportPage &page)
{
    QVector<data::KeysetKey> out;
    for (const OrderKey &k : keys) {
        data::KeysetKey key{k.expr};
        if (page.after) {
            const QVariant v = page.after->value(k.field);
            key.after = v;
            // Dates travel as the engine's date value, as the filters bind them.
            if (!v.isNull() && kindOf(k.field) == Kind::Date) {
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
    if (query.headersFirst && page.limit >= 0) {
        const ReportQuery::HeadersFirst &h = *query.headersFirst;
        const QVector<data::KeysetKey> headerKeys = keys.mid(0, h.headerKeys);
        data::SqlText sql = h.where;
        QStringList lines = sql.lines();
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
        out.add(u" ORDER BY "_s + data::Keyset::orderBy(headerKeys) + u" LIMIT %1) "_s.arg(headers) +
                h.table);
        out.add(h.join);
        if (page.after)
            out.add(u" WHERE "_s + data::Keyset::after(out, keys, u"pk"_s));
        out.add(u" ORDER BY "_s + data::Keyset::orderBy(keys));
        out.add(u" LIMIT %1"_s.arg(page.limit));
        return out;
    }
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
    const QDate start = read(from, fromName);
    const QDate end = read(to, toName);
    if (end < start)
        throw core::UserError(u"结束日期不能早于开始日期!"_s);
    return std::pair(start, end);
}

QVariant plainValue(const QString &field, const QVariant &stored)
{
    if (stored.isNull())
        return {};
    switch (kindOf(field)) {
    case Kind::Date:
        if (stored.typeId() == QMetaType::QDate)
            return core::shortDate(stored.toDate());
        if (stored.typeId() == QMetaType::QDateTime)
            return core::shortDate(stored.toDateTime().date());
        return stored.toString();
    case Kind::Number: {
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

QVector<QVariantMap> readPage(data::Database &db, const ReportQuery &query, const ReportPage &page)
{
    QSqlQuery result = db.exec(pageSql(db, query, page));
    const QSqlRecord record = result.record();
    QVector<QVariantMap> rows;
    if (page.limit > 0)
        rows.reserve(page.limit);
    while (result.next())
        rows.append(rowOf(result, record));
    return rows;
}

qint64 streamRows(data::Database &db, const ReportQuery &query, const RowSink &sink)
{
    QSqlQuery result = db.execForwardOnly(pageSql(db, query, {}));
    const QSqlRecord record = result.record();
    qint64 count = 0;
    while (result.next()) {
        ++count;
        if (sink && !sink(rowOf(result, record)))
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
    for (int i = 0; i < record.count(); ++i)
        if (const std::optional<double> d = core::numberOf(result.value(i)))
            sums.insert(record.fieldName(i), core::round4(*d));
    return sums;
}

} // namespace velmora::reports::detail
