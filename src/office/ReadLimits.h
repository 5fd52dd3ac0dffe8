#pragma once

#include <QtGlobal>

namespace velmora::office {

// Bounds on what a workbook may make us unpack and hold. A file beyond any of them is
// refused as damaged instead of exhausting memory. The defaults are far above any
// catalogue or buyer list a shop keeps and well below what hurts a desktop PC.
struct ReadLimits {
    qint64 maxFileBytes = 100LL * 1024 * 1024;  // the workbook file itself
    qint64 maxEntryBytes = 128LL * 1024 * 1024; // one unpacked part of an .xlsx
    qint64 maxTotalBytes = 256LL * 1024 * 1024; // all unpacked parts together
    int maxEntries = 10000;                     // parts in an .xlsx container
    // An unpacked part larger than ratioFloorBytes may be at most maxRatio times its
    // packed size: ordinary sheets pack 5 to 30 times, zip bombs thousands of times.
    int maxRatio = 100;
    qint64 ratioFloorBytes = 1024 * 1024;
    int maxRows = 1048576; // Excel's own sheet size
    int maxColumns = 16384;
    // Cells held after reading: used rows times the used column span.
    qint64 maxCells = 4000000;
};

} // namespace velmora::office
