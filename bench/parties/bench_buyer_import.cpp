// Importing buyer units from a sheet of 10,000 new names into an empty register, and the
// same sheet again (every name then found and skipped). Goal: under 2 s each.
#include "data/Database.h"
#include "parties/BuyerUnits.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

// Returns an empty path if the file cannot be created. The file is closed when the function
// returns, so the sheet is complete before it is imported.
QString writeSheet(const QTemporaryDir &dir, int rows)
{
    const QString path = dir.filePath(u"购货单位.csv"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(u"单位名称,纳税人识别号,地址电话,开户行及帐号\n"_s.toUtf8());
    // The first arg fills every %1 with the plain number, the second every %2 with six digits: i =
    // 42 gives a name ending in 42 and a tax number ending in 000042. Names are therefore unique
    // within the sheet.
    for (int i = 0; i < rows; ++i)
        f.write(
            u"某某图文广告有限公司%1,91440300MA5F%2,深圳市南山区科技园%1号 0755-8600%1,招商银行深圳分行 7559%2\n"_s
                .arg(i)
                .arg(i, 6, 10, QChar(u'0'))
                .toUtf8());
    return path;
}

void BM_BuyerImport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const bool again = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = writeSheet(dir, rows);
    for (auto _ : state) {
        // Creating the empty database is not timed. The folder is declared before the connection,
        // so at the end of the round the connection closes first and the folder is removed after
        // it.
        state.PauseTiming();
        QTemporaryDir shop;
        data::DbSettings settings;
        settings.path = shop.filePath(u"trfp.db"_s);
        std::unique_ptr<data::Database> db = data::Database::open(settings);
        parties::BuyerUnits units(*db);
        // This untimed import fills the register, so the timed one below meets only known names.
        if (again)
            units.importFile(path);
        state.ResumeTiming();
        const office::ImportResult result = units.importFile(path);
        if (!result.ok)
            state.SkipWithError(qPrintable(u"import failed: "_s + result.detail));
    }
}
// The pairs are the number of rows and whether the sheet was imported before.
BENCHMARK(BM_BuyerImport)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL drivers need an application object, so it is created before any benchmark opens a
    // database.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
