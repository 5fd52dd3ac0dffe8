// The note records of a ten-year shop (500,000 notes): the record query must answer while
// the operator types. The list reads one page of notes; its footer sums every note the
// query selects. Measured apart and together, and through the page as a keystroke runs it.
#include "data/Database.h"
#include "data/SyntheticShop.h"
#include "delivery/DeliveryRecords.h"
#include "delivery/RecordsPage.h"
#include "ui/DataGrid.h"

#include <QDate>
#include <QLineEdit>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

data::Database &shop()
{
    static std::unique_ptr<data::Database> db = bench::openSyntheticShop();
    return *db;
}

// A customer with an ordinary number of notes, one with the fewest (the list then reads the
// whole register to fill its first page), and a month of the last year.
enum Case { EmptyText, Customer, DateRange, RareCustomer };

delivery::RecordFilters filtersFor(int which)
{
    static const QString customer = [] {
        QSqlQuery q = shop().exec(u"SELECT \"客户名称\" FROM shd WHERE rid = 250000"_s);
        return q.next() ? q.value(0).toString() : QString();
    }();
    static const QString rare = [] {
        QSqlQuery q = shop().exec(
            u"SELECT \"客户名称\" FROM shd GROUP BY \"客户名称\" ORDER BY count(*), \"客户名称\" LIMIT 1"_s);
        return q.next() ? q.value(0).toString() : QString();
    }();
    const QDate today = QDate::currentDate();
    switch (which) {
    case Customer:
        return {.customer = customer};
    case RareCustomer:
        return {.customer = rare};
    case DateRange:
        return {.dateFrom = today.addDays(-60).toString(u"yyyy-MM-dd"_s),
                .dateTo = today.addDays(-30).toString(u"yyyy-MM-dd"_s)};
    default:
        return {};
    }
}

const char *caseName(int which)
{
    switch (which) {
    case Customer:
        return "customer";
    case RareCustomer:
        return "customer with few notes";
    case DateRange:
        return "date range";
    default:
        return "empty smart text";
    }
}

// The first page of the list, as the grid shows it.
void BM_RecordQueryFirstPage(benchmark::State &state)
{
    delivery::DeliveryRecords records(shop());
    const delivery::RecordFilters filters = filtersFor(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        auto page = records.queryDeliveryRecords(filters, {}, nullptr, delivery::RecordsPage::PageSize);
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(caseName(int(state.range(0))));
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RecordQueryFirstPage)
    ->Arg(EmptyText)
    ->Arg(Customer)
    ->Arg(RareCustomer)
    ->Arg(DateRange)
    ->Unit(benchmark::kMillisecond);

// The footer: the sum of 总金额 over every note the query selects.
void BM_RecordQueryTotal(benchmark::State &state)
{
    delivery::DeliveryRecords records(shop());
    const delivery::RecordFilters filters = filtersFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(records.recordsTotal(filters));
    state.SetLabel(caseName(int(state.range(0))));
}
BENCHMARK(BM_RecordQueryTotal)
    ->Arg(EmptyText)
    ->Arg(Customer)
    ->Arg(RareCustomer)
    ->Arg(DateRange)
    ->Unit(benchmark::kMillisecond);

// A keystroke in a filter box: the query, its first page into the grid, the lines of the first
// note. The footer's sum follows once typing pauses (BM_RecordQueryTotal).
void BM_RecordsPageKeystroke(benchmark::State &state)
{
    delivery::RecordsPage page(shop());
    page.resize(1200, 800);
    page.show();
    const int which = int(state.range(0));
    const delivery::RecordFilters filters = filtersFor(which);
    page.khedit->setText(filters.customer);
    page.rqedit->setText(filters.dateFrom);
    page.TqEdit->setText(filters.dateTo);
    for (auto _ : state) {
        page.QueryDeliveryRecords();
        benchmark::DoNotOptimize(page.shdgrid->rowCount());
    }
    state.SetLabel(caseName(which));
    state.counters["rows"] = double(page.shdgrid->rowCount());
}
BENCHMARK(BM_RecordsPageKeystroke)
    ->Arg(EmptyText)
    ->Arg(Customer)
    ->Arg(RareCustomer)
    ->Arg(DateRange)
    ->Unit(benchmark::kMillisecond);

} // namespace
