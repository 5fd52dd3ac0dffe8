#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QSqlQuery;

namespace velmora::invoice {

// The query's current row by field name, each value as `read` turns it (given the field and
// the value as stored).
QVariantMap storedRow(const QSqlQuery &query,
                      const std::function<QVariant(const QString &field, const QVariant &value)> &read);

// A money or number column's value as a double; none when it holds no number.
QVariant storedNumber(const QVariant &value);

} // namespace velmora::invoice
