#pragma once

#include "office/ReadLimits.h"
#include "office/Sheet.h"

#include <QByteArray>
#include <QString>

namespace velmora::office {

// Reads comma-separated text as a one-sheet workbook, the way a spreadsheet program
// opens it: UTF-8 (with or without byte order mark) or UTF-16 with its mark, else
// GB18030, the encoding Chinese Windows saves in; fields in double quotes may hold
// commas, line breaks and doubled quotes. Every cell is text, kept as written.
// Throws WorkbookError for an unterminated quote or text beyond the limits.
class CsvReader {
  public:
    static Sheet read(const QByteArray &data, const QString &sheetName, const ReadLimits &limits);
    // The text of the file in the encoding above.
    static QString decode(const QByteArray &data);
};

} // namespace velmora::office
