// A click on a customer in the tree must feel instant on the ten-year shop: the working list
// is read into the delivery page (header boxes, grid, capitals) and the customer's notes into
// the records page, first page and sum. Measured on the two customers with the most notes.
#include "data/Database.h"
#include "data/SyntheticShop.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryPage.h"
#include "delivery/DeliveryRecords.h"
#include "delivery/RecordsPage.h"
#include "ui/DataGrid.h"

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

struct Busy {
    qint64 psid = 0;
    QString name;
};

// The customers with the most notes, busiest first.
const QVector<Busy> &busiest()
{
    static const QVector<Busy> customers = [] {
        QVector<Busy> out;
        QSqlQuery q =
            shop().exec(u"SELECT c.psid, c.\"客户名称\" FROM cust c JOIN (SELECT \"客户名称\", count(*) AS n "
                        u"FROM shd GROUP BY \"客户名称\" ORDER BY n DESC LIMIT 2) b "
                        u"ON b.\"客户名称\" = c.\"客户名称\" ORDER BY b.n DESC"_s);
        while (q.next())
            out.append({q.value(0).toLongLong(), q.value(1).toString()});
        return out;
    }();
    return customers;
}

void BM_DeliveryListLoad(benchmark::State &state)
{
    delivery::DeliveryList list(shop());
    const QString name = busiest().value(0).name;
    qsizetype rows = 0;
    for (auto _ : state) {
        auto loaded = list.load(name);
        rows = loaded.size();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DeliveryListLoad)->Unit(benchmark::kMillisecond);

// What a selection change costs on the delivery page: header row and list read, boxes and grid filled.
void BM_DeliveryPageSelectCustomer(benchmark::State &state)
{
    if (busiest().size() < 2) {
        state.SkipWithError("the shop has fewer than two customers with notes");
        return;
    }
    delivery::DeliveryPage page(shop());
    page.resize(1000, 650);
    bool flip = false;
    for (auto _ : state) {
        page.customerClicked(busiest().at(flip ? 0 : 1).psid);
        flip = !flip;
        benchmark::DoNotOptimize(page.capitalsText());
    }
}
BENCHMARK(BM_DeliveryPageSelectCustomer)->Unit(benchmark::kMillisecond);

// The whole click: the delivery page, the customer's notes in the records page and their sum.
void BM_CustomerClick(benchmark::State &state)
{
    if (busiest().size() < 2) {
        state.SkipWithError("the shop has fewer than two customers with notes");
        return;
    }
    delivery::DeliveryPage page(shop());
    page.resize(1000, 650);
    delivery::RecordsPage records(shop());
    records.resize(1000, 650);
    bool flip = false;
    for (auto _ : state) {
        const Busy &customer = busiest().at(flip ? 0 : 1);
        flip = !flip;
        page.customerClicked(customer.psid);
        records.showCustomerNotes(customer.name);
        records.updateTotal();
        benchmark::DoNotOptimize(records.shdgrid->rowCount());
    }
    state.counters["notes shown"] = double(records.shdgrid->rowCount());
}
BENCHMARK(BM_CustomerClick)->Unit(benchmark::kMillisecond);

} // namespace
