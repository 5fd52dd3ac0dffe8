#pragma once

#include "office/ReadLimits.h"
#include "office/Sheet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace velmora::office {

class ZipArchive;

// Reads the worksheets of an Office Open XML workbook (.xlsx) from a seekable, open
// device: the workbook part, its relationships, the shared strings, the styles (to
// tell dates from numbers) and one worksheet. Cells come out as the texts a user
// sees: strings, numbers in general form, TRUE / FALSE, error codes, and numbers in
// a date or time format as yyyy-MM-dd [HH:mm:ss] or HH:mm:ss.
// Throws WorkbookError for anything damaged, missing or beyond the limits.
class XlsxReader {
  public:
    XlsxReader(QIODevice *device, const ReadLimits &limits);
    ~XlsxReader();

    QStringList sheetNames() const;
    // The worksheet whose name matches, ignoring case.
    Sheet read(const QString &sheetName);

  private:
    struct SheetRef {
        QString name;
        QString part;
    };

    void readWorkbook();

    ReadLimits m_limits;
    std::unique_ptr<ZipArchive> m_zip;
    QList<SheetRef> m_sheets;
    QString m_sharedStringsPart;
    QString m_stylesPart;
    bool m_date1904 = false;
};

} // namespace velmora::office
