#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace velmora::core {
class OutputFile;
}

namespace velmora::office {

// Writes the export layout of WorkbookExport (title in C1, column titles without blanks in
// row 2 together with the first record, records from row 3) into a new .xlsx file, one
// record per call, for callers that push their rows. Rows stream to disk, so memory stays
// flat. Not copyable. The workbook is written beside the target (core::OutputFile) and takes
// its name only when finish() succeeded; otherwise the target is left as it was.
class SheetWriter {
  public:
    // The records a sheet holds below its title and column titles.
    static constexpr qint64 MaxRecords = 1048576 - 2;
    static const QString TooManyRowsMessage; // "导出的记录超过了Excel工作表的最大行数。"

    // Creates `path` (replacing it) and writes the title. Throws core::UserError when the
    // file cannot be written or there are more columns than a sheet holds.
    SheetWriter(const QString &path, const QString &title, const QStringList &columnTitles,
                const QString &sheetName = {});
    ~SheetWriter();
    SheetWriter(const SheetWriter &) = delete;
    SheetWriter &operator=(const SheetWriter &) = delete;

    // One record: a number (double or integer value) as a number cell, anything else as
    // its plain text; null or empty is no cell. Throws core::UserError when it cannot be
    // written or the sheet is full (the file is then removed).
    void add(const QVariantList &row);
    // Turns each row given to add() into its cells on the writer's own thread, where the sheet's
    // XML is made, rather than on the caller's, which is reading the next rows meanwhile. Set
    // before the first add(); it must touch nothing the caller changes.
    using CellMaker = std::function<QVariantList(const QVariantList &row)>;
    void setCellMaker(CellMaker make);
    // Closes the file; returns the number of records. Throws core::UserError (the file is
    // then removed).
    qint64 finish();
    // Drops what was written (the target stays as it was).
    void discard();

    // Whether add() writes the value as a number cell: a finite double or integer value.
    static bool isNumberCell(const QVariant &value);

    qint64 records() const { return m_records; }
    const QString &path() const { return m_path; }

  private:
    struct Workbook;
    QString m_path;
    QStringList m_titles;
    std::unique_ptr<Workbook> m_book;
    std::unique_ptr<core::OutputFile> m_output;
    qint64 m_records = 0;
};

} // namespace velmora::office
