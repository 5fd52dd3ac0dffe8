/*
 * Turns a query's current row into a map by field name, with the caller's function converting each
 * value, and reads number columns as doubles.
 */
#include "invoice/StoredRow.h"

#include "core/Money.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::invoice {

QVariantMap storedRow(const QSqlQuery &query,
                      const std::function<QVariant(const QString &field, const QVariant &value)> &read)
{
    const QSqlRecord record = query.record();
    QVariantMap row;
    for (int i = 0; i < record.count(); ++i) {
        const QString field = record.fieldName(i);
        row.insert(field, read(field, query.value(i)));
    }
    return row;
}

QVariant storedNumber(const QVariant &value)
{
    const std::optional<double> n = core::numberOf(value);
    // No number gives a null QVariant, not 0, so an empty amount stays distinct from zero.
    return n ? QVariant(*n) : QVariant();
}

} // namespace velmora::invoice
