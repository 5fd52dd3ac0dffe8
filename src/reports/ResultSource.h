#pragma once

#include "reports/ReportTypes.h"

#include <QStringList>
#include <functional>

namespace velmora::data {
class Database;
}

namespace velmora::reports {

// The reads of one report result, each on the connection it is given (the window's own, or the
// one the report lives on) and bound to what picks the result: its rows a page at a time, its
// footer sums, every row (a print), every row's values (an export) and how many rows there are.
// Empty before a window has a result: an export then writes the title alone.
struct ResultSource {
    std::function<QVector<QVariantMap>(data::Database &db, const ReportPage &page)> rows;
    std::function<ReportSums(data::Database &db)> sums;
    std::function<qint64(data::Database &db, const RowSink &sink)> forEachRow;
    std::function<qint64(data::Database &db, const QStringList &fields, const ValuesSink &sink)>
        forEachValues;
    // The number of rows, or limit + 1 when there are more.
    std::function<qint64(data::Database &db, qint64 limit)> countUpTo;

    explicit operator bool() const { return bool(rows); }

    // The result of a report service whose reads all take `args` first (its filters, and the kind
    // or order that picks the result) and are built on a database alone.
    template <typename Service, typename... Args> static ResultSource of(Args... args)
    {
        return {
            .rows = [=](data::Database &db,
                        const ReportPage &page) { return Service(db).rows(args..., page); },
            .sums = [=](data::Database &db) { return Service(db).sums(args...); },
            .forEachRow = [=](data::Database &db,
                              const RowSink &sink) { return Service(db).forEachRow(args..., sink); },
            .forEachValues =
                [=](data::Database &db, const QStringList &fields, const ValuesSink &sink) {
                    return Service(db).forEachValues(args..., fields, sink);
                },
            .countUpTo = [=](data::Database &db,
                             qint64 limit) { return Service(db).countUpTo(args..., limit); },
        };
    }
};

} // namespace velmora::reports
