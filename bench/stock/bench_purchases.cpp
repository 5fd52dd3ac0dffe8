// Purchases on a shop of 20,000 catalogue rows and 50,000 purchase documents: posting a
// 500-line document (goal under 100 ms) and the smart query of the browse tab, one page
// as the window reads it, on every key typed (goal under 200 ms).
#include "data/Database.h"
#include "data/DemoData.h"
#include "stock/Purchases.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

struct PurchaseShop {
    QTemporaryDir dir;
    std::unique_ptr<data::Database> db;
    QStringList codes;

    PurchaseShop()
    {
        data::DbSettings settings;
        settings.path = dir.filePath(u"trfp.db"_s);
        db = data::Database::open(settings);
        data::SyntheticSize size;
        size.notes = 0;
        size.lines = 0;
        data::generateSynthetic(*db, size);
        QSqlQuery q = db->exec(u"SELECT \"商品编号\" FROM sp ORDER BY \"编号\" LIMIT 500"_s);
        while (q.next())
            codes << q.value(0).toString();
    }
};

PurchaseShop &shop()
{
    static PurchaseShop s;
    return s;
}

void BM_Post500Lines(benchmark::State &state)
{
    stock::Purchases purchases(*shop().db);
    // A document of 500 lines, copied afresh (untimed) for every posting.
    const stock::PurchaseHeader model = purchases.create(QDate::currentDate(), u"A"_s);
    for (int i = 0; i < 500; ++i) {
        stock::PurchaseLine line{{u"商品编号"_s, shop().codes.at(i % shop().codes.size())},
                                 {u"数量"_s, double(i % 7 + 1)},
                                 {u"进价"_s, 2.5}};
        purchases.storeLine(model.rid, line);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const stock::PurchaseHeader doc = purchases.copy(model.rid, QDate::currentDate(), u"A"_s);
        state.ResumeTiming();
        purchases.post(doc.rid);
    }
}
BENCHMARK(BM_Post500Lines)->Unit(benchmark::kMillisecond)->Iterations(20);

// Everything (an empty box), a month's numbers, a supplier, a date, nothing.
const QStringList &queryTexts()
{
    static const QStringList t{u""_s, u"JH2021"_s, u"华彩"_s, u"-05-1"_s, u"没有这个"_s};
    return t;
}

void BM_SmartQueryPage(benchmark::State &state)
{
    stock::Purchases purchases(*shop().db);
    const QString text = queryTexts().at(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        const QVector<stock::PurchaseHeader> page = purchases.headers(text, nullptr, 200);
        rows = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SmartQueryPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
