#pragma once

#include <QString>
#include <stdexcept>

namespace velmora::office {

// A workbook that cannot be read as asked: missing file or sheet, a damaged or
// oversized container, a column the caller needs but the sheet lacks. The text is
// a technical detail for logs and tests; the user always sees the import's fixed
// error message.
class WorkbookError : public std::runtime_error {
  public:
    explicit WorkbookError(const QString &detail) : std::runtime_error(detail.toStdString()), m_detail(detail)
    {
    }

    const QString &detail() const { return m_detail; }

  private:
    QString m_detail;
};

} // namespace velmora::office
