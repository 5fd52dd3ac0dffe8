/*
 * Decides from a file's first bytes, or failing that its suffix, which of three format readers
 * handles it, and passes the request on. Both read and sheetNames begin with kindOf, which refuses
 * unsuitable files before a format reader opens them. Each call tests and opens the file anew, so
 * only the limits are kept between calls. A CSV file is presented as a workbook with a single
 * sheet.
 */
#include "office/WorkbookReader.h"

#include "core/HeldFiles.h"
#include "core/InputFile.h"
#include "office/CsvReader.h"
#include "office/WorkbookError.h"
#include "office/XlsReader.h"
#include "office/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

WorkbookReader::WorkbookReader(const ReadLimits &limits) : m_limits(limits) {}

QString WorkbookReader::sheetNameFor(const QString &path)
{
    // Cuts only the last suffix: a.b.xls gives a.b.
    return QFileInfo(path).completeBaseName();
}

WorkbookReader::Kind WorkbookReader::kindOf(const QString &path) const
{
    // Opening and closing the program's own database here would drop its locks; a FIFO or a
    // device would hang the import or never end.
    if (core::HeldFiles::isHeld(path))
        throw WorkbookError(u"%1 is the database in use"_s.arg(path));
    if (const QString problem = core::InputFile::problem(path, m_limits.maxFileBytes, u"Excel文件"_s);
        !problem.isEmpty())
        throw WorkbookError(problem);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(u"cannot open %1: %2"_s.arg(path, file.errorString()));
    if (file.size() > m_limits.maxFileBytes)
        throw WorkbookError(u"%1 is larger than %2 bytes"_s.arg(path).arg(m_limits.maxFileBytes));
    // Content is tested before the suffix, so a zip container named x.csv is still read as .xlsx.
    // A file shorter than 8 bytes just gives a shorter head.
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Kind::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Kind::Xls;
    if (QFileInfo(path).suffix().compare(u"csv"_s, Qt::CaseInsensitive) == 0)
        return Kind::Csv;
    throw WorkbookError(u"%1 is not a workbook"_s.arg(path));
}

Sheet WorkbookReader::readSheetNamedLikeFile(const QString &path) const
{
    return read(path, sheetNameFor(path));
}

Sheet WorkbookReader::read(const QString &path, const QString &sheetName) const
{
    switch (kindOf(path)) {
    case Kind::Xls:
        return XlsReader(path, m_limits).read(sheetName);
    case Kind::Xlsx: {
        // The archive inside XlsxReader reads from this device, so the file has to stay open until
        // the reader is done.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkbookError(u"cannot open %1"_s.arg(path));
        return XlsxReader(&file, m_limits).read(sheetName);
    }
    case Kind::Csv: {
        // CSV text holds no sheet name, so any name but the file's own is refused, as the other
        // formats refuse a sheet they lack.
        if (sheetName.compare(sheetNameFor(path), Qt::CaseInsensitive) != 0)
            throw WorkbookError(u"no sheet named %1"_s.arg(sheetName));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkbookError(u"cannot open %1"_s.arg(path));
        return CsvReader::read(file.readAll(), sheetNameFor(path), m_limits);
    }
    }
    throw WorkbookError(u"%1 is not a workbook"_s.arg(path));
}

QStringList WorkbookReader::sheetNames(const QString &path) const
{
    switch (kindOf(path)) {
    case Kind::Xls:
        return XlsReader(path, m_limits).sheetNames();
    case Kind::Xlsx: {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkbookError(u"cannot open %1"_s.arg(path));
        return XlsxReader(&file, m_limits).sheetNames();
    }
    case Kind::Csv:
        return {sheetNameFor(path)};
    }
    return {};
}

} // namespace velmora::office
