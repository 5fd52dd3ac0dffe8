// Statement of 10,000 lines, laid out like the shipped statement: a page header with titles,
// one row per line with formatted numbers, page sums and a report total. The last benchmark
// writes the shipped layout itself the way the statement command does (laid out while written).
#include "print/Report.h"
#include "print/TemplateXml.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// Builds the layout as XML text and has it parsed like a template. The twelve column widths add up
// to 277, the width of the header texts, so a changed column should be balanced by another.
ReportTemplate statementTemplate()
{
    // The money flag chooses right alignment and number formatting with two decimals; other
    // columns print their text as it is.
    struct Column {
        const char16_t *field;
        double width;
        bool money;
    };
    const Column columns[] = {{u"日期2", 24, false},    {u"送货单号", 28, false}, {u"客户名称", 40, false},
                              {u"送货车牌", 22, false}, {u"商品编号", 22, false}, {u"规格型号", 30, false},
                              {u"类别", 22, false},     {u"散数", 17, true},      {u"数量", 17, true},
                              {u"售价", 17, true},      {u"散数单价", 17, true},  {u"金额", 21, true}};
    QString xml = u"<report><page paper=\"A4\" orientation=\"landscape\">"
                  "<band kind=\"pageHeader\" height=\"18\"><text w=\"277\" h=\"10\" size=\"16\" "
                  "align=\"center\">送货对账单</text>"
                  "<text y=\"11\" w=\"277\" h=\"6\" align=\"right\">第[PAGE]页 共[TOTALPAGES]页</text></band>"
                  "<band kind=\"masterData\" height=\"6\" dataset=\"dzdbdst\">"_s;
    // Left edge of the next column: 0, 24, 52, 92 and so on, each one the sum of the widths before
    // it, so the frames touch without gaps.
    double x = 0;
    for (const Column &c : columns) {
        const QString field = QString::fromUtf16(c.field);
        // Position and width are filled in first. Format and field name then go in together
        // through the two-string arg, so neither is searched for further place marks.
        xml +=
            u"<text x=\"%1\" w=\"%2\" h=\"6\" size=\"9\" frame=\"all\"%3>[dzdbdst.\"%4\"]</text>"_s.arg(x)
                .arg(c.width)
                .arg(
                    c.money
                        ? u" align=\"right\" format=\"number\" decimals=\"2\" thousands=\"true\" hideZeros=\"true\""_s
                        : QString(),
                    field);
        x += c.width;
    }
    // Both bands use the same SUM expression; the band it stands in makes it the sum of a page or
    // of the whole report. The page sum is switched off for the last page.
    xml += u"</band><band kind=\"pageFooter\" height=\"8\" printOnLastPage=\"false\">"
           "<text x=\"200\" w=\"77\" h=\"6\" align=\"right\" format=\"number\" decimals=\"2\" "
           "thousands=\"true\">本页合计：[SUM(dzdbdst.\"金额\")]</text></band>"
           "<band kind=\"reportSummary\" height=\"8\">"
           "<text x=\"200\" w=\"77\" h=\"6\" align=\"right\" format=\"number\" decimals=\"2\" "
           "thousands=\"true\">总计：[SUM(dzdbdst.\"金额\")]</text></band>"
           "</page></report>"_s;
    QString error;
    return TemplateXml::fromXml(xml.toUtf8(), &error);
}

// Makes the same rows on each call, so runs can be compared. For i = 8 the date is 2024-05-09, the
// note S2024000002, quantity 1 and price 37.5, hence amount 37.5. Three lines in a row share a
// note number, and the keys have to match the field names in the template.
QVector<QVariantMap> statementRows(int n)
{
    QVector<QVariantMap> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Quantity is 0 in every seventh row and price in every fifth, so the amount column holds
        // zeros as well as real values.
        const double qty = i % 7;
        const double price = (i % 5) * 12.5;
        rows << QVariantMap{{u"日期2"_s, u"2024-05-%1"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                            {u"送货单号"_s, u"S2024%1"_s.arg(i / 3, 6, 10, QLatin1Char('0'))},
                            {u"客户名称"_s, u"客户%1"_s.arg(i % 500)},
                            {u"送货车牌"_s, u"粤B%1"_s.arg(10000 + i % 40)},
                            {u"商品编号"_s, u"P%1"_s.arg(i % 2000)},
                            {u"规格型号"_s, u"写真 60×90"_s},
                            {u"类别"_s, u"40cm"_s},
                            {u"散数"_s, 0.0},
                            {u"数量"_s, qty},
                            {u"售价"_s, price},
                            {u"散数单价"_s, 0.0},
                            {u"金额"_s, qty * price}};
    }
    return rows;
}

void BM_PrepareStatement(benchmark::State &state)
{
    Report report;
    report.setTemplate(statementTemplate());
    // The name must be the one used in the template's expressions, here dzdbdst. Template and rows
    // are set up outside the loop, so only the layout is timed.
    report.bindDataset(u"dzdbdst"_s, statementRows(int(state.range(0))));
    for (auto _ : state) {
        report.prepare();
        benchmark::DoNotOptimize(report.pages().size());
    }
    state.counters["pages"] = double(report.pages().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrepareStatement)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StatementToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    Report report;
    report.setTemplate(statementTemplate());
    report.bindDataset(u"dzdbdst"_s, statementRows(int(state.range(0))));
    // Laid out once before timing starts, so the loop measures writing finished pages, unlike
    // BM_ShippedStatementToPdf, where the layout is part of the time.
    report.prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(report.exportPdf(dir.filePath(u"statement.pdf"_s)));
}
BENCHMARK(BM_StatementToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The shipped statement layout (its customer column wraps and its rows stretch), written the way
// the statement command writes it: not prepared first, laid out page by page into the file.
void BM_ShippedStatementToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    Report report;
    // The path is fixed when the program is built, so the source tree must still be there when it
    // runs. A layout that loads but is empty is turned away too, as it would give a meaninglessly
    // short time.
    if (!report.load(QStringLiteral(VELMORA_SOURCE_DIR "/templates/dzd.fr3")) || report.isEmpty()) {
        state.SkipWithError("templates/dzd.fr3 cannot be read");
        return;
    }
    report.bindDataset(u"dzdbdst"_s, statementRows(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(report.exportPdf(dir.filePath(u"statement.pdf"_s)));
}
BENCHMARK(BM_ShippedStatementToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin while it is
    // constructed. The offscreen plugin lets the benchmarks run without a display and replaces a
    // value set outside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Laying out and drawing text needs Qt's font system, which a QCoreApplication does not
    // provide.
    QGuiApplication app(argc, argv);
    // Takes the benchmark flags it knows out of argv, so whatever is left counts as unrecognized
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
