#pragma once

#include "data/StatementReplay.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QTextStream;

namespace velmora::data {
class Database;
struct SyntheticSize;
} // namespace velmora::data

namespace velmora::app {

// The synthetic shop of `years` years: the ten-year shop of data::SyntheticSize scaled by
// years / 10 (customers and catalogue too, never below a handful of each), its notes and
// purchases spread over ceil(years) years up to today. `years` must be above 0.
data::SyntheticSize syntheticSizeForYears(double years);

// Measures the main user operations on a shop's database, each as the program runs it and
// as the bare SQL it sends.
//
// An operation is first run once with a statement observer on the connection, which
// records every statement it sends (text and bound values); then the operation is timed
// `runs` times, and the recorded statements are replayed `runs` times on the same
// connection, stepping through every result row without building the program's rows.
// Each column reports the median. The login's counter check runs inside a transaction rolled
// back after every run; the save of a note is committed (its commit is timed) and deleted again
// afterwards with its customer and the counter as they were, so the database is left as it was
// found.
//
// The texts typed into the search boxes are taken from the shop itself (its busiest
// customer, a note number, a product), so any shop with notes and products can be
// measured. Throws core::UserError when the shop has none, data::DbError on failure.
class BenchDb {
  public:
    struct Result {
        QString operation;
        double programMs = 0; // median time of the service calls, rows built
        double sqlMs = 0;     // median time of the same statements replayed
        QStringList texts;    // the distinct statement texts one run sends, in the order first sent
    };

    explicit BenchDb(data::Database &db);

    // Runs every operation `runs` times (at least 1); `done` receives each result as soon as
    // it is measured. Returns all results in order.
    QVector<Result> run(int runs, const std::function<void(const Result &)> &done = {});

    // A line of the printed table, and its heading (two lines), aligned for a terminal.
    static QString tableHeading();
    static QString tableRow(const Result &result);

  private:
    struct Operation;
    using Statement = data::RecordedStatement;

    QVector<Operation> operations();
    Result measure(const Operation &op, int runs);

    data::Database &m_db;
};

} // namespace velmora::app
