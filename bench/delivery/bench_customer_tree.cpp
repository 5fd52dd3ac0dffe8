// The customer tree of a ten-year shop (5,000 customers, one in ten top-level) must
// appear at once when the main window opens: read in one statement, built off-screen.
#include "data/Database.h"
#include "data/SyntheticShop.h"
#include "delivery/CustomerTree.h"
#include "delivery/CustomerTreePanel.h"
#include "delivery/CustomerTreeWidget.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

// The customers of the ten-year shop: 5,000, one in ten top-level, the others below a
// top-level customer or one of its branches.
struct CustomerShop {
    std::unique_ptr<data::Database> db = bench::openSyntheticShop();
};

CustomerShop &shop()
{
    static CustomerShop s;
    return s;
}

void BM_CustomerTreeLoadAll(benchmark::State &state)
{
    delivery::CustomerTree tree(*shop().db);
    for (auto _ : state) {
        auto nodes = tree.loadAll();
        benchmark::DoNotOptimize(nodes);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CustomerTreeLoadAll)->Unit(benchmark::kMillisecond);

// What start-up pays: clear, load, build the nodes, select the first leaf.
void BM_CustomerTreePanelReload(benchmark::State &state)
{
    delivery::CustomerTreePanel panel(*shop().db);
    panel.resize(225, 800);
    panel.show();
    for (auto _ : state) {
        panel.reload();
        panel.selectInitial();
        benchmark::DoNotOptimize(panel.selectedPsid());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CustomerTreePanelReload)->Unit(benchmark::kMillisecond);

} // namespace
