/*
 * Writes test invoices straight into the tables, so the printing tests do not depend on the code
 * that normally saves them. addInvoice stores one header and returns its cid, which addLine and
 * addNumberedLines then need to hang goods lines on that header. Both kinds of row go through
 * insertInto, which builds one INSERT from a map of column names to values and passes each value
 * through stored first. Nothing is kept between calls except what is in the database handed in.
 */
#pragma once

// Invoices written with plain INSERTs, for the printing tests.
#include "data/Database.h"
#include "data/Schema.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace velmora::invoicetest {

// Name and unit are plain strings and are stored as text; the other fields are variants, so a test
// can leave one out with {} and get a NULL in that column.
struct Line {
    QString name;
    QVariant spec; // invalid: no value
    QString unit;
    QVariant quantity;
    QVariant price;
    QVariant amount;
    QVariant rate;
    QVariant tax;
};

// Makes a value fit for binding: a date takes the dialect's own form, any other valid value passes
// unchanged, and an invalid one becomes a NULL that still carries a type.
inline QVariant stored(data::Database &db, const QString &table, const QString &field, const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return db.dialect().dateValue(v.toDate());
    if (v.isValid())
        return v;
    const data::Schema::Column *c = data::Schema::column(table, field);
    // A column the schema does not know counts as text; every known type other than Text gets a
    // double NULL.
    const bool text = !c || c->type == data::Dialect::Type::Text;
    return QVariant(text ? QMetaType::fromType<QString>() : QMetaType::fromType<double>());
}

inline qint64 insertInto(data::Database &db, const QString &table, const QVariantMap &values,
                         const QString &key)
{
    QStringList cols, marks;
    data::SqlText sql;
    int i = 0;
    // A QVariantMap iterates in key order, not in the order written by the caller. Column, mark
    // and bound value are added in the same pass, so they stay matched.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Marks are numbered v0, v1 and so on, which keeps the Chinese column names out of the
        // placeholders.
        const QString mark = QStringLiteral("v%1").arg(i++);
        cols << data::Schema::sqlName(it.key());
        marks << QLatin1Char(':') + mark;
        sql.bind(mark, stored(db, table, it.key(), it.value()));
    }
    sql.add(QStringLiteral("INSERT INTO ") + data::Schema::sqlName(table) + QStringLiteral(" (") +
            cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return db.insert(sql, key).toLongLong();
}

// A header with buyer, seller and cipher rows; returns its cid.
inline qint64 addInvoice(data::Database &db, const QString &buyer,
                         const QString &number = QStringLiteral("00012345"))
{
    return insertInto(db, QStringLiteral("title"),
                      {{QStringLiteral("发票号码"), number},
                       {QStringLiteral("开票日期"), QDate(2024, 5, 3)},
                       {QStringLiteral("购货单位名称"), buyer},
                       {QStringLiteral("购货纳税人识别号"), QStringLiteral("440100000000001")},
                       {QStringLiteral("购货单位地址"), QStringLiteral("广州市天河路1号 020-12345678")},
                       {QStringLiteral("购货单位银行"), QStringLiteral("工商银行天河支行 3602000001")},
                       {QStringLiteral("销货单位名称"), QStringLiteral("星光影像制作部")},
                       {QStringLiteral("销货纳税人识别号"), QStringLiteral("440100000000999")},
                       {QStringLiteral("销货单位地址"), QStringLiteral("广州市越秀路8号")},
                       {QStringLiteral("销货单位银行"), QStringLiteral("建设银行越秀支行 4400001")},
                       {QStringLiteral("收款人"), QStringLiteral("王芳")},
                       {QStringLiteral("备注"), QStringLiteral(" ")},
                       {QStringLiteral("密码1"), QStringLiteral("<3*-+12>90/8")},
                       {QStringLiteral("密码5"), QStringLiteral("密码版本01")}},
                      QStringLiteral("cid"));
}

inline void addLine(data::Database &db, qint64 cid, const Line &l)
{
    insertInto(db, QStringLiteral("detail"),
               {{QStringLiteral("cid"), cid},
                {QStringLiteral("货物应税名称"), l.name},
                {QStringLiteral("规格型号"), l.spec},
                {QStringLiteral("单位"), l.unit},
                {QStringLiteral("数量"), l.quantity},
                {QStringLiteral("单价"), l.price},
                {QStringLiteral("金额"), l.amount},
                {QStringLiteral("税率"), l.rate},
                {QStringLiteral("税额"), l.tax}},
               QStringLiteral("id"));
}

// `count` lines "品名1"…: quantity k, price 10, amount 10k, rate 17, tax 1.7k.
inline void addNumberedLines(data::Database &db, qint64 cid, int count)
{
    for (int k = 1; k <= count; ++k)
        addLine(db, cid,
                {QStringLiteral("品名%1").arg(k), QStringLiteral("型号%1").arg(k), QStringLiteral("张"),
                 double(k), 10.0, 10.0 * k, 17.0, 1.7 * k});
}

} // namespace velmora::invoicetest
