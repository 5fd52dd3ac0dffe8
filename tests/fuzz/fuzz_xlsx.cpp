// libFuzzer target: any bytes as an .xlsx container must end in a sheet or a
// WorkbookError, within the reading bounds.
#include "office/WorkbookError.h"
#include "office/XlsxReader.h"

#include <QBuffer>
#include <QByteArray>

using namespace velmora::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadLimits limits;
    limits.maxTotalBytes = 16 * 1024 * 1024; // keeps each run short; the checks are the same
    limits.maxEntryBytes = 8 * 1024 * 1024;
    limits.maxCells = 200000;
    try {
        XlsxReader reader(&buffer, limits);
        for (const QString &name : reader.sheetNames())
            reader.read(name);
    } catch (const WorkbookError &) {
    }
    return 0;
}
