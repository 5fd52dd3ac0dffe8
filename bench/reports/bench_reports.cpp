// The reports on the ten-year shop, as the windows run them: the first page of 200 rows and
// the footer sums. Every kind of the delivery statistics, the profit report and the purchase
// reconciliation, with the widest filters a kind takes and with a narrow one (goal: under
// 1 s each). Beside each: the same statements, captured with their values, run by the
// sqlite3 shell on the same file ("shell_ms"), and our time over it ("ratio", goal <= 1.5).
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SyntheticShop.h"
#include "reports/DeliveryStatistics.h"
#include "reports/ProfitReport.h"
#include "reports/PurchaseReconciliation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <functional>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

constexpr int PageRows = 200;

struct Shop {
    QString path;
    std::unique_ptr<data::Database> db;
    QString customer, plate, salesperson, supplier;
    QString yearFrom, monthFrom, to, allFrom;

    Shop()
    {
        path = bench::syntheticShopPath();
        db = bench::openSyntheticShop();
        // A shop cached before an index was added gets it now (once; IF NOT EXISTS).
        data::Schema::createIndexes(*db);
        const auto busiest = [&](const QString &table, const QString &field) {
            const QString f = data::Schema::sqlName(field);
            QSqlQuery q = db->exec(u"SELECT "_s + f + u" FROM "_s + table + u" WHERE "_s + f +
                                   u" IS NOT NULL GROUP BY "_s + f + u" ORDER BY count(*) DESC LIMIT 1"_s);
            return q.next() ? q.value(0).toString() : QString();
        };
        customer = busiest(u"shd"_s, u"客户名称"_s);
        plate = busiest(u"shd"_s, u"送货车牌"_s);
        salesperson = busiest(u"shd"_s, u"业务员"_s);
        supplier = busiest(u"purM"_s, u"供应商"_s);
        const QDate last = QDate::fromString(
            db->scalar(data::SqlText(u"SELECT max(\"日期2\") FROM shd"_s)).toString().left(10), Qt::ISODate);
        to = last.toString(Qt::ISODate);
        monthFrom = last.addMonths(-1).addDays(1).toString(Qt::ISODate);
        yearFrom = last.addYears(-1).addDays(1).toString(Qt::ISODate);
        allFrom = u"2000-01-01"_s;
    }
};

Shop &shop()
{
    static Shop s;
    return s;
}

sqlite3 *handleOf(data::Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    return *static_cast<sqlite3 *const *>(handle.constData());
}

int traceStatement(unsigned type, void *context, void *statement, void *)
{
    if (type == SQLITE_TRACE_STMT) {
        if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
            static_cast<QStringList *>(context)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
    }
    return 0;
}

// The statements a run sends, with their bound values written in.
QStringList captured(const std::function<void()> &run)
{
    QStringList statements;
    sqlite3 *handle = handleOf(*shop().db);
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceStatement, &statements);
    run();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return statements;
}

// The best of three runs of the shell over the statements, less the shell's own start.
double shellMs(const QStringList &statements)
{
    const auto best = [](const QByteArray &script) {
        double ms = 1e12;
        for (int i = 0; i < 3; ++i) {
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer timer;
            timer.start();
            shell.start(u"sqlite3"_s, {u"-batch"_s, shop().path});
            shell.write(script);
            shell.closeWriteChannel();
            shell.waitForFinished(-1);
            ms = std::min(ms, timer.nsecsElapsed() / 1e6);
        }
        return ms;
    };
    const QByteArray load =
        ".load " + QFile::encodeName(QStringLiteral(VELMORA_PINYIN_EXTENSION)) + " sqlite3_pinyin_init\n";
    QByteArray script = load;
    for (const QString &s : statements)
        script += s.toUtf8() + ";\n";
    return std::max(0.001, best(script) - best(load + "SELECT 1;\n"));
}

void measure(benchmark::State &state, const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        run();
    const double ms = timer.nsecsElapsed() / 1e6 / double(state.iterations());
    const double shell = shellMs(captured(run));
    state.counters["shell_ms"] = shell;
    state.counters["ratio"] = ms / shell;
}

void statistics(benchmark::State &state, reports::StatKind kind,
                const std::function<reports::StatFilters()> &filters)
{
    reports::DeliveryStatistics stats(*shop().db);
    const reports::StatFilters f = filters();
    measure(state, [&] {
        benchmark::DoNotOptimize(stats.rows(kind, f, {.limit = PageRows}));
        benchmark::DoNotOptimize(stats.sums(kind, f));
    });
}

void profit(benchmark::State &state, const std::function<reports::ProfitFilters()> &filters)
{
    reports::ProfitReport report(*shop().db);
    const reports::ProfitFilters f = filters();
    measure(state, [&] {
        benchmark::DoNotOptimize(report.rows(f, {.limit = PageRows}));
        benchmark::DoNotOptimize(report.sums(f));
    });
}

void purchases(benchmark::State &state, bool ordered,
               const std::function<reports::PurchaseFilters()> &filters)
{
    reports::PurchaseReconciliation report(*shop().db);
    const reports::PurchaseFilters f = filters();
    measure(state, [&] {
        benchmark::DoNotOptimize(report.rows(f, ordered, {.limit = PageRows}));
        benchmark::DoNotOptimize(report.sums(f, ordered));
    });
}

using K = reports::StatKind;

int registered = [] {
    const auto stat = [](const char *name, K kind, std::function<reports::StatFilters()> f) {
        benchmark::RegisterBenchmark(name, [kind, f](benchmark::State &s) {
            statistics(s, kind, f);
        })->Unit(benchmark::kMillisecond);
    };
    stat("Statement/all", K::Statement, [] { return reports::StatFilters{}; });
    stat("Statement/customer", K::Statement,
         [] { return reports::StatFilters{.customer = shop().customer}; });
    stat("Statement/customer_month", K::Statement, [] {
        return reports::StatFilters{
            .dateFrom = shop().monthFrom, .dateTo = shop().to, .customer = shop().customer};
    });
    stat("Statement/month", K::Statement,
         [] { return reports::StatFilters{.dateFrom = shop().monthFrom, .dateTo = shop().to}; });
    stat("PrintStatement/customer_month", K::PrintStatement, [] {
        return reports::StatFilters{
            .dateFrom = shop().monthFrom, .dateTo = shop().to, .customer = shop().customer};
    });
    stat("CustomerMonth/all", K::CustomerMonth, [] {
        return reports::StatFilters{.dateFrom = shop().allFrom, .dateTo = shop().to, .customer = u"%"_s};
    });
    stat("CustomerMonth/customer_year", K::CustomerMonth, [] {
        return reports::StatFilters{
            .dateFrom = shop().yearFrom, .dateTo = shop().to, .customer = shop().customer};
    });
    stat("Customer/all", K::Customer, [] { return reports::StatFilters{.customer = u"%"_s}; });
    stat("Customer/customer", K::Customer, [] { return reports::StatFilters{.customer = shop().customer}; });
    stat("PlateMonth/all", K::PlateMonth, [] {
        return reports::StatFilters{.dateFrom = shop().allFrom, .dateTo = shop().to, .plate = u"%"_s};
    });
    stat("PlateMonth/plate_year", K::PlateMonth, [] {
        return reports::StatFilters{.dateFrom = shop().yearFrom, .dateTo = shop().to, .plate = shop().plate};
    });
    stat("Plate/all", K::Plate, [] { return reports::StatFilters{.plate = u"%"_s}; });
    stat("Plate/plate", K::Plate, [] { return reports::StatFilters{.plate = shop().plate}; });
    stat("SalespersonMonth/all", K::SalespersonMonth, [] {
        return reports::StatFilters{.dateFrom = shop().allFrom, .dateTo = shop().to, .salesperson = u"%"_s};
    });
    stat("SalespersonMonth/salesperson_year", K::SalespersonMonth, [] {
        return reports::StatFilters{
            .dateFrom = shop().yearFrom, .dateTo = shop().to, .salesperson = shop().salesperson};
    });
    stat("Salesperson/all", K::Salesperson, [] { return reports::StatFilters{.salesperson = u"%"_s}; });
    stat("Salesperson/salesperson", K::Salesperson,
         [] { return reports::StatFilters{.salesperson = shop().salesperson}; });
    stat("Month/all", K::Month,
         [] { return reports::StatFilters{.dateFrom = shop().allFrom, .dateTo = shop().to}; });
    stat("Month/year", K::Month,
         [] { return reports::StatFilters{.dateFrom = shop().yearFrom, .dateTo = shop().to}; });

    const auto prof = [](const char *name, std::function<reports::ProfitFilters()> f) {
        benchmark::RegisterBenchmark(name, [f](benchmark::State &s) {
            profit(s, f);
        })->Unit(benchmark::kMillisecond);
    };
    prof("Profit/all", [] { return reports::ProfitFilters{}; });
    prof("Profit/customer", [] { return reports::ProfitFilters{.customer = shop().customer}; });
    prof("Profit/month",
         [] { return reports::ProfitFilters{.dateFrom = shop().monthFrom, .dateTo = shop().to}; });

    const auto purch = [](const char *name, bool ordered, std::function<reports::PurchaseFilters()> f) {
        benchmark::RegisterBenchmark(name, [ordered, f](benchmark::State &s) {
            purchases(s, ordered, f);
        })->Unit(benchmark::kMillisecond);
    };
    purch("Reconciliation/opening", false, [] { return reports::PurchaseFilters{}; });
    purch("Reconciliation/all", true, [] { return reports::PurchaseFilters{}; });
    purch("Reconciliation/supplier", true,
          [] { return reports::PurchaseFilters{.supplier = shop().supplier}; });
    purch("Reconciliation/supplier_year", true, [] {
        return reports::PurchaseFilters{
            .dateFrom = shop().yearFrom, .dateTo = shop().to, .supplier = shop().supplier};
    });
    return 0;
}();

} // namespace
