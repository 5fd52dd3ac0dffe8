/*
 * Builds the two SQL fragments that paging by value needs, a condition for the rows past a given
 * one and the ORDER BY list; both must get the same keys in the same sequence.
 */
#include "data/Keyset.h"

#include "data/Dialect.h"
#include "data/SqlText.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

// Keys a ascending after 5 and b descending after 7 give ((a > :k0) OR (a = :k0 AND (b < :k1 OR b
// IS NULL))), with 5 and 7 bound.
QString Keyset::after(SqlText &sql, const QVector<KeysetKey> &keys, const QString &prefix, bool inclusive)
{
    // (k0 beyond) OR (k0 equal AND k1 beyond) OR ...: each disjunct fixes the keys before it.
    QStringList any;
    QStringList equalBefore;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const KeysetKey &k = keys.at(i);
        const QString p = prefix + QString::number(i);
        const bool null = k.after.isNull();
        if (!null)
            sql.bind(p, k.after);
        // Stays empty for a null going down: nulls come last there, so nothing lies beyond and the
        // disjunct is left out.
        QString beyond;
        if (k.order == Qt::AscendingOrder)
            beyond = null ? QString(k.expr + u" IS NOT NULL"_s) : QString(k.expr + u" > :"_s + p);
        else if (!null)
            beyond = u"("_s + k.expr + u" < :"_s + p + u" OR "_s + k.expr + u" IS NULL)"_s;
        if (!beyond.isEmpty())
            any << u"("_s + QStringList(equalBefore + QStringList{beyond}).join(u" AND "_s) + u")"_s;
        equalBefore << (null ? QString(k.expr + u" IS NULL"_s) : QString(k.expr + u" = :"_s + p));
    }
    if (inclusive && !equalBefore.isEmpty())
        any << u"("_s + equalBefore.join(u" AND "_s) + u")"_s;
    return any.isEmpty() ? u"1=0"_s : u"("_s + any.join(u" OR "_s) + u")"_s;
}

QString Keyset::orderBy(const QVector<KeysetKey> &keys)
{
    QStringList parts;
    for (const KeysetKey &k : keys)
        parts << Dialect::orderBy(k.expr, k.order);
    return parts.join(u", "_s);
}

} // namespace velmora::data
