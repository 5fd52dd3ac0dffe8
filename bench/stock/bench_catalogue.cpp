// The smart find runs on every key typed into the catalogue's search box, so over the
// catalogue of a ten-year shop (20,000 products, and 100,000 for a shop that keeps every
// price it ever gave) it must answer within 50 ms: the query alone, the window opening on
// its list, and the query shown in the window's grid. The counter "held_mb" is how much
// more memory is resident while the result is held (the list, or the open window) than
// before; "peak_mb" is how far the process's peak resident size grew (getrusage).
#include "data/Database.h"
#include "data/DemoData.h"
#include "stock/Catalogue.h"
#include "stock/TSpForm.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

// A fresh SQLite shop with the customers and a catalogue of `products` rows of the
// synthetic ten-year shop; the notes and purchases play no part in the catalogue.
struct CatalogueShop {
    QTemporaryDir dir;
    std::unique_ptr<data::Database> db;

    explicit CatalogueShop(int products)
    {
        data::DbSettings settings;
        settings.path = dir.filePath(u"trfp.db"_s);
        db = data::Database::open(settings);
        data::SyntheticSize size;
        size.catalogue = products;
        size.notes = 0;
        size.lines = 0;
        size.purchases = 0;
        data::generateSynthetic(*db, size);
    }
};

// Built once per size and kept for the run; never destroyed, as the connections must not
// be closed after the application object is gone.
data::Database &shop(int products)
{
    static auto *shops = new std::map<int, std::unique_ptr<CatalogueShop>>;
    std::unique_ptr<CatalogueShop> &s = (*shops)[products];
    if (!s)
        s = std::make_unique<CatalogueShop>(products);
    return *s->db;
}

// The texts: everything (an empty box), a common specification, one code, nothing.
const QStringList &texts()
{
    static const QStringList t{u""_s, u"相册"_s, u"SP012345"_s, u"没有这个"_s};
    return t;
}

// Peak resident size of the process so far, in MB (Linux reports kilobytes).
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Resident size of the process now, in MB.
double residentMb()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : 0;
}

void BM_SmartFind(benchmark::State &state)
{
    stock::Catalogue catalogue(shop(int(state.range(1))));
    const QString text = texts().at(int(state.range(0)));
    qsizetype rows = 0;
    const double peakBefore = peakRssMb();
    const double before = residentMb();
    double held = 0;
    for (auto _ : state) {
        const QVector<stock::Product> found = catalogue.list(stock::CatalogueQuery::find(text));
        rows = found.size();
        benchmark::DoNotOptimize(found.data());
        held = residentMb() - before;
    }
    state.counters["rows"] = double(rows);
    state.counters["held_mb"] = held;
    state.counters["peak_mb"] = peakRssMb() - peakBefore;
}
BENCHMARK(BM_SmartFind)
    ->ArgsProduct({{0, 1, 2, 3}, {20000, 100000}})
    ->ArgNames({"text", "products"})
    ->Unit(benchmark::kMillisecond);

// Opening the window: the list as it first shows, every product by name.
void BM_OpenWindow(benchmark::State &state)
{
    data::Database &db = shop(int(state.range(0)));
    const double peakBefore = peakRssMb();
    const double before = residentMb();
    double held = 0;
    for (auto _ : state) {
        stock::TSpForm window(db);
        window.resize(1200, 800);
        window.show();
        benchmark::DoNotOptimize(&window);
        held = residentMb() - before;
    }
    state.counters["held_mb"] = held;
    state.counters["peak_mb"] = peakRssMb() - peakBefore;
}
BENCHMARK(BM_OpenWindow)->Arg(20000)->Arg(100000)->ArgName("products")->Unit(benchmark::kMillisecond);

// What the user waits for: the text changes, the window reads and shows the list.
void BM_SmartFindInWindow(benchmark::State &state)
{
    stock::TSpForm window(shop(int(state.range(1))));
    window.resize(1200, 800);
    window.show();
    auto *locedit = window.findChild<QLineEdit *>(u"locedit"_s);
    const QString text = texts().at(int(state.range(0)));
    const double peakBefore = peakRssMb();
    for (auto _ : state) {
        // Untimed, a text that differs, so every timed change is a real one.
        state.PauseTiming();
        locedit->setText(text + u"#"_s);
        state.ResumeTiming();
        locedit->setText(text);
    }
    state.counters["peak_mb"] = peakRssMb() - peakBefore;
}
BENCHMARK(BM_SmartFindInWindow)
    ->ArgsProduct({{0, 1, 2, 3}, {20000, 100000}})
    ->ArgNames({"text", "products"})
    ->Unit(benchmark::kMillisecond);

} // namespace
