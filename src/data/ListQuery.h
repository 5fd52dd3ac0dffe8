#pragma once

#include "data/SqlText.h"

#include <QString>
#include <QStringList>

namespace velmora::data {

class Dialect;

// A list's statement: a SELECT, the conditions its filters add (ANDed), then its order and
// the size of a page. Conditions bind their values into sql().
class ListQuery {
  public:
    explicit ListQuery(const QString &select) : m_sql(select) {}

    SqlText &sql() { return m_sql; }
    ListQuery &where(const QString &condition);
    // Rows where the text stands anywhere in one of the stored `fields`; nothing for an empty
    // text. Binds the pattern once as `param`.
    ListQuery &containsAny(const Dialect &dialect, const QStringList &fields, const QString &text,
                           const QString &param = QStringLiteral("p"));
    // The statement with its conditions, ORDER BY `orderBy` and at most `limit` rows (every
    // row when negative).
    SqlText page(const QString &orderBy, int limit) const;

    // "(a LIKE :p OR b LIKE :p ...)" over the stored `fields`, the pattern bound as `param`
    // by the caller.
    static QString anyContains(const Dialect &dialect, const QStringList &fields, const QString &param);

  private:
    SqlText m_sql;
    QStringList m_where;
};

} // namespace velmora::data
