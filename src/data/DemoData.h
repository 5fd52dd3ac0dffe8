#pragma once

#include <QtGlobal>

namespace velmora::data {

class Database;

// The size of a synthetic shop for benchmarks. The default is ten years of a busy shop.
struct SyntheticSize {
    int customers = 5000;    // tree nodes; one in ten top-level
    int catalogue = 20000;   // priced rows of sp
    int notes = 500000;      // shd
    int lines = 2000000;     // shdsp, at least one per note
    int purchases = 50000;   // purM, with one to five purD lines each
    int years = 10;          // notes and purchases spread up to today
    quint32 seed = 20240501; // same seed, same shop

    // The shop of `years` years: the ten-year shop scaled by years / 10 (customers and
    // catalogue too, never below a handful of each), its notes and purchases spread over
    // ceil(years) years up to today. `years` must be above 0.
    static SyntheticSize forYears(double years);
};

// Fills a freshly created database with a small believable image-production shop:
// company data, a customer tree with sub-customers and working lists, a priced
// catalogue, saved notes in every state, purchases (one posted) and an invoice.
// The note counter is set after the demo notes. Runs in one transaction.
void populateDemo(Database &db);

// Fills a freshly created database with a synthetic shop of the given size, fast
// (multi-row inserts prepared once, in large transactions, indexes built at the end).
void generateSynthetic(Database &db, const SyntheticSize &size);

} // namespace velmora::data
