// The smart find runs on every key typed into the catalogue's search box, so over the
// 20,000 products of a ten-year shop it must answer well within 200 ms: the query
// alone, and the query shown in the window's grid.
#include "data/Database.h"
#include "data/DemoData.h"
#include "stock/Catalogue.h"
#include "stock/TSpForm.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

// A fresh SQLite shop with the customers and the catalogue of the synthetic ten-year
// shop; the notes and purchases play no part in the catalogue.
struct CatalogueShop {
    QTemporaryDir dir;
    std::unique_ptr<data::Database> db;

    CatalogueShop()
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

CatalogueShop &shop()
{
    static CatalogueShop s;
    return s;
}

// The texts: everything (an empty box), a common specification, one code, nothing.
const QStringList &texts()
{
    static const QStringList t{u""_s, u"相册"_s, u"SP012345"_s, u"没有这个"_s};
    return t;
}

void BM_SmartFind(benchmark::State &state)
{
    stock::Catalogue catalogue(*shop().db);
    const QString text = texts().at(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        const QVector<stock::Product> found = catalogue.list(stock::CatalogueQuery::find(text));
        rows = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SmartFind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// What the user waits for: the text changes, the window reads and shows the list.
void BM_SmartFindInWindow(benchmark::State &state)
{
    stock::TSpForm window(*shop().db);
    window.resize(1200, 800);
    window.show();
    auto *locedit = window.findChild<QLineEdit *>(u"locedit"_s);
    const QString text = texts().at(int(state.range(0)));
    for (auto _ : state) {
        // Untimed, a text that differs, so every timed change is a real one.
        state.PauseTiming();
        locedit->setText(text + u"#"_s);
        state.ResumeTiming();
        locedit->setText(text);
    }
}
BENCHMARK(BM_SmartFindInWindow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
