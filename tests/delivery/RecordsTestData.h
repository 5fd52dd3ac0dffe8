#pragma once

// Saved notes, lines and customers written straight into a test database, as saving
// them on the first page would leave them.

#include "data/Database.h"
#include "data/Schema.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace velmora::test::records {

using namespace Qt::Literals::StringLiterals;

// Inserts a row of named values into a table and returns its key.
inline qint64 insertRow(data::Database &db, const QString &table, const QVariantMap &values,
                        const QString &key = u"rid"_s)
{
    QStringList cols;
    QStringList marks;
    data::SqlText sql;
    int i = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString mark = u"v%1"_s.arg(i++);
        cols << data::Schema::sqlName(it.key());
        marks << u':' + mark;
        QVariant v = it.value();
        if (v.typeId() == QMetaType::QDate)
            v = db.dialect().dateValue(v.toDate());
        sql.bind(mark, v);
    }
    sql.add(u"INSERT INTO "_s + table + u" ("_s + cols.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) +
            u')');
    return db.insert(sql, key).toLongLong();
}

// A note saved on `saved` (日期2), with the delivery date text of that day unless given.
inline qint64 addNote(data::Database &db, const QString &number, const QString &customer,
                      const QString &state, QVariantMap more = {}, const QDate &saved = QDate(2024, 5, 3))
{
    more.insert(u"送货单号"_s, number);
    more.insert(u"客户名称"_s, customer);
    more.insert(u"状态"_s, state);
    if (!more.contains(u"日期2"_s))
        more.insert(u"日期2"_s, saved);
    if (!more.contains(u"日期"_s))
        more.insert(u"日期"_s, saved.toString(u"yyyy年MM月dd日"_s));
    return insertRow(db, u"shd"_s, more);
}

inline qint64 addLine(data::Database &db, const QString &number, int id, double quantity, double makeFee,
                      double outputFee = 0, double designFee = 0, QVariantMap more = {})
{
    more.insert(u"送货单号"_s, number);
    more.insert(u"id"_s, id);
    more.insert(u"数量"_s, quantity);
    more.insert(u"售价"_s, makeFee);
    more.insert(u"散数"_s, outputFee);
    more.insert(u"散数单价"_s, designFee);
    more.insert(u"金额"_s, (makeFee + outputFee + designFee) * quantity);
    return insertRow(db, u"shdsp"_s, more);
}

// A customer with a prepaid balance; an invalid balance stores Null.
inline qint64 addCustomer(data::Database &db, const QString &name, const QVariant &balance)
{
    return insertRow(db, u"cust"_s,
                     {{u"FatherId"_s, 0},
                      {u"客户名称"_s, name},
                      {u"预存金额"_s, balance.isValid() ? balance : QVariant(QMetaType::fromType<double>())}},
                     u"psid"_s);
}

inline QVariant valueOf(data::Database &db, const QString &table, const QString &field, qint64 rid,
                        const QString &key = u"rid"_s)
{
    return db.scalar(data::SqlText(u"SELECT "_s + data::Schema::sqlName(field) + u" FROM "_s + table +
                                   u" WHERE "_s + key + u" = :k"_s)
                         .bind(u"k"_s, rid));
}

inline int countOf(data::Database &db, const QString &sql, const QVariantMap &params = {})
{
    data::SqlText text(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        text.bind(it.key(), it.value());
    return db.scalar(text).toInt();
}

} // namespace velmora::test::records
