// libFuzzer target: any bytes as comma-separated text must end in a sheet or a
// WorkbookError.
#include "office/CsvReader.h"
#include "office/WorkbookError.h"

#include <QByteArray>

using namespace velmora::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReadLimits limits;
    limits.maxCells = 200000;
    try {
        CsvReader::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                        QStringLiteral("fuzz"), limits);
    } catch (const WorkbookError &) {
    }
    return 0;
}
