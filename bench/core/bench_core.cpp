// Capitals are recomputed on every change of a delivery list: target under 1 µs each.
#include "core/Capitals.h"
#include "core/DateText.h"
#include "core/Money.h"

#include <benchmark/benchmark.h>

using namespace velmora::core;

namespace {

// Typical totals of a note: small, with fen, with inner zeros, and a large one.
constexpr double kAmounts[] = {0.05, 20.07, 1001, 10500, 3568.4, 123456789.12};

void BM_AmountToCapitals(benchmark::State &state)
{
    const double amount = kAmounts[state.range(0)];
    for (auto _ : state) {
        QString text = amountToCapitals(amount);
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(std::to_string(amount));
}
BENCHMARK(BM_AmountToCapitals)->DenseRange(0, std::size(kAmounts) - 1);

void BM_Round2(benchmark::State &state)
{
    // Typical line amounts: price × quantity with binary noise, and an exact half.
    const double values[] = {12.5 * 3, 1.15 * 3, 0.1 + 0.2, 2.675, 1234.5678};
    double sum = 0;
    for (auto _ : state) {
        for (const double v : values)
            sum += round2(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::size(values));
}
BENCHMARK(BM_Round2);

void BM_ShortestDecimal(benchmark::State &state)
{
    for (auto _ : state) {
        QString text = shortestDecimal(1234.5678);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ShortestDecimal);

void BM_ParseNumber(benchmark::State &state)
{
    const QString typed = QStringLiteral(" 1,234.5 ");
    for (auto _ : state) {
        auto value = parseNumber(typed);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParseNumber);

void BM_DeliveryDateText(benchmark::State &state)
{
    const QDate day(2024, 5, 3);
    for (auto _ : state) {
        QString text = deliveryDateText(day);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DeliveryDateText);

} // namespace

BENCHMARK_MAIN();
