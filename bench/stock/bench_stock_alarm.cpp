// Both stock alarm lists over the 20,000 products of a ten-year shop (goal: under 200 ms
// each): the query alone, and the list shown in the window's grid.
#include "data/Database.h"
#include "data/DemoData.h"
#include "stock/StockAlarm.h"
#include "stock/TkcbjForm.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

struct AlarmShop {
    QTemporaryDir dir;
    std::unique_ptr<data::Database> db;

    AlarmShop()
    {
        data::DbSettings settings;
        settings.path = dir.filePath(u"trfp.db"_s);
        db = data::Database::open(settings);
        data::SyntheticSize size;
        size.notes = 0;
        size.lines = 0;
        size.purchases = 0;
        data::generateSynthetic(*db, size);
    }
};

AlarmShop &shop()
{
    static AlarmShop s;
    return s;
}

stock::StockAlarm::Kind kindOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? stock::StockAlarm::Kind::BelowLower : stock::StockAlarm::Kind::AboveUpper;
}

void BM_AlarmList(benchmark::State &state)
{
    stock::StockAlarm alarm(*shop().db);
    const stock::StockAlarm::Kind kind = kindOf(state);
    qsizetype rows = 0;
    for (auto _ : state) {
        const QVector<stock::Product> found = alarm.list(kind);
        rows = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AlarmList)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// What the user waits for: the button pressed, the list read and shown.
void BM_AlarmListInWindow(benchmark::State &state)
{
    stock::TkcbjForm window(*shop().db);
    window.show();
    auto *button = window.findChild<QPushButton *>(state.range(0) == 0 ? u"dxbtn"_s : u"gsbtn"_s);
    for (auto _ : state)
        button->click();
}
BENCHMARK(BM_AlarmListInWindow)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
