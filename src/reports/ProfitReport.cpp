#include "reports/ProfitReport.h"

#include "data/Database.h"
#include "data/NoteSums.h"
#include "reports/ReportQuery.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

using detail::col;

const QString ProfitReport::Title = u"利润统计"_s;

namespace {

// 利润 = 数量 × (售价 × f − 进价), f = 折扣 / 100, or 1 when 折扣 is empty; empty when a term
// is empty or the product is not in the catalogue (sp.进价 is then empty too).
QString profitExpr()
{
    return u"shdsp.\"数量\" * (shdsp.\"售价\" * (CASE WHEN shdsp.\"折扣\" IS NULL THEN 1.0 "
           u"ELSE shdsp.\"折扣\" / 100.0 END) - sp.\"进价\")"_s;
}

const QString FromJoin = u"FROM (shd LEFT JOIN shdsp ON shd.\"送货单号\" = shdsp.\"送货单号\") "
                         u"LEFT JOIN sp ON shdsp.\"商品编号\" = sp.\"商品编号\""_s;

// WHERE of the report: the dates when both are filled, then each name box as "%text%" (the
// typed "%" and "_" stay wildcards). Every condition is on the note.
void addWhere(data::SqlText &sql, const data::Dialect &dialect, const ProfitFilters &f)
{
    sql.add(u"where (1=1)"_s);
    if (const auto range = detail::dateRange(f.dateFrom, f.dateTo, u"日期从"_s, u"到"_s)) {
        sql.add(u" and (("_s + col(u"shd"_s, u"日期2"_s) + u" >= :frq) and ("_s + col(u"shd"_s, u"日期2"_s) +
                u" <=:trq))"_s);
        sql.bind(u"frq"_s, dialect.dateValue(range->first));
        sql.bind(u"trq"_s, dialect.dateValue(range->second));
    }
    const struct {
        const QString ProfitFilters::*text;
        QString field;
        QString param;
    } names[] = {
        {&ProfitFilters::customer, u"客户名称"_s, u"skh"_s},
        {&ProfitFilters::plate, u"送货车牌"_s, u"scp"_s},
        {&ProfitFilters::state, u"状态"_s, u"szt"_s},
        {&ProfitFilters::salesperson, u"业务员"_s, u"syw"_s},
    };
    for (const auto &n : names) {
        const QString &text = f.*(n.text);
        if (text.isEmpty())
            continue;
        sql.add(u" and ("_s + dialect.likePattern(col(u"shd"_s, n.field), n.param) + u")"_s);
        sql.bind(n.param, QString(u'%' + text + u'%'));
    }
}

void addConditions(data::SqlText &sql, const data::Dialect &dialect, const ProfitFilters &f)
{
    sql.add(FromJoin);
    addWhere(sql, dialect, f);
}

// Only the customer asked (or nothing): the kept profit per customer answers.
bool byCustomerOnly(const ProfitFilters &f)
{
    return !detail::dateRange(f.dateFrom, f.dateTo, u"日期从"_s, u"到"_s) && f.plate.isEmpty() &&
           f.state.isEmpty() && f.salesperson.isEmpty();
}

// " AND vn = 0 AND vv LIKE %customer%" on the kept sums, as addWhere matches the notes' name.
void addKeptCustomer(data::SqlText &sql, const data::Dialect &dialect, const ProfitFilters &f)
{
    if (f.customer.isEmpty())
        return;
    sql.add(u" AND vn = 0 AND ("_s + dialect.likePattern(u"vv"_s, u"skh"_s) + u")"_s);
    sql.bind(u"skh"_s, QString(u'%' + f.customer + u'%'));
}

detail::ReportQuery reportQuery(const data::Dialect &dialect, const ProfitFilters &f, bool keptNames)
{
    detail::ReportQuery q;
    QStringList fields;
    for (const QString &name :
         {u"日期2"_s, u"送货单号"_s, u"客户名称"_s, u"送货车牌"_s, u"业务员"_s, u"状态"_s})
        fields << col(u"shd"_s, name);
    fields << col(u"shdsp"_s, u"商品编号"_s);
    const QString select = u"SELECT "_s + fields.join(u", "_s) + u",\n shdsp.\"名称\", shdsp.\"数量\", "_s +
                           u"shdsp.\"售价\", shdsp.\"折扣\", sp.\"进价\", "_s + profitExpr() +
                           u" AS \"利润\", shd.rid AS rid, shdsp.rid AS lrid, sp.\"编号\" AS spid"_s;
    q.sql.add(select);
    addConditions(q.sql, dialect, f);
    // Every condition is on the note and every note gives a row: a page reads its notes first.
    detail::ReportQuery::HeadersFirst h{select, u"shd"_s};
    addWhere(h.where, dialect, f);
    h.join = u" LEFT JOIN shdsp ON shd.\"送货单号\" = shdsp.\"送货单号\" "
             u"LEFT JOIN sp ON shdsp.\"商品编号\" = sp.\"商品编号\""_s;
    h.headerKeys = 3;
    if (keptNames) {
        // Every note of a name is in the result: a page sorts the notes of a few names.
        data::SqlText names(u"SELECT CASE WHEN vn = 1 THEN NULL ELSE vv END AS nm, n FROM sums_total "
                            u"WHERE k = %1 AND n > 0"_s.arg(int(data::NoteSums::Customer)));
        addKeptCustomer(names, dialect, f);
        h.names = detail::ReportQuery::HeadersFirst::Names{col(u"shd"_s, u"客户名称"_s), names};
    }
    q.headersFirst = h;
    // Customer and note number as shown; the keys of note, line and catalogue row make the
    // order total (a code the catalogue holds twice gives a line twice).
    q.keys = {{dialect.byName(col(u"shd"_s, u"客户名称"_s)), u"客户名称"_s},
              {col(u"shd"_s, u"送货单号"_s), u"送货单号"_s},
              {u"shd.rid"_s, u"rid"_s},
              {u"shdsp.rid"_s, u"lrid"_s},
              {u"sp.\"编号\""_s, u"spid"_s}};
    return q;
}

} // namespace

ProfitReport::ProfitReport(data::Database &db, ReadFrom from) : m_db(db), m_from(from) {}

bool ProfitReport::kept(const ProfitFilters &filters)
{
    return m_from == ReadFrom::KeptSums && byCustomerOnly(filters) && detail::keptSums(m_db, false);
}

const QVector<ReportColumn> &ProfitReport::columns()
{
    using F = ReportColumn::Footer;
    static const QVector<ReportColumn> all = {
        {u"日期2"_s, u"日期"_s},
        {u"送货单号"_s},
        {u"客户名称"_s},
        {u"送货车牌"_s},
        {u"业务员"_s},
        {u"状态"_s},
        {u"商品编号"_s},
        {u"名称"_s, {}, F::Text, u"合计:"_s},
        {u"数量"_s, {}, F::Sum, {}, true},
        {u"售价"_s, {}, F::None, {}, true},
        {u"折扣"_s, u"折扣%"_s, F::None, {}, true},
        {u"进价"_s, {}, F::None, {}, true},
        {u"利润"_s, {}, F::Sum, {}, true},
    };
    return all;
}

void ProfitReport::check(const ProfitFilters &filters)
{
    detail::dateRange(filters.dateFrom, filters.dateTo, u"日期从"_s, u"到"_s);
}

QVector<QVariantMap> ProfitReport::rows(const ProfitFilters &filters, const ReportPage &page)
{
    check(filters);
    return detail::readPage(m_db, reportQuery(m_db.dialect(), filters, kept(filters)), page);
}

ReportSums ProfitReport::sums(const ProfitFilters &filters)
{
    check(filters);
    if (kept(filters)) {
        data::SqlText sql(
            u"SELECT CASE WHEN sum(rqn) > 0 THEN sum(rq) END AS \"数量\", "
            u"CASE WHEN sum(ppn) > 0 THEN sum(pp) END AS \"利润\" FROM sums_profit WHERE 1 = 1"_s);
        addKeptCustomer(sql, m_db.dialect(), filters);
        return detail::readSums(m_db, sql);
    }
    data::SqlText sql(u"SELECT Sum(shdsp.\"数量\") AS \"数量\", Sum("_s + profitExpr() + u") AS \"利润\""_s);
    addConditions(sql, m_db.dialect(), filters);
    return detail::readSums(m_db, sql);
}

qint64 ProfitReport::forEachRow(const ProfitFilters &filters, const RowSink &sink)
{
    check(filters);
    return detail::streamRows(m_db, reportQuery(m_db.dialect(), filters, false), sink);
}

qint64 ProfitReport::forEachValues(const ProfitFilters &filters, const QStringList &fields,
                                   const ValuesSink &sink)
{
    check(filters);
    return detail::streamValues(m_db, reportQuery(m_db.dialect(), filters, false), fields, sink);
}

qint64 ProfitReport::countUpTo(const ProfitFilters &filters, qint64 limit)
{
    check(filters);
    // Every line of the notes asked for is one row or more.
    if (kept(filters) && detail::keptLines(m_db, filters.customer, true) > limit)
        return limit + 1;
    return detail::countUpTo(m_db, reportQuery(m_db.dialect(), filters, false), limit);
}

QVector<QPair<QString, double>> ProfitReport::profitByCustomer(const ProfitFilters &filters)
{
    check(filters);
    data::SqlText sql;
    if (kept(filters)) {
        const QString name = u"CASE WHEN vn = 1 THEN NULL ELSE vv END"_s;
        sql.add(u"SELECT "_s + name + u" AS nm, pp AS p FROM sums_profit WHERE ppn > 0"_s);
        addKeptCustomer(sql, m_db.dialect(), filters);
        sql.add(u"ORDER BY pp DESC, "_s + data::Dialect::orderBy(m_db.dialect().byName(name)));
    } else {
        const QString name = col(u"shd"_s, u"客户名称"_s);
        sql.add(u"SELECT "_s + name + u", Sum("_s + profitExpr() + u") AS p"_s);
        addConditions(sql, m_db.dialect(), filters);
        sql.add(u"GROUP BY "_s + name);
        sql.add(u"HAVING Sum("_s + profitExpr() + u") IS NOT NULL"_s);
        sql.add(u"ORDER BY p DESC, "_s + data::Dialect::orderBy(m_db.dialect().byName(name)));
    }
    return detail::readNamedFigures(m_db, sql, u"利润"_s);
}

} // namespace velmora::reports
