// The note records of a ten-year shop (500,000 notes): the record query must answer while
// the operator types. The list reads one page of notes; its footer sums every note the
// query selects. Measured apart and together, and through the page as a keystroke runs it.
#include "data/Database.h"
#include "data/SyntheticShop.h"
#include "delivery/DeliveryRecords.h"
#include "delivery/RecordsFilterPanel.h"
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
    page.Panel9->khedit->setText(filters.customer);
    page.Panel9->rqedit->setText(filters.dateFrom);
    page.Panel9->TqEdit->setText(filters.dateTo);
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

// A keystroke in the smart query box: texts of one, two and three characters, texts many notes
// hold and texts none holds, and the wildcard characters typed as themselves.
const QStringList &smartTexts()
{
    static const QStringList texts = {u"远"_s,     u"远景"_s,     u"远景地"_s, u"市场部"_s, u"浙A·5"_s,
                                      u"2026年"_s, u"没有这个"_s, u"%"_s,      u"_"_s};
    return texts;
}

void BM_RecordsSmartKeystroke(benchmark::State &state)
{
    delivery::RecordsPage page(shop());
    page.resize(1200, 800);
    page.show();
    const QString text = smartTexts().at(int(state.range(0)));
    page.Panel9->locedit->setText(text);
    for (auto _ : state) {
        page.QueryDeliveryRecords();
        benchmark::DoNotOptimize(page.shdgrid->rowCount());
    }
    state.SetLabel(text.toStdString());
    state.counters["rows"] = double(page.shdgrid->rowCount());
}
BENCHMARK(BM_RecordsSmartKeystroke)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// The footer's sum over every note: read from an index.
void BM_AllNotesTotal(benchmark::State &state)
{
    delivery::DeliveryRecords records(shop());
    for (auto _ : state)
        benchmark::DoNotOptimize(records.allNotesTotal());
}
BENCHMARK(BM_AllNotesTotal)->Unit(benchmark::kMillisecond);

// The seven drop-down lists of the records page, as they are read when first opened.
void BM_RecordsDropDownLists(benchmark::State &state)
{
    delivery::DeliveryRecords records(shop());
    static const QStringList fields = {u"收款方式"_s, u"客户名称"_s, u"送货车牌"_s, u"业务员"_s,
                                       u"状态"_s,     u"签回人员"_s, u"开单人员"_s};
    for (auto _ : state)
        for (const QString &f : fields)
            benchmark::DoNotOptimize(records.distinctValues(f));
}
BENCHMARK(BM_RecordsDropDownLists)->Unit(benchmark::kMillisecond);

} // namespace
