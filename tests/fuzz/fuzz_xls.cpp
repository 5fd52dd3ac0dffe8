// libFuzzer target: any bytes as an .xls file (FreeXL reads from a path, so they go
// through a temporary file) must end in a sheet or a WorkbookError.
#include "office/WorkbookError.h"
#include "office/XlsReader.h"

#include <QByteArray>
#include <QTemporaryFile>

using namespace velmora::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryFile file(QStringLiteral("fuzz_xls_XXXXXX.xls"));
    if (!file.isOpen() && !file.open())
        return 0;
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();
    ReadLimits limits;
    limits.maxCells = 200000;
    try {
        XlsReader reader(file.fileName(), limits);
        for (const QString &name : reader.sheetNames())
            reader.read(name);
    } catch (const WorkbookError &) {
    }
    return 0;
}
