#include "reports/DeliveryStatistics.h"

#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "reports/ReportQuery.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

using detail::col;
using detail::OrderKey;

namespace {

const QString NameField = u"客户名称"_s;
const QString MonthField = u"月份"_s;
const QString AmountField = u"金额"_s;

// The grouped kinds: what they group and require.
struct Grouping {
    StatKind kind;
    QString field;              // the shd field grouped on, shown as 客户名称; empty for the month kind
    QString param;              // its filter parameter
    QString StatFilters::*text; // its filter box
    bool byMonth;
    QString required; // the refusal when a required box is empty
    QString title;    // the title of the 客户名称 column
};

const QVector<Grouping> &groupings()
{
    static const QVector<Grouping> all = {
        {StatKind::CustomerMonth, u"客户名称"_s, u"skh"_s, &StatFilters::customer, true,
         u"日期和客户不能为空!"_s, u"客户名称"_s},
        {StatKind::Customer, u"客户名称"_s, u"skh"_s, &StatFilters::customer, false, u"客户不能为空!"_s,
         u"客户名称"_s},
        {StatKind::PlateMonth, u"送货车牌"_s, u"scp"_s, &StatFilters::plate, true,
         u"日期和送货车牌不能为空!"_s, u"送货车牌"_s},
        {StatKind::Plate, u"送货车牌"_s, u"scp"_s, &StatFilters::plate, false, u"送货车牌不能为空!"_s,
         u"送货车牌"_s},
        {StatKind::SalespersonMonth, u"业务员"_s, u"syw"_s, &StatFilters::salesperson, true,
         u"日期和业务员不能为空!"_s, u"业务员"_s},
        {StatKind::Salesperson, u"业务员"_s, u"syw"_s, &StatFilters::salesperson, false, u"业务员不能为空!"_s,
         u"业务员"_s},
        {StatKind::Month, QString(), QString(), nullptr, true, u"日期不能为空!"_s, u"客户名称"_s},
    };
    return all;
}

const Grouping *groupingOf(StatKind kind)
{
    for (const Grouping &g : groupings())
        if (g.kind == kind)
            return &g;
    return nullptr;
}

bool isStatement(StatKind kind)
{
    return kind == StatKind::Statement || kind == StatKind::PrintStatement;
}

std::optional<std::pair<QDate, QDate>> datesOf(const StatFilters &f)
{
    return detail::dateRange(f.dateFrom, f.dateTo, u"日期 从"_s, u"到"_s);
}

// " AND ((shd.日期2)>=:fd And (shd.日期2)<=:td)" with the dates bound.
void addDates(data::SqlText &sql, const data::Dialect &dialect, const std::pair<QDate, QDate> &range)
{
    const QString d = col(u"shd"_s, u"日期2"_s);
    sql.add(u"  AND (("_s + d + u")>=:fd And ("_s + d + u")<=:td)"_s);
    sql.bind(u"fd"_s, dialect.dateValue(range.first));
    sql.bind(u"td"_s, dialect.dateValue(range.second));
}

void addLike(data::SqlText &sql, const data::Dialect &dialect, const QString &expr, const QString &param,
             const QString &text)
{
    sql.add(u" and ("_s + dialect.likePattern(expr, param) + u")"_s);
    sql.bind(param, text);
}

const QString FromJoin = u"FROM shd LEFT JOIN shdsp ON shd."_s + u"\"送货单号\" = shdsp.\"送货单号\" "_s;

// The statement's WHERE: the dates when both are filled, the customer, and the product
// unless printing.
void addStatementWhere(data::SqlText &sql, const data::Dialect &dialect, StatKind kind, const StatFilters &f)
{
    sql.add(u"WHERE (1=1) "_s);
    if (const auto range = datesOf(f))
        addDates(sql, dialect, *range);
    if (!f.customer.isEmpty())
        addLike(sql, dialect, col(u"shd"_s, NameField), u"skh"_s, f.customer);
    if (kind == StatKind::Statement && !f.product.isEmpty())
        addLike(sql, dialect, col(u"shdsp"_s, u"名称"_s), u"shp"_s, f.product);
}

void addStatementConditions(data::SqlText &sql, const data::Dialect &dialect, StatKind kind,
                            const StatFilters &f)
{
    sql.add(FromJoin);
    addStatementWhere(sql, dialect, kind, f);
}

// A grouped kind's FROM and WHERE: the dates for a month kind, its own name filter.
void addGroupConditions(data::SqlText &sql, const data::Dialect &dialect, const Grouping &g,
                        const StatFilters &f)
{
    sql.add(FromJoin);
    sql.add(u"WHERE (1=1) "_s);
    if (g.byMonth)
        addDates(sql, dialect, *datesOf(f));
    if (g.text)
        addLike(sql, dialect, col(u"shd"_s, g.field), g.param, f.*(g.text));
}

detail::ReportQuery statementQuery(const data::Dialect &dialect, StatKind kind, const StatFilters &f)
{
    detail::ReportQuery q;
    QStringList fields;
    for (const QString &name :
         {u"送货单号"_s, u"客户名称"_s, u"送货车牌"_s, u"日期2"_s, u"状态"_s, u"业务员"_s})
        fields << col(u"shd"_s, name);
    for (const QString &name : {u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"类别"_s, u"数量"_s, u"散数"_s,
                                u"售价"_s, u"散数单价"_s, u"金额"_s, u"备注"_s})
        fields << col(u"shdsp"_s, name);
    const QString select = u"SELECT "_s + fields.join(u", "_s) + u", shd.rid AS rid, shdsp.rid AS lrid"_s;
    q.sql.add(select);
    addStatementConditions(q.sql, dialect, kind, f);
    // Without a condition on the lines every note gives a row: a page reads its notes first.
    if (kind == StatKind::PrintStatement || f.product.isEmpty()) {
        detail::ReportQuery::HeadersFirst h{select, u"shd"_s};
        addStatementWhere(h.where, dialect, kind, f);
        h.join = u" LEFT JOIN shdsp ON shd.\"送货单号\" = shdsp.\"送货单号\" "_s;
        h.headerKeys = 4;
        q.headersFirst = h;
    }
    const OrderKey name{dialect.byName(col(u"shd"_s, NameField)), NameField};
    const OrderKey date{col(u"shd"_s, u"日期2"_s), u"日期2"_s};
    const OrderKey number{col(u"shd"_s, u"送货单号"_s), u"送货单号"_s};
    if (kind == StatKind::Statement)
        q.keys = {name, date, number};
    else
        q.keys = {date, number, name};
    // The note and line keys make the order total: a page never repeats or skips a row.
    q.keys << OrderKey{u"shd.rid"_s, u"rid"_s} << OrderKey{u"shdsp.rid"_s, u"lrid"_s};
    return q;
}

detail::ReportQuery groupQuery(const data::Dialect &dialect, const Grouping &g, const StatFilters &f)
{
    const QString month = dialect.monthOf(col(u"shd"_s, u"日期2"_s));
    const QString sums = u"Sum(shdsp.\"数量\") AS \"数量\", Sum(shdsp.\"金额\") AS \"金额\""_s;
    QStringList select;
    QStringList group;
    if (!g.field.isEmpty()) {
        select << col(u"shd"_s, g.field) + u" AS \"客户名称\""_s;
        group << col(u"shd"_s, g.field);
    }
    if (g.byMonth) {
        select << month + u" AS \"月份\""_s;
        group << month;
    }
    data::SqlText inner(u"SELECT "_s + select.join(u", "_s) + u", "_s + sums);
    addGroupConditions(inner, dialect, g, f);
    inner.add(u"GROUP BY "_s + group.join(u", "_s));

    // Pages are read over the grouped rows, ordered by their group keys.
    detail::ReportQuery q;
    q.sql.add(u"SELECT * FROM ("_s);
    for (const QString &line : inner.lines())
        q.sql.add(line);
    q.sql.add(u") r"_s);
    for (auto it = inner.params().cbegin(); it != inner.params().cend(); ++it)
        q.sql.bind(it.key(), it.value());
    q.hasWhere = false;
    if (!g.field.isEmpty())
        q.keys << OrderKey{dialect.byName(u"r.\"客户名称\""_s), NameField};
    if (g.byMonth)
        q.keys << OrderKey{u"r.\"月份\""_s, MonthField};
    return q;
}

const QString SumsSelect = u"SELECT Sum(shdsp.\"数量\") AS \"数量\", Sum(shdsp.\"金额\") AS \"金额\""_s;

} // namespace

DeliveryStatistics::DeliveryStatistics(data::Database &db) : m_db(db) {}

const QStringList &DeliveryStatistics::kindNames()
{
    static const QStringList names = {
        u"送货对账单"_s,           u"送货统计报表(客户、月份)"_s,
        u"送货统计报表(客户)"_s,   u"送货统计报表(车牌、月份)"_s,
        u"送货统计报表(车牌)"_s,   u"送货统计报表(业务员、月份)"_s,
        u"送货统计报表(业务员)"_s, u"送货统计报表(月份)"_s,
    };
    return names;
}

StatKind DeliveryStatistics::kindOf(const QString &text)
{
    static const StatKind kinds[] = {
        StatKind::Statement, StatKind::CustomerMonth,    StatKind::Customer,    StatKind::PlateMonth,
        StatKind::Plate,     StatKind::SalespersonMonth, StatKind::Salesperson, StatKind::Month};
    const qsizetype i = kindNames().indexOf(text);
    if (i >= 0)
        return kinds[i];
    if (text == u"对账单"_s)
        return StatKind::PrintStatement;
    return StatKind::None;
}

QString DeliveryStatistics::kindText(StatKind kind)
{
    switch (kind) {
    case StatKind::None:
        return {};
    case StatKind::PrintStatement:
        return u"对账单"_s;
    default:
        return kindNames().at(int(kind) - int(StatKind::Statement));
    }
}

const QVector<ReportColumn> &DeliveryStatistics::columns()
{
    using F = ReportColumn::Footer;
    static const QVector<ReportColumn> all = {
        {u"日期2"_s, u"日期"_s},
        {u"送货单号"_s},
        {u"客户名称"_s, u"客户名称"_s, F::Text, u"合计："_s},
        {u"月份"_s, {}, F::None, {}, true},
        {u"送货车牌"_s},
        {u"业务员"_s},
        {u"商品编号"_s},
        {u"名称"_s},
        {u"规格型号"_s, u"产品规格"_s},
        {u"类别"_s, u"出片尺寸"_s},
        {u"数量"_s, {}, F::Sum, {}, true},
        {u"散数"_s, u"出片费"_s, F::None, {}, true},
        {u"售价"_s, u"制作费"_s, F::None, {}, true},
        {u"散数单价"_s, u"设计费"_s, F::None, {}, true},
        {u"金额"_s, {}, F::Sum, {}, true},
        {u"备注"_s},
    };
    return all;
}

QStringList DeliveryStatistics::shownFields(StatKind kind)
{
    QStringList fields;
    if (isStatement(kind) || kind == StatKind::None) {
        for (const ReportColumn &c : columns()) {
            if (c.field == MonthField && kind != StatKind::None)
                continue;
            if (c.field == u"名称"_s && kind == StatKind::Statement)
                continue;
            fields << c.field;
        }
        return fields;
    }
    const Grouping *g = groupingOf(kind);
    if (!g->field.isEmpty())
        fields << NameField;
    if (g->byMonth)
        fields << MonthField;
    fields << AmountField;
    return fields;
}

QString DeliveryStatistics::nameTitle(StatKind kind)
{
    const Grouping *g = groupingOf(kind);
    return g ? g->title : u"客户名称"_s;
}

QVector<ReportColumn> DeliveryStatistics::shownColumns(StatKind kind)
{
    const QStringList fields = shownFields(kind);
    QVector<ReportColumn> shown;
    for (const ReportColumn &c : columns()) {
        if (!fields.contains(c.field))
            continue;
        ReportColumn column = c;
        if (c.field == NameField)
            column.title = nameTitle(kind);
        shown << column;
    }
    return shown;
}

void DeliveryStatistics::check(StatKind kind, const StatFilters &filters)
{
    if (isStatement(kind)) {
        datesOf(filters);
        return;
    }
    const Grouping *g = groupingOf(kind);
    if (!g)
        return;
    // Required boxes first, in the order of the window; then the dates they hold.
    const bool datesMissing = g->byMonth && (filters.dateFrom.isEmpty() || filters.dateTo.isEmpty());
    if (datesMissing || (g->text && (filters.*(g->text)).isEmpty()))
        throw core::UserError(g->required);
    if (g->byMonth)
        datesOf(filters);
}

QVector<QVariantMap> DeliveryStatistics::rows(StatKind kind, const StatFilters &filters,
                                              const ReportPage &page)
{
    check(kind, filters);
    if (isStatement(kind))
        return detail::readPage(m_db, statementQuery(m_db.dialect(), kind, filters), page);
    if (const Grouping *g = groupingOf(kind))
        return detail::readPage(m_db, groupQuery(m_db.dialect(), *g, filters), page);
    return {};
}

ReportSums DeliveryStatistics::sums(StatKind kind, const StatFilters &filters)
{
    check(kind, filters);
    data::SqlText sql(SumsSelect);
    if (isStatement(kind))
        addStatementConditions(sql, m_db.dialect(), kind, filters);
    else if (const Grouping *g = groupingOf(kind))
        addGroupConditions(sql, m_db.dialect(), *g, filters);
    else
        return {};
    return detail::readSums(m_db, sql);
}

qint64 DeliveryStatistics::forEachRow(StatKind kind, const StatFilters &filters, const RowSink &sink)
{
    check(kind, filters);
    if (isStatement(kind))
        return detail::streamRows(m_db, statementQuery(m_db.dialect(), kind, filters), sink);
    if (const Grouping *g = groupingOf(kind))
        return detail::streamRows(m_db, groupQuery(m_db.dialect(), *g, filters), sink);
    return 0;
}

} // namespace velmora::reports
