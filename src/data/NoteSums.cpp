/*
 * Builds the SQL that keeps three summary tables in step with notes, lines and catalogue rows, and
 * runs it to set up, refill or check them. noteRows() and lineRows() give measures signed by sg,
 * the select builders group them by a table's key, and upsert() adds the result to the kept rows.
 * An empty `changed` stands for the whole store, so rebuild() and verify() share their selects
 * with the note trigger. Keys, measures and statements are matched by position, so their order has
 * to agree throughout.
 */
#include "data/NoteSums.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

QString q(const QString &name)
{
    return Schema::sqlName(name);
}

// Stored names, quoted as SQL writes them.
const QString Number = q(u"送货单号"_s);
const QString Customer = q(u"客户名称"_s);
const QString Plate = q(u"送货车牌"_s);
const QString Salesperson = q(u"业务员"_s);
const QString Day = q(u"日期2"_s);
const QString Code = q(u"商品编号"_s);
const QString Quantity = q(u"数量"_s);
const QString Amount = q(u"金额"_s);
const QString Price = q(u"售价"_s);
const QString Discount = q(u"折扣"_s);
const QString Cost = q(u"进价"_s);

const QString MonthTable = u"sums_month"_s;
const QString TotalTable = u"sums_total"_s;
const QString ProfitTable = u"sums_profit"_s;

// The grouped value of a note for the dimension d.k, and it split into (vn, vv).
QString dimValue(const QString &h)
{
    // The CASE has no ELSE, so k 0 (every note) and k 9 (odd dates) give NULL, and all their notes
    // fall into the one group vn 1, vv ''.
    return u"CASE d.k WHEN 1 THEN %1.%2 WHEN 2 THEN %1.%3 WHEN 3 THEN %1.%4 END"_s.arg(h, Customer, Plate,
                                                                                       Salesperson);
}

QString isNullFlag(const QString &v)
{
    // Key columns are NOT NULL, and ON CONFLICT would not match two NULLs, so a NULL value is kept
    // as the pair (1, ''). A stored empty string becomes (0, '') and stays a group of its own.
    return u"CASE WHEN "_s + v + u" IS NULL THEN 1 ELSE 0 END"_s;
}

QString orEmpty(const QString &v)
{
    return u"coalesce("_s + v + u", '')"_s;
}

const QString MonthDims = u"(SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3) d"_s;
const QString TotalDims = u"(SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 9) d"_s;

// Where a changed note or line comes from, and its measures.
struct Rows {
    QString from;       // FROM ... with the note as h (and a line as c where there is one)
    QString notes;      // the note count
    QString lines;      // the line count
    QString quantities; // non-empty 数量
    QString quantity;   // sum of 数量
    QString amounts;
    QString amount;
};

QString nonEmpty(const QString &expr)
{
    return u"CASE WHEN "_s + expr + u" IS NULL THEN 0 ELSE 1 END"_s;
}

// Notes (sg and the shd columns the sums read) with the sums of their lines, by number.
// `changed` empty: every note of the store.
Rows noteRows(const QString &changed)
{
    const QString restrict =
        changed.isEmpty() ? QString() : u" WHERE s.%1 IN (SELECT x.%1 FROM %2 x)"_s.arg(Number, changed);
    // Lines are summed per number before the join, so a note counts once however many lines it
    // has, and notes sharing a number each get the full sums. Lines with 数量 5, NULL and 2 give l
    // 3, qn 2, qs 7. The LEFT JOIN keeps a note without lines.
    const QString lines =
        u"(SELECT s.%1 AS no, count(*) AS l, count(s.%2) AS qn, sum(coalesce(s.%2, 0)) AS qs, "
        u"count(s.%3) AS an, sum(coalesce(s.%3, 0)) AS am FROM shdsp s%4 GROUP BY s.%1) ln"_s.arg(
            Number, Quantity, Amount, restrict);
    const QString source = changed.isEmpty() ? u"(SELECT 1 AS sg, shd.* FROM shd)"_s : changed;
    Rows r;
    r.from = u"FROM "_s + source + u" h LEFT JOIN "_s + lines + u" ON ln.no = h."_s + Number;
    r.notes = u"h.sg"_s;
    r.lines = u"h.sg * coalesce(ln.l, 0)"_s;
    r.quantities = u"h.sg * coalesce(ln.qn, 0)"_s;
    r.quantity = u"h.sg * coalesce(ln.qs, 0)"_s;
    r.amounts = u"h.sg * coalesce(ln.an, 0)"_s;
    r.amount = u"h.sg * coalesce(ln.am, 0)"_s;
    return r;
}

// Lines (sg and the shdsp columns the sums read), each with every note of its number.
Rows lineRows(const QString &changed)
{
    Rows r;
    // An inner join: a line whose number has no note yet adds nothing here, and noteRows() picks
    // it up when the note comes. Whichever of the two is written second counts the pair.
    r.from = u"FROM "_s + changed + u" c JOIN shd h ON h."_s + Number + u" = c."_s + Number;
    r.notes = u"0"_s;
    r.lines = u"c.sg"_s;
    r.quantities = u"c.sg * "_s + nonEmpty(u"c."_s + Quantity);
    r.quantity = u"c.sg * coalesce(c."_s + Quantity + u", 0)"_s;
    r.amounts = u"c.sg * "_s + nonEmpty(u"c."_s + Amount);
    r.amount = u"c.sg * coalesce(c."_s + Amount + u", 0)"_s;
    return r;
}

QString measures(const Rows &r)
{
    return u"sum(%1), sum(%2), sum(%3), sum(%4), sum(%5), sum(%6)"_s.arg(r.notes, r.lines, r.quantities,
                                                                         r.quantity, r.amounts, r.amount);
}

// The same order as measures(), MeasureList and the columns in createTables(): INSERT ... SELECT
// pairs values with columns by position.
const QString MeasureColumns = u"n, l, qn, qs, an, am"_s;

QString addedTo(const QString &table, const QStringList &columns)
{
    // Gives for example `n = sums_month.n + excluded.n`, as the incoming row is a change and not a
    // new value. The kept column needs its table's name because PostgreSQL finds a bare `n`
    // ambiguous here.
    QStringList set;
    for (const QString &c : columns)
        set << c + u" = "_s + table + u'.' + c + u" + excluded."_s + c;
    return set.join(u", "_s);
}

const QStringList MeasureList{u"n"_s, u"l"_s, u"qn"_s, u"qs"_s, u"an"_s, u"am"_s};

// Each note counts in its month ("yyyy-MM") and in its month of every year (ym '').
const QString EveryYear = u"(SELECT 0 AS y UNION ALL SELECT 1) yy"_s;

QString monthSelect(const Dialect &d, const Rows &r)
{
    const QString v = dimValue(u"h"_s);
    // yy doubles each row: y 0 keeps the month, y 1 blanks it. With four values of k, a note of
    // May 2024 reaches eight keys, among them (0, 1, '', '2024-05', 5) and, for every May, (0, 1,
    // '', '', 5).
    const QString ym = u"CASE WHEN yy.y = 1 THEN '' ELSE "_s + d.yearMonthOf(u"h."_s + Day) + u" END"_s;
    return u"SELECT d.k, %1, %2, %3, %4, %5 %6 CROSS JOIN %7 CROSS JOIN %8 WHERE %9 GROUP BY 1, 2, 3, 4, 5"_s
        .arg(isNullFlag(v), orEmpty(v), ym, d.monthOf(u"h."_s + Day), measures(r), r.from, MonthDims,
             EveryYear, d.isPlainDate(u"h."_s + Day));
}

QString totalSelect(const Dialect &d, const Rows &r)
{
    const QString v = dimValue(u"h"_s);
    const QString day = u"h."_s + Day;
    // For k 1 to 3 the date does not matter; k 9 takes only notes whose date is present but not
    // plain, so a NULL date is not counted as odd.
    return u"SELECT d.k, %1, %2, %3 %4 CROSS JOIN %5 WHERE d.k <> 9 OR (%6 IS NOT NULL AND NOT %7) "
           u"GROUP BY 1, 2, 3"_s.arg(isNullFlag(v), orEmpty(v), measures(r), r.from, TotalDims, day,
                                     d.isPlainDate(day));
}

// A new key is inserted with the change as its first value; otherwise the change is added, so a
// kept n of 5 and an incoming -1 leave 4. `keys` has to be the whole primary key, and `select` has
// to give each key once, since PostgreSQL refuses to update one row twice in such a statement.
QString upsert(const QString &table, const QString &keys, const QStringList &values, const QString &select)
{
    // WHERE in every SELECT above keeps SQLite from reading ON CONFLICT as a join's ON.
    return u"INSERT INTO "_s + table + u" ("_s + keys + u", "_s + values.join(u", "_s) + u") "_s + select +
           u" ON CONFLICT ("_s + keys + u") DO UPDATE SET "_s + addedTo(table, values);
}

// The catalogue rows of each code among `codes` (a subquery of codes; empty: every code).
QString catalogue(const QString &codes)
{
    // One row per code, so joining it does not multiply the lines: m (rows), kk (rows with a 进价)
    // and cc (their sum) stand in for the single catalogue rows.
    return u"(SELECT p.%1 AS code, count(*) AS m, count(p.%2) AS kk, CAST(sum(p.%2) AS DOUBLE PRECISION) AS "
           u"cc "
           u"FROM sp p%3 GROUP BY p.%1) a"_s.arg(
               Code, Cost, codes.isEmpty() ? QString() : u" WHERE p.%1 IN (%2)"_s.arg(Code, codes));
}

QString rowsPerLine(const QString &m)
{
    // A line without a catalogue row still counts once, as in a LEFT JOIN: m NULL, 0 or 1 gives 1,
    // and m 3 gives 3.
    return u"CASE WHEN "_s + m + u" > 1 THEN "_s + m + u" ELSE 1 END"_s;
}

QString priced()
{
    return u"c.%1 IS NOT NULL AND c.%2 IS NOT NULL"_s.arg(Quantity, Price);
}

QString discounted()
{
    // The discount is a percentage and NULL means none: 10 pieces at 5 with 折扣 80 give 10 * 5 *
    // 0.8 = 40. Dividing by 100.0 avoids integer division.
    return u"c.%1 * c.%2 * (CASE WHEN c.%3 IS NULL THEN 1.0 ELSE c.%3 / 100.0 END)"_s.arg(Quantity, Price,
                                                                                          Discount);
}

const QStringList ProfitList{u"rq"_s, u"rqn"_s, u"pp"_s, u"ppn"_s};

// The profit of lines c of notes h, signed by `sign`, against the catalogue rows a of their code.
QString profitSelect(const QString &from, const QString &sign)
{
    const QString r = rowsPerLine(u"a.m"_s);
    // Summing takings minus cost over the catalogue rows with a cost comes to kk * takings -
    // quantity * cc. For 10 pieces at 5 without discount and three rows costing 3, 4 and NULL, kk
    // is 2 and cc 7: pp gains 2 * 50 - 10 * 7 = 30 and ppn 2, while rq gains 30 and rqn 3.
    return u"SELECT %1, %2, sum(%3 * coalesce(c.%4, 0) * %5), sum(%3 * CASE WHEN c.%4 IS NULL THEN 0 ELSE %5 "
           u"END), "
           u"sum(%3 * CASE WHEN %6 THEN coalesce(a.kk, 0) * %7 - c.%4 * coalesce(a.cc, 0) ELSE 0 END), "
           u"sum(%3 * CASE WHEN %6 THEN coalesce(a.kk, 0) ELSE 0 END) %8 WHERE 1 = 1 GROUP BY 1, 2"_s.arg(
               isNullFlag(u"h."_s + Customer), orEmpty(u"h."_s + Customer), sign, Quantity, r, priced(),
               discounted(), from);
}

QString noteProfitSelect(const QString &changed)
{
    const QString source = changed.isEmpty() ? u"(SELECT 1 AS sg, shd.* FROM shd)"_s : changed;
    const QString codes = changed.isEmpty()
                              ? QString()
                              : u"SELECT c2.%1 FROM shdsp c2 WHERE c2.%2 IN (SELECT x.%2 FROM %3 x)"_s.arg(
                                    Code, Number, changed);
    return profitSelect(u"FROM "_s + source + u" h JOIN shdsp c ON c."_s + Number + u" = h."_s + Number +
                            u" LEFT JOIN "_s + catalogue(codes) + u" ON a.code = c."_s + Code,
                        u"h.sg"_s);
}

QString lineProfitSelect(const QString &changed)
{
    return profitSelect(u"FROM "_s + changed + u" c JOIN shd h ON h."_s + Number + u" = c."_s + Number +
                            u" LEFT JOIN "_s + catalogue(u"SELECT x.%1 FROM %2 x"_s.arg(Code, changed)) +
                            u" ON a.code = c."_s + Code,
                        u"c.sg"_s);
}

// Catalogue rows (sg, 商品编号, 进价) that came or went: the lines of their codes count as many
// rows as the catalogue now holds for the code and earn against every price it now holds.
QString catalogueProfitSelect(const QString &changed)
{
    // Nets old and new rows per code: dm is the change in rows, dk in rows with a price, dc in the
    // sum of prices. A price raised from 3 to 4 gives dm 0, dk 0, dc 1, so a priced line of 10
    // pieces loses 10 of profit and its counts stay.
    const QString change =
        u"(SELECT x.%1 AS code, sum(x.sg) AS dm, sum(x.sg * %2) AS dk, "
        u"sum(x.sg * CAST(coalesce(x.%3, 0) AS DOUBLE PRECISION)) AS dc FROM %4 x "
        u"WHERE x.%1 IS NOT NULL GROUP BY x.%1) g"_s.arg(Code, nonEmpty(u"x."_s + Cost), Cost, changed);
    const QString now =
        u"(SELECT p.%1 AS code, count(*) AS m FROM sp p WHERE p.%1 IN (SELECT y.%1 FROM %2 y) "
        u"GROUP BY p.%1) a"_s.arg(Code, changed);
    const QString after = u"coalesce(a.m, 0)"_s;
    // Rows per line after the change minus those before, when the code had m - dm. A code's first
    // catalogue row gives 1 - 1 = 0, since the line already counted once without one; the second
    // gives 2 - 1 = 1.
    const QString rows = u"("_s + rowsPerLine(after) + u" - "_s + rowsPerLine(after + u" - g.dm"_s) + u")"_s;
    return u"SELECT %1, %2, sum(coalesce(c.%3, 0) * %4), sum(CASE WHEN c.%3 IS NULL THEN 0 ELSE %4 END), "
           u"sum(CASE WHEN %5 THEN g.dk * %6 - c.%3 * g.dc ELSE 0 END), sum(CASE WHEN %5 THEN g.dk ELSE 0 "
           u"END) "
           u"FROM %7 LEFT JOIN %8 ON a.code = g.code JOIN shdsp c ON c.%9 = g.code JOIN shd h ON h.%10 = "
           u"c.%10 "
           u"WHERE g.dm <> 0 OR g.dk <> 0 OR g.dc <> 0 GROUP BY 1, 2"_s.arg(
               isNullFlag(u"h."_s + Customer), orEmpty(u"h."_s + Customer), Quantity, rows, priced(),
               discounted(), change, now, Code, Number);
}

// Also the order of the leading SELECT columns, which GROUP BY names by position. verify() splits
// these texts at ", " to get the column names, so the separator matters too.
const QString MonthKeys = u"k, vn, vv, ym, m"_s;
const QString TotalKeys = u"k, vn, vv"_s;
const QString ProfitKeys = u"vn, vv"_s;

// Emptiness is judged by counts, as a sum of doubles can keep a tiny remainder after its lines
// have gone. The sums_profit statement has to stay last: line and catalogue changes take
// purge().last(), because they leave n as it was.
QStringList purge()
{
    return {u"DELETE FROM sums_month WHERE n = 0"_s, u"DELETE FROM sums_total WHERE n = 0"_s,
            u"DELETE FROM sums_profit WHERE rqn = 0 AND ppn = 0"_s};
}

QVector<Dialect::RowTrigger> triggers(const Dialect &d)
{
    // The lambdas leave this function inside the result and hold `d` by reference, so the dialect
    // has to outlive the triggers; the callers pass the database's own.
    const auto notes = [&d](const QString &changed) {
        QStringList out{upsert(MonthTable, MonthKeys, MeasureList, monthSelect(d, noteRows(changed))),
                        upsert(TotalTable, TotalKeys, MeasureList, totalSelect(d, noteRows(changed))),
                        upsert(ProfitTable, ProfitKeys, ProfitList, noteProfitSelect(changed))};
        return out + purge();
    };
    const auto lines = [&d](const QString &changed) {
        return QStringList{upsert(MonthTable, MonthKeys, MeasureList, monthSelect(d, lineRows(changed))),
                           upsert(TotalTable, TotalKeys, MeasureList, totalSelect(d, lineRows(changed))),
                           upsert(ProfitTable, ProfitKeys, ProfitList, lineProfitSelect(changed)),
                           purge().last()};
    };
    const auto catalogueRows = [](const QString &changed) {
        return QStringList{upsert(ProfitTable, ProfitKeys, ProfitList, catalogueProfitSelect(changed)),
                           purge().last()};
    };
    // Each column list names what the selects read from `changed`, so the two change together.
    // kept() asks for sums_shdsp_ai by its literal name.
    return {
        {u"sums_shd"_s,
         u"shd"_s,
         {u"送货单号"_s, u"客户名称"_s, u"送货车牌"_s, u"业务员"_s, u"日期2"_s},
         notes},
        {u"sums_shdsp"_s,
         u"shdsp"_s,
         {u"送货单号"_s, u"商品编号"_s, u"数量"_s, u"金额"_s, u"售价"_s, u"折扣"_s},
         lines},
        {u"sums_sp"_s, u"sp"_s, {u"商品编号"_s, u"进价"_s}, catalogueRows},
    };
}

const QStringList EmptyIndexes{u"ix_sums_month_empty"_s, u"ix_sums_total_empty"_s, u"ix_sums_profit_empty"_s};

// The tables come first, in the order month, total, profit: verify() takes them by index and
// rewrites their opening words. The index names are repeated in EmptyIndexes, where ensure() looks
// them up.
QStringList createTables(const Dialect &d)
{
    const QString measures =
        u"n BIGINT NOT NULL, l BIGINT NOT NULL, qn BIGINT NOT NULL, "
        u"qs DOUBLE PRECISION NOT NULL, an BIGINT NOT NULL, am DOUBLE PRECISION NOT NULL"_s;
    const QString keyed = d.keyOrderedTable();
    return {
        u"CREATE TABLE IF NOT EXISTS sums_month (k INTEGER NOT NULL, vn INTEGER NOT NULL, vv TEXT NOT NULL, "
        u"ym TEXT NOT NULL, m INTEGER NOT NULL, "_s +
            measures + u", PRIMARY KEY (k, vn, vv, ym, m))"_s + keyed,
        u"CREATE TABLE IF NOT EXISTS sums_total (k INTEGER NOT NULL, vn INTEGER NOT NULL, vv TEXT NOT NULL, "_s +
            measures + u", PRIMARY KEY (k, vn, vv))"_s + keyed,
        u"CREATE TABLE IF NOT EXISTS sums_profit (vn INTEGER NOT NULL, vv TEXT NOT NULL, "
        u"rq DOUBLE PRECISION NOT NULL, rqn BIGINT NOT NULL, pp DOUBLE PRECISION NOT NULL, "
        u"ppn BIGINT NOT NULL, PRIMARY KEY (vn, vv))"_s +
            keyed,
        // The rows a change leaves empty are found at once and deleted.
        u"CREATE INDEX IF NOT EXISTS ix_sums_month_empty ON sums_month (k) WHERE n = 0"_s,
        u"CREATE INDEX IF NOT EXISTS ix_sums_total_empty ON sums_total (k) WHERE n = 0"_s,
        u"CREATE INDEX IF NOT EXISTS ix_sums_profit_empty ON sums_profit (vn) WHERE rqn = 0 AND ppn = 0"_s,
    };
}

// ---- verify ----------------------------------------------------------------------------------------

const QString DimNames[] = {u"全部"_s, u"客户"_s, u"车牌"_s, u"业务员"_s};

QString dimName(int k)
{
    if (k == NoteSums::OddDates)
        return u"日期不是普通日期的送货单"_s;
    return k >= 0 && k <= 3 ? DimNames[k] : QString::number(k);
}

QString valueText(const QVariant &vn, const QVariant &vv)
{
    return vn.toInt() == 1 ? u"（空）"_s : vv.toString();
}

struct Check {
    QString table;
    QString create;       // CREATE %1 (...): the table's columns and key
    QString keys;         // key columns, in order
    QString computed;     // SELECT of the computed sums, columns as the table's
    QStringList measures; // in the table's order
    QStringList sums;     // those compared to within rounding; the others (counts) exactly
    std::function<QString(const QSqlQuery &)> where;
};

// Two sums are the same when they differ by no more than the rounding of adding the lines in
// another order.
bool sameSum(double a, double b)
{
    // The absolute part serves sums near 0, the relative part large ones: around 1,000,000 a
    // difference of about 0.001 still passes.
    return std::abs(a - b) <= 1e-6 + 1e-9 * std::max(std::abs(a), std::abs(b));
}

const QHash<QString, QString> &measureNames()
{
    static const QHash<QString, QString> names = {
        {u"n"_s, u"送货单数"_s},
        {u"l"_s, u"明细行数"_s},
        {u"qn"_s, u"有数量的明细行数"_s},
        {u"qs"_s, u"数量"_s},
        {u"an"_s, u"有金额的明细行数"_s},
        {u"am"_s, u"金额"_s},
        {u"rq"_s, u"利润统计的数量"_s},
        {u"rqn"_s, u"利润统计有数量的行数"_s},
        {u"pp"_s, u"利润"_s},
        {u"ppn"_s, u"有利润的行数"_s},
    };
    return names;
}

} // namespace

const QStringList &NoteSums::tables()
{
    static const QStringList names{MonthTable, TotalTable, ProfitTable};
    return names;
}

bool NoteSums::isSumsTable(const QString &name)
{
    for (const QString &t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool NoteSums::kept(Database &db)
{
    const Dialect &d = db.dialect();
    // One trigger per table stands for its three: they are made and dropped together.
    return db.scalar(SqlText(d.triggerExistsSql()).bind(u"n"_s, u"sums_shdsp_ai"_s)).isValid();
}

void NoteSums::ensure(Database &db)
{
    const Dialect &d = db.dialect();
    bool tablesMissing = false;
    for (const QString &table : tables())
        tablesMissing = tablesMissing || !db.tableExists(table);
    bool indexesMissing = false;
    if (!tablesMissing) {
        // PostgreSQL locks a table for CREATE INDEX even when the index is there: asked first.
        QSet<QString> present;
        QSqlQuery names = db.exec(SqlText(d.indexNamesSql()));
        while (names.next())
            present.insert(names.value(0).toString());
        for (const QString &index : EmptyIndexes)
            indexesMissing = indexesMissing || !present.contains(index);
    }
    if (tablesMissing || indexesMissing)
        for (const QString &statement : createTables(d))
            db.exec(statement);
    bool present = true;
    for (const Dialect::RowTrigger &t : triggers(d))
        present = present &&
                  db.scalar(SqlText(d.triggerExistsSql()).bind(u"n"_s, QString(t.name + u"_ai"_s))).isValid();
    // Tables just created are empty even where the triggers exist, so they lead to a rebuild too;
    // a missing index alone has been made above and ends here.
    if (present && !tablesMissing)
        return;
    // Whatever was written while a trigger was missing is counted now.
    drop(db);
    // The triggers only add changes, so they need complete sums to start from and are made after
    // this.
    rebuild(db);
    for (const Dialect::RowTrigger &t : triggers(d))
        for (const QString &statement : d.createRowTriggerSql(t))
            db.exec(statement);
}

void NoteSums::drop(Database &db)
{
    const Dialect &d = db.dialect();
    for (const Dialect::RowTrigger &t : triggers(d)) {
        if (!db.tableExists(t.table))
            continue;
        for (const QString &statement : d.dropRowTriggerSql(t))
            db.exec(statement);
    }
}

void NoteSums::rebuild(Database &db)
{
    const Dialect &d = db.dialect();
    // The inserts below have no ON CONFLICT, so a row left here could break the primary key.
    for (const QString &table : tables())
        db.exec(u"DELETE FROM "_s + table);
    db.exec(u"INSERT INTO sums_month (%1, %2) "_s.arg(MonthKeys, MeasureColumns) +
            monthSelect(d, noteRows({})));
    db.exec(u"INSERT INTO sums_total (%1, %2) "_s.arg(TotalKeys, MeasureColumns) +
            totalSelect(d, noteRows({})));
    db.exec(u"INSERT INTO sums_profit (%1, rq, rqn, pp, ppn) "_s.arg(ProfitKeys) + noteProfitSelect({}));
    // A customer whose lines all lack 数量 gets a sums_profit row with rqn 0 and ppn 0 from the
    // insert; the triggers delete such rows, so they go here too.
    for (const QString &statement : purge())
        db.exec(statement);
}

QVector<NoteSums::Difference> NoteSums::verify(Database &db, int limit, qint64 *total)
{
    const Dialect &d = db.dialect();
    const auto monthWhere = [](const QSqlQuery &r) -> QString {
        return u"%1 %2，%3（%4月）"_s.arg(dimName(r.value(0).toInt()), valueText(r.value(1), r.value(2)),
                                          r.value(3).toString(), r.value(4).toString());
    };
    const auto totalWhere = [](const QSqlQuery &r) -> QString {
        const int k = r.value(0).toInt();
        if (k == OddDates)
            return dimName(k);
        return dimName(k) + u' ' + valueText(r.value(1), r.value(2));
    };
    const auto profitWhere = [](const QSqlQuery &r) -> QString {
        return u"利润统计 客户 "_s + valueText(r.value(0), r.value(1));
    };
    const QStringList create = createTables(d);
    const auto shape = [&](int i) {
        QString statement = create.at(i);
        // Turns "CREATE TABLE IF NOT EXISTS sums_month (k ..." into "CREATE %1 (k ...", which
        // later becomes "CREATE TEMPORARY TABLE verify_sums_month (k ...". The check table thus
        // gets the same columns and key.
        return statement.replace(QRegularExpression(u"^CREATE TABLE IF NOT EXISTS \\w+"_s), u"CREATE %1"_s);
    };
    const QVector<Check> checks = {
        {MonthTable,
         shape(0),
         MonthKeys,
         monthSelect(d, noteRows({})),
         MeasureList,
         {u"qs"_s, u"am"_s},
         monthWhere},
        {TotalTable,
         shape(1),
         TotalKeys,
         totalSelect(d, noteRows({})),
         MeasureList,
         {u"qs"_s, u"am"_s},
         totalWhere},
        {ProfitTable,
         shape(2),
         ProfitKeys,
         noteProfitSelect({}),
         ProfitList,
         {u"rq"_s, u"pp"_s},
         profitWhere},
    };
    QVector<Difference> out;
    qint64 count = 0;
    for (const Check &c : checks) {
        const QStringList keys = c.keys.split(u", "_s);
        const QStringList &measures = c.measures;
        QStringList computedCols = keys;
        computedCols += measures;
        QStringList joinOn;
        QStringList keyOf;
        for (const QString &k : keys) {
            joinOn << u"s."_s + k + u" = f."_s + k;
            keyOf << u"coalesce(s."_s + k + u", f."_s + k + u")"_s;
        }
        QStringList select = keyOf;
        // The first key column is NOT NULL in both tables, so a NULL here means that this side of
        // the outer join has no row.
        select << u"CASE WHEN s.%1 IS NULL THEN 0 ELSE 1 END"_s.arg(keys.first())
               << u"CASE WHEN f.%1 IS NULL THEN 0 ELSE 1 END"_s.arg(keys.first());
        for (const QString &m : measures)
            select << u"s."_s + m << u"f."_s + m;
        QStringList order;
        for (int i = 1; i <= keys.size(); ++i)
            order << QString::number(i);
        // The sums the rows give, in a table of the connection's own with the same key, so that
        // the two are joined by key.
        const QString fresh = u"verify_"_s + c.table;
        db.exec(u"DROP TABLE IF EXISTS "_s + fresh);
        db.exec(c.create.arg(u"TEMPORARY TABLE "_s + fresh));
        db.exec(u"INSERT INTO "_s + fresh + u" ("_s + computedCols.join(u", "_s) + u") "_s + c.computed);
        // The rows the sums lack and the rows they have to spare show up on one side only.
        const QString sql = u"SELECT "_s + select.join(u", "_s) + u" FROM "_s + c.table +
                            u" s FULL OUTER JOIN "_s + fresh + u" f ON "_s + joinOn.join(u" AND "_s) +
                            u" ORDER BY "_s + order.join(u", "_s);
        QSqlQuery r = db.execForwardOnly(SqlText(sql));
        // After the keys come the two presence flags, then a kept and a computed value per
        // measure. For sums_month base is 5: flags at 5 and 6, n at 7 and 8, l at 9 and 10.
        const int base = int(keys.size());
        while (r.next()) {
            const bool inKept = r.value(base).toInt() == 1;
            const bool inComputed = r.value(base + 1).toInt() == 1;
            const auto report = [&](const QString &measure, const QVariant &kept, const QVariant &computed) {
                ++count;
                if (out.size() < limit)
                    out.append({c.where(r), measure, kept, computed});
            };
            if (!inKept || !inComputed) {
                // A row of notes that only holds zeros is not kept: nothing is missing then.
                bool zero = true;
                // The missing side's NULLs read as 0, so this tests the side that is there. It
                // passes over rows that purge() removes from the kept table but the fresh select
                // still gives, such as a customer without any 数量.
                for (int i = 0; i < measures.size(); ++i)
                    zero = zero && r.value(base + 3 + 2 * i).toDouble() == 0 &&
                           r.value(base + 2 + 2 * i).toDouble() == 0;
                if (zero)
                    continue;
                report(u"（整行）"_s, inKept ? QVariant(u"有"_s) : QVariant(),
                       inComputed ? QVariant(u"有"_s) : QVariant());
                continue;
            }
            for (int i = 0; i < measures.size(); ++i) {
                const QVariant kept = r.value(base + 2 + 2 * i);
                const QVariant computed = r.value(base + 3 + 2 * i);
                const bool exact = !c.sums.contains(measures.at(i));
                const bool same = exact ? kept.toLongLong() == computed.toLongLong()
                                        : sameSum(kept.toDouble(), computed.toDouble());
                if (!same)
                    report(measureNames().value(measures.at(i)), kept, computed);
            }
        }
    }
    // Done after the loop, when the queries that read these tables have gone out of scope.
    for (const Check &c : checks)
        db.exec(u"DROP TABLE IF EXISTS verify_"_s + c.table);
    if (total)
        *total = count;
    return out;
}

} // namespace velmora::data
