#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace velmora::data {

class SqlText;

// One key of a list's ORDER BY: the SQL expression sorted on (with its COLLATE when it has
// one), the direction, and the value the last row shown holds for it.
struct KeysetKey {
    QString expr;
    Qt::SortOrder order = Qt::AscendingOrder;
    QVariant after{}; // null: the row had no value (empty values sort first going up)
};

// Key-set paging: lists read page by page by value, never by count, so rows that arrive or
// leave between two pages neither shift nor repeat a row. The keys must make the order
// total (end with a unique key).
class Keyset {
  public:
    // The condition "comes after the `after` values in the keys' order", empty values
    // first going up and last going down as Dialect::orderBy sorts them. Binds the values
    // as :<prefix>0, :<prefix>1, ... into `sql`. "1=0" when no row can follow. `inclusive`
    // also takes the row that equals the `after` values in every key.
    static QString after(SqlText &sql, const QVector<KeysetKey> &keys,
                         const QString &prefix = QStringLiteral("k"), bool inclusive = false);
    // The ORDER BY list of the keys ("a ASC NULLS FIRST, b ..."), without the words ORDER BY.
    static QString orderBy(const QVector<KeysetKey> &keys);
};

} // namespace velmora::data
