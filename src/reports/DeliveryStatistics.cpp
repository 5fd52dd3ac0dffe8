/*
 * Answers statistics on delivery notes (shd) and their lines (shdsp), either line by line as a
 * statement or as sums grouped by customer, plate, salesperson and month. The querying methods
 * first run check(), then build a query as text with bound values, and leave reading, paging or
 * streaming to the detail functions. Grouped sums have two sources, the note lines themselves or
 * the kept sums tables, and both give the same column names, so the code after them does not
 * depend on the source. The kept sums are used only when the object was set to read them and the
 * database can answer from them. Statement rows always come from the lines; the kept sums at most
 * supply the customer names to go through.
 */
#include "reports/DeliveryStatistics.h"

#include "core/Money.h"
#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/NoteSums.h"
#include "reports/ReportQuery.h"

#include <QSqlQuery>
#include <QSqlRecord>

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
    // A pointer to the member of StatFilters, null for the month kind; code that reads the box
    // tests it first.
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

// The pointer leads into the static list and stays valid. Null means a statement kind or None, and
// the callers use it to tell a grouped kind from the others.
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
    // Both ends are included. The text starts with AND, so a WHERE must already stand before it.
    const QString d = col(u"shd"_s, u"日期2"_s);
    sql.add(u"  AND (("_s + d + u")>=:fd And ("_s + d + u")<=:td)"_s);
    sql.bind(u"fd"_s, dialect.dateValue(range.first));
    sql.bind(u"td"_s, dialect.dateValue(range.second));
}

void addLike(data::SqlText &sql, const data::Dialect &dialect, const QString &expr, const QString &param,
             const QString &text)
{
    detail::addPattern(sql, dialect, expr, param, text);
}

// The left join keeps a note without lines as one row whose shdsp fields are null.
const QString FromJoin = u"FROM shd LEFT JOIN shdsp ON shd."_s + u"\"送货单号\" = shdsp.\"送货单号\" "_s;

// The statement's WHERE: the dates when both are filled, the customer, and the product
// unless printing.
void addStatementWhere(data::SqlText &sql, const data::Dialect &dialect, StatKind kind, const StatFilters &f)
{
    // The condition that is always true lets each later one start with AND, whichever of them are
    // present.
    sql.add(u"WHERE (1=1) "_s);
    if (const auto range = datesOf(f))
        addDates(sql, dialect, *range);
    if (!f.customer.isEmpty())
        addLike(sql, dialect, col(u"shd"_s, NameField), u"skh"_s, f.customer);
    // This condition is on the lines, so it also drops the notes that have no matching line. That
    // is why statementQuery reads notes first only without it.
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
    // The dereference relies on check() having refused a month kind with an empty date box.
    if (g.byMonth)
        addDates(sql, dialect, *datesOf(f));
    if (g.text)
        addLike(sql, dialect, col(u"shd"_s, g.field), g.param, f.*(g.text));
}

// Every customer name with its number of notes, from the kept sums; only the names `pattern`
// matches when it is not empty.
data::SqlText keptNames(const data::Dialect &dialect, const QString &param, const QString &pattern)
{
    // vn = 1 marks the entry of the notes whose name is null, which is turned back into a null
    // here. Entries with n at 0 have no notes left and are passed over.
    data::SqlText sql(
        u"SELECT CASE WHEN vn = 1 THEN NULL ELSE vv END AS nm, n FROM sums_total WHERE k = %1 AND n > 0"_s
            .arg(int(data::NoteSums::Customer)));
    if (!pattern.isEmpty()) {
        // A null name matches no pattern, so its entry is left out just as a condition on the
        // lines' own query would leave it out.
        sql.add(u" AND vn = 0"_s);
        detail::addPattern(sql, dialect, u"vv"_s, param, pattern);
    }
    return sql;
}

detail::ReportQuery statementQuery(const data::Dialect &dialect, StatKind kind, const StatFilters &f,
                                   bool keptNamesAnswer = false)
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
        // The notes are chosen by a WHERE of their own that touches shd alone; the lines are
        // joined afterwards. It is built by the same function as the main WHERE, so both keep the
        // same notes.
        detail::ReportQuery::HeadersFirst h{select, u"shd"_s};
        addStatementWhere(h.where, dialect, kind, f);
        h.join = u" LEFT JOIN shdsp ON shd.\"送货单号\" = shdsp.\"送货单号\" "_s;
        // The first four sort keys, namely name, date and number in either order and then shd.rid,
        // are columns of the note; only the fifth, shdsp.rid, belongs to the line. Adding or
        // moving a key below means changing this number too.
        h.headerKeys = 4;
        // By name first, with no condition but the name: a page sorts the notes of a few names.
        if (kind == StatKind::Statement && keptNamesAnswer)
            h.names = detail::ReportQuery::HeadersFirst::Names{col(u"shd"_s, NameField),
                                                               keptNames(dialect, u"skhn"_s, f.customer)};
        q.headersFirst = h;
    }
    const OrderKey name{dialect.byName(col(u"shd"_s, NameField)), NameField};
    const OrderKey date{col(u"shd"_s, u"日期2"_s), u"日期2"_s};
    const OrderKey number{col(u"shd"_s, u"送货单号"_s), u"送货单号"_s};
    // The statement keeps the notes of one customer together, in date order. The printed one runs
    // by date and number, with the name behind them.
    if (kind == StatKind::Statement)
        q.keys = {name, date, number};
    else
        q.keys = {date, number, name};
    // The note and line keys make the order total: a page never repeats or skips a row.
    q.keys << OrderKey{u"shd.rid"_s, u"rid"_s} << OrderKey{u"shdsp.rid"_s, u"lrid"_s};
    return q;
}

data::SqlText lineGrouped(const data::Dialect &dialect, const Grouping &g, const StatFilters &f)
{
    const QString month = dialect.monthOf(col(u"shd"_s, u"日期2"_s));
    const QString sums = u"Sum(shdsp.\"数量\") AS \"数量\", Sum(shdsp.\"金额\") AS \"金额\""_s;
    QStringList select;
    QStringList group;
    if (!g.field.isEmpty()) {
        // Whatever field is grouped on comes out under the name 客户名称, so a plate kind returns its
        // plates there. Later steps need to know only one name, and shownColumns() puts the
        // fitting title on it.
        select << col(u"shd"_s, g.field) + u" AS \"客户名称\""_s;
        group << col(u"shd"_s, g.field);
    }
    if (g.byMonth) {
        select << month + u" AS \"月份\""_s;
        group << month;
    }
    data::SqlText inner(u"SELECT "_s + select.join(u", "_s) + u", "_s + sums);
    addGroupConditions(inner, dialect, g, f);
    // The list is never empty, because each entry of groupings() has a field, a month or both. For
    // the customer and month kind it holds the name and the month expression.
    inner.add(u"GROUP BY "_s + group.join(u", "_s));
    return inner;
}

// Pages are read over the grouped rows, ordered by their group keys.
detail::ReportQuery groupQuery(const data::Dialect &dialect, const Grouping &g, const data::SqlText &inner)
{
    detail::ReportQuery q;
    q.sql.add(u"SELECT r.* FROM ("_s);
    // The inner text is copied line by line into the parentheses, so its bound values have to be
    // copied as well, or its placeholders would stay unfilled.
    for (const QString &line : inner.lines())
        q.sql.add(line);
    q.sql.add(u") r"_s);
    for (auto it = inner.params().cbegin(); it != inner.params().cend(); ++it)
        q.sql.bind(it.key(), it.value());
    // The inner WHERE is closed off inside the parentheses; the outer query ends without one.
    q.hasWhere = false;
    if (!g.field.isEmpty())
        q.keys << OrderKey{dialect.byName(u"r.\"客户名称\""_s), NameField};
    if (g.byMonth)
        q.keys << OrderKey{u"r.\"月份\""_s, MonthField};
    q.roundedFields = {u"数量"_s, AmountField};
    return q;
}

const QString SumsSelect = u"SELECT Sum(shdsp.\"数量\") AS \"数量\", Sum(shdsp.\"金额\") AS \"金额\""_s;

// ---- from the kept sums ----------------------------------------------------------------------------

int dimensionOf(const QString &field)
{
    if (field == u"客户名称"_s)
        return data::NoteSums::Customer;
    if (field == u"送货车牌"_s)
        return data::NoteSums::Plate;
    if (field == u"业务员"_s)
        return data::NoteSums::Salesperson;
    return data::NoteSums::All;
}

// What the notes a filter keeps hold, as rows of name (nm, when `field` is given), month (mo,
// when asked) and the counts and sums of 数量 and 金额 (qn, qs, an, am): from the kept sums of
// the notes of `field` whose value `pattern` matches (empty: every note), over all time or the
// whole months of a date range; the days of a range that are no whole month from the lines.
data::SqlText keptMeasures(const data::Dialect &d, const QString &field, const QString &param,
                           const QString &pattern, bool withMonth,
                           const std::optional<std::pair<QDate, QDate>> &range, bool everyDate)
{
    // Without a name the rows must still count each note once. Over a date range the All dimension
    // does that; without one, the customer dimension is read in full, and its entries add up to
    // all notes.
    const bool named = !field.isEmpty();
    // Every note is in the customer dimension (an empty name included).
    const int k = named   ? dimensionOf(field)
                  : range ? int(data::NoteSums::All)
                          : int(data::NoteSums::Customer);
    data::SqlText sql;
    // Adds the name pattern to a query on a kept table. Each branch that reads such a table calls
    // it, while the part read from the lines has its own condition at the end.
    const auto keptName = [&](data::SqlText &s) {
        if (named && !pattern.isEmpty()) {
            s.add(u" AND vn = 0"_s);
            detail::addPattern(s, d, u"vv"_s, param, pattern);
        }
    };
    QStringList cols;
    if (named)
        cols << u"CASE WHEN vn = 1 THEN NULL ELSE vv END AS nm"_s;
    if (!range) {
        if (withMonth)
            cols << u"m AS mo"_s;
        sql.add(u"SELECT "_s + cols.join(u", "_s) + (cols.isEmpty() ? QString() : u", "_s) +
                u"qn, qs, an, am FROM sums_total WHERE k = %1 AND n > 0"_s.arg(k));
        keptName(sql);
        return sql;
    }
    if (withMonth)
        cols << u"m AS mo"_s;
    if (everyDate) {
        // The range holds every note's day: the sums of every year.
        sql.add(u"SELECT "_s + cols.join(u", "_s) + (cols.isEmpty() ? QString() : u", "_s) +
                u"qn, qs, an, am FROM sums_month WHERE k = %1 AND n > 0 AND ym = ''"_s.arg(k));
        keptName(sql);
        return sql;
    }
    // Splits the range into whole months, read from the kept sums, and the days at its ends, read
    // from the lines. For 15 January to 10 April, February and March come from sums_month, and 15
    // to 31 January and 1 to 10 April from the lines. When single is set, the lines answer for the
    // whole range.
    const detail::MonthSplit months = detail::splitMonths(*range);
    if (!months.single) {
        sql.add(
            u"SELECT "_s + cols.join(u", "_s) + (cols.isEmpty() ? QString() : u", "_s) +
            u"qn, qs, an, am FROM sums_month WHERE k = %1 AND n > 0 AND ym > :kfm AND ym < :ktm"_s.arg(k));
        sql.bind(u"kfm"_s, months.from);
        sql.bind(u"ktm"_s, months.to);
        keptName(sql);
        // ALL is needed: a plain UNION would drop rows that happen to be equal, such as two lines
        // with the same quantity and amount, and the sums would come out too small.
        sql.add(u" UNION ALL"_s);
    }
    QStringList lineCols;
    if (named)
        lineCols << col(u"shd"_s, field) + u" AS nm"_s;
    if (withMonth)
        lineCols << d.monthOf(col(u"shd"_s, u"日期2"_s)) + u" AS mo"_s;
    // Each line is given the shape of a kept row, with a count of 1 or 0 and its value. The
    // columns must stand in the same order as in the kept part, since a union matches them by
    // position.
    lineCols << u"CASE WHEN shdsp.\"数量\" IS NULL THEN 0 ELSE 1 END AS qn"_s
             << u"coalesce(shdsp.\"数量\", 0) AS qs"_s
             << u"CASE WHEN shdsp.\"金额\" IS NULL THEN 0 ELSE 1 END AS an"_s
             << u"coalesce(shdsp.\"金额\", 0) AS am"_s;
    sql.add(u"SELECT "_s + lineCols.join(u", "_s));
    sql.add(FromJoin);
    const QString day = col(u"shd"_s, u"日期2"_s);
    if (months.single) {
        sql.add(u"WHERE "_s + day + u" >= :kfd AND "_s + day + u" <= :ktd"_s);
    } else {
        // The first piece stops before the day fromNext and the second starts on toStart, so no
        // day is counted both here and in the whole months between them.
        sql.add(u"WHERE (("_s + day + u" >= :kfd AND "_s + day + u" < :kfn) OR ("_s + day +
                u" >= :kts AND "_s + day + u" <= :ktd))"_s);
        sql.bind(u"kfn"_s, d.dateValue(months.fromNext));
        sql.bind(u"kts"_s, d.dateValue(months.toStart));
    }
    sql.bind(u"kfd"_s, d.dateValue(range->first));
    sql.bind(u"ktd"_s, d.dateValue(range->second));
    // The pattern is already bound under param in the kept half of the same statement, so this
    // half uses a second name, such as skhe beside skh.
    if (named && !pattern.isEmpty())
        addLike(sql, d, col(u"shd"_s, field), param + u"e"_s, pattern);
    return sql;
}

// SELECT <columns> FROM (measures) u [GROUP BY ...], the counts telling an empty sum.
data::SqlText overMeasures(const data::SqlText &measures, const QStringList &columns,
                           const QStringList &group)
{
    // A sum appears only if at least one value was counted. Three lines without a 数量 give qn 0 and
    // a null sum, as a plain Sum would, while a single line holding 0 gives qn 1 and the sum 0.
    QStringList select = columns;
    select << u"CASE WHEN sum(u.qn) > 0 THEN sum(u.qs) END AS \"数量\""_s
           << u"CASE WHEN sum(u.an) > 0 THEN sum(u.am) END AS \"金额\""_s;
    data::SqlText sql(u"SELECT "_s + select.join(u", "_s) + u" FROM ("_s);
    for (const QString &line : measures.lines())
        sql.add(line);
    sql.add(u") u"_s);
    if (!group.isEmpty())
        sql.add(u"GROUP BY "_s + group.join(u", "_s));
    for (auto it = measures.params().cbegin(); it != measures.params().cend(); ++it)
        sql.bind(it.key(), it.value());
    return sql;
}

data::SqlText keptGroupMeasures(const data::Dialect &d, const Grouping &g, const StatFilters &f,
                                bool everyDate)
{
    // Only month kinds pass their dates on; the others sum over all time even when the date boxes
    // are filled, as the query on the lines does.
    return keptMeasures(d, g.field, g.param, g.text ? f.*(g.text) : QString(), g.byMonth,
                        g.byMonth ? datesOf(f) : std::nullopt, everyDate);
}

data::SqlText keptGrouped(const data::Dialect &d, const Grouping &g, const StatFilters &f, bool everyDate)
{
    if (!g.byMonth || everyDate) {
        // One kept row per group already: read as it is, no grouping.
        QStringList columns;
        if (!g.field.isEmpty())
            columns << u"vv AS \"客户名称\""_s; // the kind's pattern keeps only names (vn = 0)
        if (g.byMonth)
            columns << u"m AS \"月份\""_s;
        columns << u"CASE WHEN qn > 0 THEN qs END AS \"数量\""_s
                << u"CASE WHEN an > 0 THEN am END AS \"金额\""_s;
        // The month kind has no field to group on and reads the All dimension, which gives it one
        // row per month.
        const int k = g.field.isEmpty() ? int(data::NoteSums::All) : dimensionOf(g.field);
        data::SqlText sql(u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s +
                          (g.byMonth ? u"sums_month"_s : u"sums_total"_s) +
                          u" WHERE k = %1 AND n > 0"_s.arg(k));
        if (g.byMonth)
            sql.add(u" AND ym = ''"_s);
        // The kinds with a name are the ones with a filter box, so vn = 0 is in force wherever vv
        // was selected above.
        if (g.text) {
            sql.add(u" AND vn = 0"_s);
            detail::addPattern(sql, d, u"vv"_s, g.param, f.*(g.text));
        }
        return sql;
    }
    // Here one name and month can arrive in several rows: from the lines at both ends of the
    // range, from whole months, and from the same month of different years. They have to be
    // grouped to become one row.
    QStringList columns;
    QStringList group;
    if (!g.field.isEmpty()) {
        columns << u"u.nm AS \"客户名称\""_s;
        group << u"u.nm"_s;
    }
    if (g.byMonth) {
        columns << u"u.mo AS \"月份\""_s;
        group << u"u.mo"_s;
    }
    return overMeasures(keptGroupMeasures(d, g, f, everyDate), columns, group);
}

} // namespace

namespace {

detail::ReportQuery statementOf(data::Database &db, StatKind kind, const StatFilters &f, bool keptNamesAnswer)
{
    return statementQuery(db.dialect(), kind, f, keptNamesAnswer);
}

// Without a range the answer is false and the database is not asked.
bool everyDateOf(data::Database &db, const std::optional<std::pair<QDate, QDate>> &range)
{
    return range && detail::coversEveryDate(db, *range);
}

detail::ReportQuery groupedOf(data::Database &db, const Grouping &g, const StatFilters &f, bool fromKept)
{
    const data::Dialect &d = db.dialect();
    if (!fromKept)
        return groupQuery(d, g, lineGrouped(d, g, f));
    // The rows from the kept sums pass through the same wrapper as those from the lines, so sort
    // order and rounding are the same for both. Only month kinds ask whether the range covers
    // every date.
    return groupQuery(d, g, keptGrouped(d, g, f, g.byMonth && everyDateOf(db, datesOf(f))));
}

} // namespace

DeliveryStatistics::DeliveryStatistics(data::Database &db, ReadFrom from) : m_db(db), m_from(from) {}

// The setting is tested first, so an object that reads from the lines never asks the database
// about kept sums.
bool DeliveryStatistics::kept(bool dateRange)
{
    return m_from == ReadFrom::KeptSums && detail::keptSums(m_db, dateRange);
}

const QStringList &DeliveryStatistics::kindNames()
{
    // The order is shared by three places: kindOf() uses a position here as an index into its own
    // array, and kindText() counts from StatKind::Statement. A new kind must go to the same place
    // in all of them.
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
    // The printed statement is not among the listed names, so it has its own text here and its own
    // case in kindText().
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
        // Works only while the enum values from Statement onwards follow the order of kindNames().
        return kindNames().at(int(kind) - int(StatKind::Statement));
    }
}

const QVector<ReportColumn> &DeliveryStatistics::columns()
{
    using F = ReportColumn::Footer;
    // The order here is the order on screen, since shownFields() for statements and shownColumns()
    // walk through this list. Several titles differ from the field they show, for example 售价 under
    // 制作费.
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
    // None lists all 16 fields. The printed statement leaves out 月份 and has 15, and the other
    // statement leaves out 名称 too and has 14.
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
    // Used without a null test: the statement kinds and None have returned above, so every
    // remaining kind needs an entry in groupings().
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
        // The title is changed on a copy, because columns() is one list shared by all kinds. For
        // the plate and month kind the result is 客户名称 titled 送货车牌, then 月份 and 金额.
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
        // A statement requires no box. The dates are worked out only for the checks made on the
        // way, and the result is dropped.
        datesOf(filters);
        return;
    }
    const Grouping *g = groupingOf(kind);
    if (!g)
        return;
    // Required boxes first, in the order of the window; then the dates they hold.
    const bool datesMissing = g->byMonth && (filters.dateFrom.isEmpty() || filters.dateTo.isEmpty());
    // For a month kind one message covers both boxes, so a missing date and a missing name are
    // refused with the same words. The test of g->text comes first because the month kind has no
    // name box to read.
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
        return detail::readPage(m_db, statementOf(m_db, kind, filters, keptNames(kind, filters)), page);
    if (const Grouping *g = groupingOf(kind))
        return detail::readPage(m_db, groupedOf(m_db, *g, filters, kept(g->byMonth)), page);
    return {};
}

ReportSums DeliveryStatistics::sums(StatKind kind, const StatFilters &filters)
{
    check(kind, filters);
    const data::Dialect &d = m_db.dialect();
    const Grouping *g = groupingOf(kind);
    if (!isStatement(kind) && !g)
        return {};
    // The kept sums know nothing of products, so a product filter has to be answered from the
    // lines. The printed statement ignores that box, and it does not count here.
    const bool lineCondition = kind == StatKind::Statement && !filters.product.isEmpty();
    const std::optional<std::pair<QDate, QDate>> range = isStatement(kind) ? datesOf(filters)
                                                         : g->byMonth      ? datesOf(filters)
                                                                           : std::nullopt;
    if (!lineCondition && kept(range.has_value())) {
        const bool everyDate = everyDateOf(m_db, range);
        // A statement names the customer field only when there is a customer to match; otherwise
        // all notes are measured without a name.
        const data::SqlText measures =
            isStatement(kind) ? keptMeasures(d, filters.customer.isEmpty() ? QString() : NameField, u"skh"_s,
                                             filters.customer, false, range, everyDate)
                              : keptGroupMeasures(d, *g, filters, everyDate);
        // With no columns and no groups, all measures fall into a single row of totals.
        return detail::readSums(m_db, overMeasures(measures, {}, {}));
    }
    // The lines give the totals under the same two column names, so readSums serves both sources.
    data::SqlText sql(SumsSelect);
    if (isStatement(kind))
        addStatementConditions(sql, d, kind, filters);
    else
        addGroupConditions(sql, d, *g, filters);
    return detail::readSums(m_db, sql);
}

qint64 DeliveryStatistics::forEachRow(StatKind kind, const StatFilters &filters, const RowSink &sink)
{
    check(kind, filters);
    if (isStatement(kind))
        return detail::streamRows(m_db, statementOf(m_db, kind, filters, keptNames(kind, filters)), sink);
    if (const Grouping *g = groupingOf(kind))
        return detail::streamRows(m_db, groupedOf(m_db, *g, filters, kept(g->byMonth)), sink);
    return 0;
}

qint64 DeliveryStatistics::forEachValues(StatKind kind, const StatFilters &filters, const QStringList &fields,
                                         const ValuesSink &sink)
{
    check(kind, filters);
    if (isStatement(kind))
        return detail::streamValues(m_db, statementOf(m_db, kind, filters, keptNames(kind, filters)), fields,
                                    sink);
    if (const Grouping *g = groupingOf(kind))
        return detail::streamValues(m_db, groupedOf(m_db, *g, filters, kept(g->byMonth)), fields, sink);
    return 0;
}

QVector<DeliveryStatistics::GroupValue> DeliveryStatistics::groupValues(StatKind kind,
                                                                        const StatFilters &filters)
{
    check(kind, filters);
    QVector<GroupValue> out;
    const Grouping *g = groupingOf(kind);
    if (!g)
        return out;
    // Read by column, without building a row for each of the many groups.
    QSqlQuery r = m_db.execForwardOnly(groupedOf(m_db, *g, filters, kept(g->byMonth)).sql);
    const QSqlRecord record = r.record();
    // A column the kind does not have gives -1, tested below: the customer kind has no 月份 and the
    // month kind no 客户名称. A null name or an amount that is no number leaves the field as
    // GroupValue set it.
    const int name = record.indexOf(NameField);
    const int month = record.indexOf(MonthField);
    const int amount = record.indexOf(AmountField);
    while (r.next()) {
        GroupValue v;
        if (name >= 0 && !r.isNull(name))
            v.name = r.value(name).toString();
        if (month >= 0)
            v.month = r.value(month).toInt();
        if (const std::optional<double> d = core::numberOf(r.value(amount)))
            v.amount = core::round4(*d);
        out.append(std::move(v));
    }
    return out;
}

qint64 DeliveryStatistics::countUpTo(StatKind kind, const StatFilters &filters, qint64 limit)
{
    check(kind, filters);
    if (isStatement(kind)) {
        // Every line of the notes a name and no date asks for is a row.
        const bool everyLine =
            (kind == StatKind::PrintStatement || filters.product.isEmpty()) && !datesOf(filters);
        // The kept number of lines can spare the count: with a limit of 1000 and 1500 kept lines
        // the answer is 1001, which means more than the limit. At or below the limit the rows
        // themselves are counted.
        if (everyLine && kept(false) && detail::keptLines(m_db, filters.customer, false) > limit)
            return limit + 1;
        // The names are switched off here, as they only serve to read rows in name order and a
        // count needs no order.
        return detail::countUpTo(m_db, statementOf(m_db, kind, filters, false), limit);
    }
    if (const Grouping *g = groupingOf(kind))
        return detail::countUpTo(m_db, groupedOf(m_db, *g, filters, kept(g->byMonth)), limit);
    return 0;
}

qint64 DeliveryStatistics::forEachGroup(StatKind kind, const StatFilters &filters, const RowSink &sink)
{
    check(kind, filters);
    if (const Grouping *g = groupingOf(kind))
        return detail::streamRows(m_db, groupedOf(m_db, *g, filters, kept(g->byMonth)), sink, false);
    return 0;
}

// Decides whether statementQuery may go through the customers by name. The printed statement is
// excluded because it sorts by date first. kept() comes last, so the database is asked only when
// the filters allow it.
bool DeliveryStatistics::keptNames(StatKind kind, const StatFilters &filters)
{
    // The names' numbers of notes stand for the notes only when nothing but the name is asked.
    return kind == StatKind::Statement && filters.product.isEmpty() && !datesOf(filters) && kept(false);
}

} // namespace velmora::reports
