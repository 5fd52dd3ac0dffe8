/*
 * Builds the SQL that lists purchase lines beside their notes and hands it to the shared detail
 * readers, which page, stream, count or sum it. The row methods go through reportQuery, while the
 * totals and the supplier figures add their own SELECT to addConditions; both take their WHERE
 * from addWhere, so a grid, its footer and its chart cover the same rows. The ordered flag travels
 * through all of them and switches the filters, their check and the sort keys together. The only
 * state is the database reference, and each call builds its statement afresh.
 */
#include "reports/PurchaseReconciliation.h"

#include "data/Database.h"
#include "reports/ReportQuery.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

using detail::col;

const QString PurchaseReconciliation::Title = u"进货对账表"_s;

namespace {

const QString DateField = u"日期"_s;
const QString SupplierField = u"供应商"_s;

// Shared by check and addWhere so that both read the two texts alike. A refusal has to arrive as
// an exception, because check drops the returned range.
std::optional<std::pair<QDate, QDate>> datesOf(const PurchaseFilters &f)
{
    return detail::dateRange(f.dateFrom, f.dateTo, u"日期 从"_s, u"到"_s);
}

// WHERE: every line of every note for the opening list; for a run, the dates when both are
// filled and the supplier and product patterns as typed.
void addWhere(data::SqlText &sql, const data::Dialect &dialect, const PurchaseFilters &f, bool ordered)
{
    // The constant condition lets each later one start with "and", whichever filters are filled.
    sql.add(u"WHERE (1=1) "_s);
    // Leaving before datesOf means a half-typed date cannot refuse the opening list.
    if (!ordered)
        return;
    if (const auto range = datesOf(f)) {
        const QString d = col(u"purM"_s, DateField);
        sql.add(u"  AND (("_s + d + u")>=:fd And ("_s + d + u")<=:td)"_s);
        sql.bind(u"fd"_s, dialect.dateValue(range->first));
        sql.bind(u"td"_s, dialect.dateValue(range->second));
    }
    // The text is bound without added "%": "ab%" finds the names that begin with ab, plain "ab"
    // only a name that matches as a whole.
    if (!f.supplier.isEmpty()) {
        sql.add(u" and ("_s + dialect.likePattern(col(u"purM"_s, SupplierField), u"gys"_s) + u")"_s);
        sql.bind(u"gys"_s, f.supplier);
    }
    // This condition is on the line, so a note without lines has no name to match and drops out
    // despite the LEFT JOIN. That is why reportQuery does not read notes first when a product is
    // given.
    if (!f.product.isEmpty()) {
        sql.add(u" and ("_s + dialect.likePattern(col(u"purD"_s, u"名称"_s), u"hp"_s) + u")"_s);
        sql.bind(u"hp"_s, f.product);
    }
}

// Used by the plain statement and by the notes-first form; both need the same join to give the
// same rows.
const QString Join = u" LEFT JOIN purD ON purM.\"单据编号\" = purD.\"单据编号\""_s;

void addConditions(data::SqlText &sql, const data::Dialect &dialect, const PurchaseFilters &f, bool ordered)
{
    sql.add(u" FROM purM"_s + Join);
    addWhere(sql, dialect, f, ordered);
}

detail::ReportQuery reportQuery(const data::Dialect &dialect, const PurchaseFilters &f, bool ordered)
{
    detail::ReportQuery q;
    QStringList head;
    for (const QString &name : {u"日期"_s, u"单据编号"_s, u"供应商"_s, u"仓库名称"_s, u"工号"_s})
        head << col(u"purM"_s, name);
    QStringList lines;
    for (const QString &name : {u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"单位"_s, u"数量"_s, u"进价"_s,
                                u"折扣"_s, u"金额"_s, u"类别"_s, u"产地"_s, u"备注"_s})
        lines << col(u"purD"_s, name);
    // The aliases rid and lrid are the names under which the last two sort keys find their values
    // in a row, so they must change together.
    const QString select = u"SELECT "_s + head.join(u", "_s) + u",\n "_s + lines.join(u", "_s) +
                           u", purM.rid AS rid, purD.ID AS lrid"_s;
    q.sql.add(select);
    addConditions(q.sql, dialect, f, ordered);
    // Without a condition on the lines every note gives a row: a page reads its notes first.
    if (!ordered || f.product.isEmpty()) {
        detail::ReportQuery::HeadersFirst h{select, u"purM"_s};
        addWhere(h.where, dialect, f, ordered);
        h.join = Join;
        // The number of leading sort keys that belong to the note: supplier, date, note number and
        // purM.rid for a run, purM.rid alone for the opening list. A key added for the note below
        // must be counted here too.
        h.headerKeys = ordered ? 4 : 1;
        q.headersFirst = h;
    }
    // All lines of one note tie on these three keys; the two appended afterwards separate them and
    // keep the page borders stable.
    if (ordered)
        q.keys = {{dialect.byName(col(u"purM"_s, SupplierField)), SupplierField},
                  {col(u"purM"_s, DateField), DateField},
                  {col(u"purM"_s, u"单据编号"_s), u"单据编号"_s}};
    // The store's own order: by note, then line.
    q.keys << detail::OrderKey{u"purM.rid"_s, u"rid"_s} << detail::OrderKey{u"purD.ID"_s, u"lrid"_s};
    return q;
}

} // namespace

PurchaseReconciliation::PurchaseReconciliation(data::Database &db) : m_db(db) {}

const QVector<ReportColumn> &PurchaseReconciliation::columns()
{
    using F = ReportColumn::Footer;
    // Built on the first call and kept, so the returned reference stays valid. The total label
    // sits under the unit, directly left of the first summed column.
    static const QVector<ReportColumn> all = {
        {u"日期"_s},
        {u"单据编号"_s},
        {u"供应商"_s},
        {u"仓库名称"_s},
        {u"工号"_s},
        {u"商品编号"_s},
        {u"名称"_s},
        {u"规格型号"_s},
        {u"单位"_s, {}, F::Text, u"合计："_s},
        {u"数量"_s, {}, F::Sum, {}, true},
        {u"进价"_s, {}, F::None, {}, true},
        {u"折扣"_s, {}, F::None, {}, true},
        {u"金额"_s, {}, F::Sum, {}, true},
        {u"类别"_s},
        {u"产地"_s},
        {u"备注"_s},
    };
    return all;
}

void PurchaseReconciliation::check(const PurchaseFilters &filters)
{
    datesOf(filters);
}

QVector<QVariantMap> PurchaseReconciliation::rows(const PurchaseFilters &filters, bool ordered,
                                                  const ReportPage &page)
{
    // The opening list applies no filter, so its texts are not checked either.
    if (ordered)
        check(filters);
    return detail::readPage(m_db, reportQuery(m_db.dialect(), filters, ordered), page);
}

ReportSums PurchaseReconciliation::sums(const PurchaseFilters &filters, bool ordered)
{
    if (ordered)
        check(filters);
    // The aliases repeat the field names of the two columns with a Sum footer in columns().
    data::SqlText sql(u"SELECT Sum(purD.\"数量\") AS \"数量\", Sum(purD.\"金额\") AS \"金额\""_s);
    addConditions(sql, m_db.dialect(), filters, ordered);
    return detail::readSums(m_db, sql);
}

qint64 PurchaseReconciliation::forEachRow(const PurchaseFilters &filters, bool ordered, const RowSink &sink)
{
    if (ordered)
        check(filters);
    return detail::streamRows(m_db, reportQuery(m_db.dialect(), filters, ordered), sink);
}

qint64 PurchaseReconciliation::forEachValues(const PurchaseFilters &filters, bool ordered,
                                             const QStringList &fields, const ValuesSink &sink)
{
    if (ordered)
        check(filters);
    return detail::streamValues(m_db, reportQuery(m_db.dialect(), filters, ordered), fields, sink);
}

qint64 PurchaseReconciliation::countUpTo(const PurchaseFilters &filters, bool ordered, qint64 limit)
{
    if (ordered)
        check(filters);
    return detail::countUpTo(m_db, reportQuery(m_db.dialect(), filters, ordered), limit);
}

QVector<QPair<QString, double>> PurchaseReconciliation::amountBySupplier(const PurchaseFilters &filters,
                                                                         bool ordered)
{
    if (ordered)
        check(filters);
    const QString supplier = col(u"purM"_s, SupplierField);
    data::SqlText sql(u"SELECT "_s + supplier + u", Sum(purD.\"金额\") AS je"_s);
    addConditions(sql, m_db.dialect(), filters, ordered);
    sql.add(u"GROUP BY "_s + supplier);
    // Drops a supplier whose amounts are all NULL, such as one with only notes without lines; a
    // sum of 0 stays.
    sql.add(u"HAVING Sum(purD.\"金额\") IS NOT NULL"_s);
    // The name as second key gives suppliers with equal amounts a fixed order.
    sql.add(u"ORDER BY je DESC, "_s + data::Dialect::orderBy(m_db.dialect().byName(supplier)));
    return detail::readNamedFigures(m_db, sql, u"金额"_s);
}

} // namespace velmora::reports
