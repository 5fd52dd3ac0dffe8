#pragma once

// The synthetic shop of ten years that the benchmarks measure against (5,000 customers,
// 20,000 catalogue rows, 500,000 notes, 2,000,000 lines, 50,000 purchases). It is
// generated on first use into <build>/bench-cache and reused by later runs; delete the
// folder to generate it again. VELMORA_BENCH_SCALE (for example 0.1) shrinks it for a
// quick run; each scale has its own cached file.

#include "data/Database.h"
#include "data/DemoData.h"

#include <QString>
#include <memory>

namespace velmora::bench {

// The size in use: the default shop times VELMORA_BENCH_SCALE.
data::SyntheticSize syntheticSize();
// The cached database file, generated now when it is missing (several benchmark
// programs may ask at once: one generates, the others wait).
QString syntheticShopPath();
// A new connection to the cached shop.
std::unique_ptr<data::Database> openSyntheticShop();

} // namespace velmora::bench
