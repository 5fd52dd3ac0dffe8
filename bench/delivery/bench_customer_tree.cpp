// The customer tree of a ten-year shop (5,000 customers, one in ten top-level) must
// appear at once when the main window opens: read in one statement, built off-screen.
#include "data/Database.h"
#include "delivery/CustomerTree.h"
#include "delivery/CustomerTreePanel.h"
#include "delivery/CustomerTreeWidget.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

// A fresh SQLite shop with `count` customers: every tenth one top-level, the others under
// a random earlier customer, so the tree has both breadth and depth.
struct CustomerShop {
    QTemporaryDir dir;
    std::unique_ptr<data::Database> db;

    explicit CustomerShop(int count)
    {
        data::DbSettings settings;
        settings.path = dir.filePath(u"trfp.db"_s);
        db = data::Database::open(settings);
        QRandomGenerator random(20240501);
        QVector<qint64> keys;
        keys.reserve(count);
        data::Database::Transaction t(*db);
        for (int i = 0; i < count; ++i) {
            const qint64 father =
                (i % 10 == 0 || keys.isEmpty()) ? 0 : keys.at(int(random.bounded(quint32(keys.size()))));
            keys.append(
                db->insert(data::SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (:f, :n)"_s)
                               .bind(u"f"_s, father)
                               .bind(u"n"_s, u"客户%1影像制作部"_s.arg(i)),
                           u"psid"_s)
                    .toLongLong());
        }
        t.commit();
    }
};

CustomerShop &shop()
{
    static CustomerShop s(5000);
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
