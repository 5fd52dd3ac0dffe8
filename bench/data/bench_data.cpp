// The data layer on the ten-year synthetic shop: opening it, and the document numbers
// that are taken at start-up, after every saved note and for every new purchase.
#include "data/SyntheticShop.h"

#include "data/Numbering.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

data::Database &shop()
{
    static std::unique_ptr<data::Database> db = bench::openSyntheticShop();
    return *db;
}

// The day the shop's last notes were delivered, so re-alignment has today's notes to read.
QDate lastDay()
{
    static const QDate day = shop().scalar(data::SqlText(u"SELECT max(\"日期2\") FROM shd"_s)).toDate();
    return day;
}

void BM_OpenShop(benchmark::State &state)
{
    const QString path = bench::syntheticShopPath();
    for (auto _ : state) {
        auto db = bench::openSyntheticShop();
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(BM_OpenShop)->Unit(benchmark::kMillisecond);

void BM_OfferNoteNumber(benchmark::State &state)
{
    data::Numbering numbering(shop());
    for (auto _ : state)
        benchmark::DoNotOptimize(numbering.offerNoteNumber(lastDay()));
}
BENCHMARK(BM_OfferNoteNumber)->Unit(benchmark::kMicrosecond);

void BM_AdvanceNoteCounter(benchmark::State &state)
{
    data::Numbering numbering(shop());
    for (auto _ : state)
        benchmark::DoNotOptimize(numbering.advanceNoteCounter(lastDay()));
}
BENCHMARK(BM_AdvanceNoteCounter)->Unit(benchmark::kMicrosecond);

void BM_StartPurchaseNumber(benchmark::State &state)
{
    data::Numbering numbering(shop());
    for (auto _ : state)
        benchmark::DoNotOptimize(numbering.startPurchaseNumber(lastDay()));
}
BENCHMARK(BM_StartPurchaseNumber)->Unit(benchmark::kMicrosecond);

// The generator itself, on a shop of one hundredth of the full size.
void BM_GenerateHundredthShop(benchmark::State &state)
{
    data::SyntheticSize size;
    size.customers /= 100;
    size.catalogue /= 100;
    size.notes /= 100;
    size.lines /= 100;
    size.purchases /= 100;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        data::DbSettings settings;
        settings.path = dir.filePath(u"trfp.db"_s);
        auto db = data::Database::open(settings);
        state.ResumeTiming();
        data::generateSynthetic(*db, size);
    }
    state.SetItemsProcessed(state.iterations() * (size.notes + size.lines));
}
BENCHMARK(BM_GenerateHundredthShop)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
