/*
 * Builds one of two queries for a field's distinct values, depending on whether an index starts
 * with that field, then collects the texts in the order the database returns them.
 */
#include "data/UsedValues.h"

#include "data/Database.h"
#include "data/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

bool leadsAnIndex(const QString &table, const QString &field)
{
    // Only the first column counts, because min() above a given value can be looked up directly
    // only there. The table is matched without case, the field exactly.
    for (const Schema::Index &ix : Schema::indexes())
        if (!ix.descending && ix.table.compare(table, Qt::CaseInsensitive) == 0 &&
            ix.columns.value(0) == field)
            return true;
    return false;
}

} // namespace

QStringList usedValues(Database &db, const QString &table, const QString &field)
{
    // Names cannot be bound as values and go into the SQL text, so an unknown one ends here.
    if (!Schema::column(table, field))
        return {};
    const QString t = Schema::sqlName(table);
    const QString f = Schema::sqlName(field);
    const QString ordered = db.dialect().byName(u"v"_s);
    SqlText sql;
    // For rows A, A, B the steps yield A, B and then NULL, which stops the recursion and is
    // filtered out.
    if (leadsAnIndex(table, field)) {
        // Each step asks the index for the least value above the last one.
        sql = SqlText(u"WITH RECURSIVE used(v) AS (SELECT min("_s + f + u") FROM "_s + t +
                      u" UNION ALL SELECT (SELECT min("_s + f + u") FROM "_s + t + u" WHERE "_s + f +
                      u" > used.v) FROM used WHERE used.v IS NOT NULL) "_s
                      u"SELECT v FROM used WHERE v IS NOT NULL ORDER BY "_s +
                      ordered);
    } else {
        // GROUP BY, not DISTINCT: PostgreSQL orders DISTINCT rows only by what they select.
        sql = SqlText(u"SELECT "_s + f + u" AS v FROM "_s + t + u" WHERE "_s + f +
                      u" IS NOT NULL GROUP BY "_s + f + u" ORDER BY "_s + db.dialect().byName(f));
    }
    QSqlQuery query = db.exec(sql);
    QStringList values;
    while (query.next())
        if (const QString v = query.value(0).toString(); !v.isEmpty())
            values << v;
    return values;
}

} // namespace velmora::data
