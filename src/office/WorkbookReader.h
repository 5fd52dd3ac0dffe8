#pragma once

#include "office/ReadLimits.h"
#include "office/Sheet.h"

#include <QString>
#include <QStringList>

namespace velmora::office {

// Reads one worksheet of a workbook file as a table. The kind of file is told by its
// content (an .xls compound file, an .xlsx zip container), a file ending in .csv is
// read as text. Nothing beyond ReadLimits is unpacked or held.
// Throws WorkbookError when the file, its sheet or its content cannot be read.
class WorkbookReader {
  public:
    explicit WorkbookReader(const ReadLimits &limits = {});

    // The sheet the import reads: the file's name without folder and extension
    // ("D:/资料/购货单位.xls" gives 购货单位).
    static QString sheetNameFor(const QString &path);

    // The sheet named like the file.
    Sheet readSheetNamedLikeFile(const QString &path) const;
    // The sheet of that name (a .csv file has one sheet, named like the file).
    Sheet read(const QString &path, const QString &sheetName) const;
    // The names of the workbook's worksheets, in workbook order.
    QStringList sheetNames(const QString &path) const;

  private:
    enum class Kind { Xls, Xlsx, Csv };
    Kind kindOf(const QString &path) const;

    ReadLimits m_limits;
};

} // namespace velmora::office
