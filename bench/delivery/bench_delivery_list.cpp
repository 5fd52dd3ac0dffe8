// Selecting a customer whose working list holds 200 rows must feel instant: the list is
// read, the header boxes and the grid are filled and the capitals computed.
#include "data/Database.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryPage.h"
#include "ui/DataGrid.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

constexpr int RowsPerList = 200;

// A fresh SQLite shop with two customers of 200 list rows each, among 2,000 customers'
// rows in all, so the list is found by its index among many.
struct ListShop {
    QTemporaryDir dir;
    std::unique_ptr<data::Database> db;
    qint64 first = 0;
    qint64 second = 0;

    ListShop()
    {
        data::DbSettings settings;
        settings.path = dir.filePath(u"trfp.db"_s);
        db = data::Database::open(settings);
        data::Database::Transaction t(*db);
        for (int c = 0; c < 10; ++c) {
            const QString name = u"客户%1影像"_s.arg(c);
            const qint64 psid =
                db->insert(
                      data::SqlText(u"INSERT INTO cust (FatherId, \"客户名称\", \"送货地址\", \"预存金额\") "
                                    u"VALUES (0, :n, '人民路8号', 1000)"_s)
                          .bind(u"n"_s, name),
                      u"psid"_s)
                    .toLongLong();
            if (c == 0)
                first = psid;
            if (c == 1)
                second = psid;
            delivery::DeliveryList list(*db);
            for (int i = 0; i < RowsPerList; ++i) {
                list.add({{u"客户名称"_s, name},
                          {u"psid"_s, psid},
                          {u"商品编号"_s, u"69%1"_s.arg(i, 6, 10, QChar(u'0'))},
                          {u"规格型号"_s, u"水晶"_s},
                          {u"类别"_s, u"%1寸"_s.arg(6 + i % 20)},
                          {u"数量"_s, double(1 + i % 7)},
                          {u"散数"_s, 1.5},
                          {u"售价"_s, 2.0},
                          {u"散数单价"_s, 0.25},
                          {u"金额"_s, (1 + i % 7) * 3.75},
                          {u"备注"_s, u"加急"_s}});
            }
        }
        t.commit();
    }
};

ListShop &shop()
{
    static ListShop s;
    return s;
}

void BM_DeliveryListLoad(benchmark::State &state)
{
    delivery::DeliveryList list(*shop().db);
    for (auto _ : state) {
        auto rows = list.load(u"客户0影像"_s);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * RowsPerList);
}
BENCHMARK(BM_DeliveryListLoad)->Unit(benchmark::kMillisecond);

// What a selection change costs on the page: header row and list read, boxes and grid filled.
void BM_DeliveryPageSelectCustomer(benchmark::State &state)
{
    delivery::DeliveryPage page(*shop().db);
    page.resize(1100, 650);
    bool flip = false;
    for (auto _ : state) {
        const qint64 psid = flip ? shop().first : shop().second;
        flip = !flip;
        page.customerClicked(psid);
        benchmark::DoNotOptimize(page.capitalsText());
    }
    if (page.hgrid->rowCount() != RowsPerList)
        state.SkipWithError("the list was not filled");
}
BENCHMARK(BM_DeliveryPageSelectCustomer)->Unit(benchmark::kMillisecond);

} // namespace
