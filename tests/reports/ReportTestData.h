/*
 * Fills the report tables for tests and reads paged reports back whole. The add helpers fix the
 * table and field names and pass a map to insertRow, which turns it into one INSERT with bound
 * values. Lines are tied to their note just by the number the caller repeats, and no helper checks
 * that the note exists. Amounts are stored as given, not worked out from quantity and price.
 */
#pragma once

// Rows written straight into the tables the reports read: delivery notes and their lines,
// catalogue prices, purchase notes and their lines. Values left invalid are stored empty.

#include "data/Database.h"
#include "data/Schema.h"
#include "reports/ReportTypes.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace velmora::reporttest {

inline QVariant stored(const QVariant &v)
{
    return v.isValid() ? v : QVariant(QMetaType::fromType<QString>());
}

// INSERT INTO table with the given fields (a QDate goes through the dialect).
inline void insertRow(data::Database &db, const QString &table, const QVariantMap &values)
{
    QStringList cols;
    QStringList marks;
    data::SqlText sql;
    int i = 0;
    // The map iterates in key order, not in the caller's; names and marks are collected in the
    // same pass so that they stay paired.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Marks are numbered instead of taken from the field names: two fields give :v0 and :v1.
        // The colon belongs to the SQL text and is left out when binding.
        const QString mark = QStringLiteral("v%1").arg(i++);
        cols << data::Schema::sqlName(it.key());
        marks << QLatin1Char(':') + mark;
        QVariant v = it.value();
        // A null QDate takes this branch too, since its variant still has the date type.
        if (v.typeId() == QMetaType::QDate)
            v = db.dialect().dateValue(v.toDate());
        else if (!v.isValid()) {
            // A null needs a type to be bound with: text for text columns and for fields the
            // schema does not know, double for the rest.
            const data::Schema::Column *c = data::Schema::column(table, it.key());
            const bool text = !c || c->type == data::Dialect::Type::Text;
            v = QVariant(text ? QMetaType::fromType<QString>() : QMetaType::fromType<double>());
        }
        sql.bind(mark, v);
    }
    sql.add(QStringLiteral("INSERT INTO ") + data::Schema::sqlName(table) + QStringLiteral(" (") +
            cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    db.exec(sql);
}

// Filled by position, so the order of the members matters; those with a default may be left out.
struct Note {
    QString number;
    QString customer;
    QDate date;
    QString plate{};
    QString salesperson{};
    QString state = QStringLiteral("未打印");
};

// Empty customer, plate and salesperson are stored as nulls; number and state go in as they are.
inline void addNote(data::Database &db, const Note &n)
{
    insertRow(db, QStringLiteral("shd"),
              {{QStringLiteral("送货单号"), n.number},
               {QStringLiteral("客户名称"), n.customer.isEmpty() ? QVariant() : QVariant(n.customer)},
               {QStringLiteral("日期2"), n.date},
               {QStringLiteral("送货车牌"), n.plate.isEmpty() ? QVariant() : QVariant(n.plate)},
               {QStringLiteral("业务员"), n.salesperson.isEmpty() ? QVariant() : QVariant(n.salesperson)},
               {QStringLiteral("状态"), n.state}});
}

struct Line {
    QString number; // the note's
    QString code;
    QString name;
    QVariant quantity;
    QVariant amount{};
    QVariant price{}; // 售价
    QVariant discount{};
};

// Unlike in addNote, an empty code or name is passed on as it is; an invalid quantity, amount,
// price or discount becomes a null.
inline void addLine(data::Database &db, const Line &l)
{
    insertRow(db, QStringLiteral("shdsp"),
              {{QStringLiteral("送货单号"), l.number},
               {QStringLiteral("商品编号"), l.code},
               {QStringLiteral("名称"), l.name},
               {QStringLiteral("数量"), l.quantity},
               {QStringLiteral("金额"), l.amount},
               {QStringLiteral("售价"), l.price},
               {QStringLiteral("折扣"), l.discount}});
}

// The code serves as the name too. An invalid price gives a product without a purchase price.
inline void addProduct(data::Database &db, const QString &code, const QVariant &purchasePrice)
{
    insertRow(db, QStringLiteral("sp"),
              {{QStringLiteral("商品编号"), code},
               {QStringLiteral("名称"), code},
               {QStringLiteral("进价"), purchasePrice}});
}

inline void addPurchase(data::Database &db, const QString &number, const QDate &date, const QString &supplier)
{
    insertRow(db, QStringLiteral("purM"),
              {{QStringLiteral("单据编号"), number},
               {QStringLiteral("日期"), date},
               {QStringLiteral("供应商"), supplier},
               {QStringLiteral("状态"), QStringLiteral("未过账")}});
}

inline void addPurchaseLine(data::Database &db, const QString &number, const QString &name, double quantity,
                            double amount)
{
    insertRow(db, QStringLiteral("purD"),
              {{QStringLiteral("单据编号"), number},
               {QStringLiteral("名称"), name},
               {QStringLiteral("数量"), quantity},
               {QStringLiteral("金额"), amount}});
}

// Every page of a paged read, each after the last row of the one before, joined; `between` runs
// after each full page.
inline QVector<QVariantMap>
allPages(const std::function<QVector<QVariantMap>(const reports::ReportPage &)> &read, int limit,
         const std::function<void(int page)> &between = {})
{
    QVector<QVariantMap> all;
    reports::ReportPage page{.limit = limit};
    // The bound ends the loop if a reader ignores `after` and keeps returning full pages.
    for (int n = 0; n < 10000; ++n) {
        const QVector<QVariantMap> rows = read(page);
        all += rows;
        // A short page is the last one. Four rows at a limit of 2 take three reads, of 2, 2 and 0
        // rows. The limit must be at least 1, or last() below would run on an empty list.
        if (rows.size() < limit)
            break;
        page.after = rows.last();
        if (between)
            between(n);
    }
    return all;
}

} // namespace velmora::reporttest
