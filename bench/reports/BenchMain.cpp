// The one main of bench_reports: a QApplication on the offscreen platform, as the program
// runs the report windows; after the benchmarks, the table of every figure by the shop's age.
#include <QApplication>
#include <benchmark/benchmark.h>

namespace velmora::bench {
void printReportSummary();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    velmora::bench::printReportSummary();
    return 0;
}
