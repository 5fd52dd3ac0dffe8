/*
 * Collects filters as SQL text and puts the statement together only in page(), so they may be
 * added in any order; searched text travels as a bound value, field names and conditions as part
 * of the statement.
 */
#include "data/ListQuery.h"

#include "data/Dialect.h"
#include "data/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

ListQuery &ListQuery::where(const QString &condition)
{
    m_where << condition;
    return *this;
}

ListQuery &ListQuery::containsAny(const Dialect &dialect, const QStringList &fields, const QString &text,
                                  const QString &param)
{
    if (text.isEmpty())
        return *this;
    m_sql.bind(param, Dialect::containsPattern(text));
    return where(anyContains(dialect, fields, param));
}

SqlText ListQuery::page(const QString &orderBy, int limit) const
{
    // Works on a copy, so the same query can be paged again without its WHERE being added twice.
    SqlText sql = m_sql;
    if (!m_where.isEmpty())
        sql.add(u" WHERE "_s + m_where.join(u" AND "_s));
    sql.add(u" ORDER BY "_s + orderBy);
    if (limit >= 0)
        sql.add(u" LIMIT "_s + QString::number(limit));
    return sql;
}

QString ListQuery::anyContains(const Dialect &dialect, const QStringList &fields, const QString &param)
{
    QStringList any;
    for (const QString &f : fields)
        any << dialect.likeContains(q(f), u':' + param);
    return u"("_s + any.join(u" OR "_s) + u')';
}

} // namespace velmora::data
