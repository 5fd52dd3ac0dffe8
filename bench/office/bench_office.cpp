// Workbook speed and memory: exporting 100,000 rows of 16 columns (goal: under 3 s,
// memory flat) and importing 10,000 rows (goal: under 2 s).
#include "office/WorkbookExport.h"
#include "office/WorkbookImport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace velmora::office;
using namespace Qt::Literals::StringLiterals;

namespace {

// The highest resident memory of the whole process so far, in megabytes. It never falls, so a
// difference of two readings shows only growth beyond the earlier peak, not what is in use now.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Rows like a statistics list: names, dates, quantities and amounts as plain texts.
RowSource syntheticRows(qint64 count)
{
    // The position is shared, so copies of the returned function go on from the same row instead
    // of starting over. A source is used up after count rows; each export therefore needs a new
    // one.
    auto next = std::make_shared<qint64>(0);
    return [count, next](QStringList &row) {
        if (*next >= count)
            return false;
        const qint64 i = (*next)++;
        row.reserve(16);
        // The 16 texts are appended and nothing is cleared here, so the list must arrive empty.
        // Row i = 7 gives 客户7, SHD00000007, size 67×97, quantity 8, price 14.25 and amount 8.75.
        // Customers repeat after 5,000 rows while the note number stays unique, which mixes
        // repeated and distinct texts.
        row << u"客户%1"_s.arg(i % 5000) << u"SHD%1"_s.arg(i, 8, 10, QChar(u'0')) << u"2024-05-03"_s
            << u"写真喷绘"_s << u"%1×%2"_s.arg(60 + i % 40).arg(90 + i % 30) << QString::number(i % 17 + 1)
            << QString::number(12.5 + double(i % 100) / 4) << QString::number(double(i % 1000) * 1.25)
            << u"张"_s << u"已打印"_s << u"备注 %1"_s.arg(i) << u"操作员A"_s << QString::number(i % 3)
            << QString::number(double(i) / 7, 'g', 15) << u"上海市徐汇区漕溪北路%1号"_s.arg(i % 300)
            << u"50%"_s;
        return true;
    };
}

void BM_Export100kRows(benchmark::State &state)
{
    QTemporaryDir dir;
    QStringList titles;
    // As many titles as syntheticRows puts texts into a row; the two have to be changed together.
    for (int c = 0; c < 16; ++c)
        titles << u"栏目 %1"_s.arg(c + 1);
    // Read before the first export, so rss_growth_MB covers the loop only. It stays at 0 if
    // something earlier in the process already needed more memory.
    const double before = peakRssMb();
    for (auto _ : state) {
        // Rows are made while the file is written, so the time includes building their texts. Each
        // round writes to the same path.
        const qint64 n = WorkbookExport::writeFile(dir.filePath(u"export.xlsx"_s), u"送货单统计"_s, titles,
                                                   syntheticRows(state.range(0)));
        benchmark::DoNotOptimize(n);
    }
    state.counters["peak_rss_MB"] = peakRssMb();
    state.counters["rss_growth_MB"] = peakRssMb() - before;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Export100kRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A buyer list as a spreadsheet program saves it: shared strings, sheet named like the file.
QString writeBuyerWorkbook(const QTemporaryDir &dir, int rows)
{
    const QString path = dir.filePath(u"购货单位.xlsx"_s);
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "购货单位");
    const char *titles[] = {"单位名称", "纳税人识别号", "地址电话", "开户行及帐号",
                            "数量",     "单价",         "备注",     "地区"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    // Row 0 holds the titles, so data rows run from 1 to rows. The number r is part of the name in
    // column 0, which makes every name different; the import check below relies on that.
    for (int r = 1; r <= rows; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, u"购货单位%1有限公司"_s.arg(r).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1,
                               u"91310000%1X"_s.arg(r, 9, 10, QChar(u'0')).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2,
                               u"上海市徐汇区漕溪北路%1号 021-12345678"_s.arg(r).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, "工商银行徐汇支行 1001234567890", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, r % 17, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 5, 12.5 + r % 9, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 6, "", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 7, "华东", nullptr);
    }
    // libxlsxwriter assembles the file on closing and frees the workbook, so neither wb nor ws may
    // be used afterwards.
    workbook_close(wb);
    return path;
}

void BM_Import10kRows(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeBuyerWorkbook(dir, int(state.range(0)));
    for (auto _ : state) {
        // A set in memory takes the place of the register, which keeps database work out of the
        // measurement. It starts empty in each round, otherwise the second round would find every
        // name already stored.
        QSet<QString> stored;
        ImportCallbacks callbacks;
        callbacks.exists = [&stored](const QVariantMap &row) {
            return stored.contains(columnValue(row, u"单位名称"_s).toString());
        };
        callbacks.append = [&stored](const QVariantMap &row) {
            stored.insert(columnValue(row, u"单位名称"_s).toString());
        };
        const ImportResult result = importWorkbook(path, callbacks);
        // All names are new, so every row has to be appended; even one skipped row counts as a
        // failure.
        if (!result.ok || result.appended != state.range(0))
            state.SkipWithError("import failed");
    }
    // Includes what the export benchmark reached if it ran earlier in the same process.
    state.counters["peak_rss_MB"] = peakRssMb();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Import10kRows)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
