#pragma once

// The synthetic shops the benchmarks measure against: the shop of ten years by default (5,000
// customers, 20,000 catalogue rows, 500,000 notes, 2,000,000 lines, 50,000 purchases), or of
// any age (data::SyntheticSize::forYears). Each is generated on first use into
// <build>/bench-cache and reused by later runs; delete the folder to generate them again.
// VELMORA_BENCH_SCALE (for example 0.1) shrinks the default shop for a quick run; each size has
// its own cached file.
//
// A shop is left with the statistics a program that has been used leaves (its connections
// close with PRAGMA optimize, which samples every table it read): the generator runs no
// ANALYZE of its own.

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
QString syntheticShopPath(const data::SyntheticSize &size);
// A new connection to the cached shop.
std::unique_ptr<data::Database> openSyntheticShop();
std::unique_ptr<data::Database> openSyntheticShop(const data::SyntheticSize &size);

// The same shop on the PostgreSQL server that VELMORA_BENCH_PG names (a libpq key-value text,
// as VELMORA_TEST_PG), in a schema of its own that is generated when missing; nothing when the
// variable is unset.
std::unique_ptr<data::Database> openPostgresShop(const data::SyntheticSize &size);

} // namespace velmora::bench
