#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace velmora::data {

class Database;

// The sums of the delivery notes and their lines that the reports read instead of the lines:
// kept by the database itself, through triggers on shd, shdsp and sp, in the same transaction
// as every write of a note, a line or a catalogue price, whatever program or path writes it.
// Like the reports, a line counts for every note of its 送货单号 (LEFT JOIN by number).
//
//   sums_total  (k, vn, vv)          every note of a customer (k = Customer), plate or
//                                    salesperson ever saved, with the sums of its lines
//   sums_month  (k, vn, vv, ym, m)   the same per month of 日期2 ("yyyy-MM", month 1..12) and
//                                    per month of every year (ym ''), and k = All over every
//                                    note; only notes whose 日期2 is a plain day
//                                    (Dialect::isPlainDate)
//   sums_profit (vn, vv)             per customer, the profit of the reports' profit query
//                                    against the catalogue as it is now
//
// vv is the grouped value ('' for an empty one, vn = 1). Measures: n notes, l lines, qn/qs
// the count and sum of the non-empty 数量, an/am of 金额. sums_total row (OddDates, 1, '')
// counts the notes whose 日期2 is neither empty nor a plain day: while there are any, the
// month sums do not answer a date range. sums_profit: rqn/rq the count and sum of 数量 over
// the rows of the profit query (a line once per catalogue row of its code, or once without
// one), ppn/pp of its profit.
//
// The sums are kept while the triggers exist; without them (a bulk load dropped them) the
// reports read the lines, and ensure() computes the sums again before it makes the triggers.
class NoteSums {
  public:
    enum Dim { All = 0, Customer = 1, Plate = 2, Salesperson = 3, OddDates = 9 };

    static const QStringList &tables();
    // Whether a table of the store is one of the sums (derived rows: a copy of the data passes
    // them, ensure() makes them again).
    static bool isSumsTable(const QString &name);

    // The tables and their indexes when missing; when the triggers are missing, the sums
    // computed from the rows and then the triggers. Nothing when everything is in place. Runs
    // inside the caller's transaction.
    static void ensure(Database &db);
    // Drops the triggers (before a bulk load); the sums are no longer kept until ensure().
    static void drop(Database &db);
    // Whether the triggers keep the sums (one catalogue lookup).
    static bool kept(Database &db);
    // Computes every sum again from the rows. Runs inside the caller's transaction.
    static void rebuild(Database &db);

    // A kept sum that is not what the rows give, said for the shop.
    struct Difference {
        QString where;     // "客户 张三，2024-05" ...
        QString measure;   // "金额", "送货单数" ...
        QVariant kept;     // invalid: the row is missing from the sums
        QVariant computed; // invalid: the sums have a row the notes do not give
    };
    // Every difference between the kept sums and the sums the rows give now (counts exactly,
    // sums to within rounding), the first `limit` of them in key order; `total` gets how many
    // there are. Reads only.
    static QVector<Difference> verify(Database &db, int limit, qint64 *total = nullptr);
};

} // namespace velmora::data
