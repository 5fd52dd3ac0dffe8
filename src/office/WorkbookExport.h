#pragma once

#include "core/UserError.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace velmora::office {

// Supplies the records to export, one per call: fills `row` with the plain texts of
// the next record, one per exported column in column order (see plainText), and
// returns true; returns false when there are no more records.
using RowSource = std::function<bool(QStringList &row)>;
// The same with typed cells: a number (a double or integer value) is written as a
// number cell, anything else as the text plainText gives; null or empty is no cell.
using CellSource = std::function<bool(QVariantList &row)>;

struct ExportOptions {
    // The folder for the new file; empty means WorkbookExport::defaultFolder().
    QString folder;
    // Opens the written file; empty means the desktop's default program for .xlsx.
    // Returns whether that worked.
    std::function<bool(const QString &path)> open;
    // The name of the sheet; empty leaves the spreadsheet's default ("Sheet1"). Characters
    // a sheet name cannot hold are dropped and it is cut to 31 characters.
    QString sheetName;
};

struct ExportResult {
    QString filePath;
    bool opened = false;
    qint64 records = 0;

    // What to tell the user: where the file is, and whether it could be opened.
    core::UserError notice() const;
};

// Writes a list into a new Excel workbook (.xlsx) with this layout on its first
// sheet: the title in C1, the column titles without blanks in row 2, one row per
// record from row 3, every cell as text (or, from a CellSource, numbers as numbers);
// no widths, fonts or number formats. The
// title row stands alone when there are no records. Rows stream to disk, so memory
// stays flat however many records there are.
class WorkbookExport {
  public:
    // The whole export: writes a new file with a unique name in the chosen folder,
    // then opens it. Throws core::UserError when the file cannot be written (nothing
    // is left behind) or the list exceeds a sheet's 1,048,576 rows or 16,384 columns.
    static ExportResult exportRows(const QString &title, const QStringList &columnTitles,
                                   const RowSource &rows, const ExportOptions &options = {});
    static ExportResult exportCells(const QString &title, const QStringList &columnTitles,
                                    const CellSource &rows, const ExportOptions &options = {});

    // Writes the layout into `path`, replacing it; returns the number of records.
    // Throws core::UserError like exportRows.
    static qint64 writeFile(const QString &path, const QString &title, const QStringList &columnTitles,
                            const RowSource &rows);
    static qint64 writeCells(const QString &path, const QString &title, const QStringList &columnTitles,
                             const CellSource &rows, const QString &sheetName = {});

    // A new, empty file with a unique name made from the title (title_yyyyMMdd_HHmmss.xlsx)
    // in `folder` (empty: defaultFolder(), falling back to the temporary folder). Throws
    // core::UserError when no file can be created there.
    static QString newFilePath(const QString &folder, const QString &title);
    // Gives back a name newFilePath() reserved when nothing was written under it (a failed or
    // cancelled export): the empty file goes, a written one stays.
    static void releaseFilePath(const QString &path);
    // Opens a written file as exportCells does (options.open, else the desktop's program).
    static bool openFile(const QString &path, const ExportOptions &options = {});

    // The user's documents folder, or the temporary folder when there is none.
    static QString defaultFolder();
    // A column title as written in row 2: every blank removed.
    static QString columnTitle(const QString &title);
};

} // namespace velmora::office
