#pragma once

#include "office/ReadLimits.h"
#include "office/Sheet.h"

#include <QString>
#include <QStringList>

namespace velmora::office {

// Reads the worksheets of a legacy Excel workbook (.xls, BIFF 2 to 8) with FreeXL.
// The sheet's declared size is checked against ReadLimits before its cells are
// loaded. Cells come out as the texts a user sees: strings, numbers in general form,
// dates as yyyy-MM-dd [HH:mm:ss], times as HH:mm:ss.
// Throws WorkbookError.
class XlsReader {
  public:
    XlsReader(const QString &path, const ReadLimits &limits);
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    QStringList sheetNames() const;
    // The worksheet whose name matches, ignoring case.
    Sheet read(const QString &sheetName);

  private:
    ReadLimits m_limits;
    const void *m_handle = nullptr;
    QStringList m_names;
};

} // namespace velmora::office
