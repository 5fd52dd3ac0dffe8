#pragma once

#include "core/UserError.h"
#include "office/ReadLimits.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace velmora::office {

// What the caller of importWorkbook does with the rows. Each row is keyed by the
// sheet's column names; an empty cell is a null QVariant, any other cell the text
// the user sees in it.
struct ImportCallbacks {
    // Called with (0, n) once the sheet is read, then with (i, n) after row i,
    // skipped or not: a progress bar's value and maximum.
    std::function<void(qsizetype done, qsizetype total)> progress;
    // True when the row's record is already stored: the row is skipped. May be empty.
    std::function<bool(const QVariantMap &row)> exists;
    // Stores the row at once (each row is kept even if a later one fails, so do not
    // wrap the import in one transaction). Throws to stop the import.
    std::function<void(const QVariantMap &row)> append;

    // The title this list's own export writes (WorkbookExport, with the title as its sheet
    // name), so that an exported list comes back in: a workbook with no sheet named like
    // the file is read from the sheet of that name, and a sheet in the export's layout
    // (the title alone in C1, the column titles in row 2) is read from its titles row.
    // Empty: only the sheet named like the file, its first row holding the column names.
    QString exportTitle;
    // Gives the sheet's column names the names its rows are keyed by (titles to stored
    // fields, say); told whether the sheet has the export's layout. May be empty.
    std::function<QStringList(const QStringList &columns, bool exportLayout)> columnNames;
};

// The outcome of an import, to be shown with Dialogs::show(parent, result.notice()).
struct ImportResult {
    bool ok = false;
    QString message;
    QString caption;
    core::UserError::Icon icon = core::UserError::Icon::Error;
    qsizetype appended = 0;
    qsizetype skipped = 0;
    // The technical cause of a failure (empty on success), for logs and tests.
    QString detail;

    core::UserError notice() const { return core::UserError(message, caption, icon); }
};

// The shared workbook import: reads the sheet named like the file (its first row
// holding the column names), then for each row first to last asks `exists` and, when
// the record is new, calls `append`. Any failure (unreadable file, missing sheet, a
// callback that throws) ends the import with the error message; rows appended
// before it stay. Success: "导入操作成功！", caption "操作提示", information icon.
// Error: "无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致", caption
// "错误提示", error icon; when a row failed, followed by the worksheet row ("第5行")
// and, for a refusal (UserError), its text; when the file has no sheet named like it,
// followed by the name looked for and the names found. Never throws.
ImportResult importWorkbook(const QString &path, const ImportCallbacks &callbacks,
                            const ReadLimits &limits = {});

// The value of a row's column; throws WorkbookError when the sheet has no such
// column, which an append callback lets through to fail the import. Names match
// exactly, else ignoring case.
QVariant columnValue(const QVariantMap &row, const QString &column);

} // namespace velmora::office
