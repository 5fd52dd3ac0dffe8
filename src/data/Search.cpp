/*
 * Decides whether a query should name the search index, by counting the matching keys up to a cap.
 */
#include "data/Search.h"

#include "data/Database.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

bool narrowSearch(Database &db, const Dialect::SearchIndex &index, const QString &text, int few)
{
    const Dialect &dialect = db.dialect();
    if (!Dialect::searchable(text))
        return false;
    if (dialect.searchPlannedByEngine())
        return true;
    // The LIMIT sits inside the subquery, so with few = 50 counting stops at 50 and 50 < 50 gives
    // false.
    const SqlText count(u"SELECT count(*) FROM ("_s + dialect.searchKeysSql(index, u":s"_s) +
                        u" LIMIT %1) AS held"_s.arg(few));
    return db.scalar(SqlText(count).bind(u"s"_s, dialect.searchValue(text))).toInt() < few;
}

} // namespace velmora::data
