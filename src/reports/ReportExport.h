#pragma once

#include "office/WorkbookExport.h"
#include "reports/ReportTypes.h"

#include <optional>

namespace velmora::reports {

// Streams a whole result into a new workbook with the export layout: the title in C1, the
// columns' shown titles (blanks removed) in row 2, one row per record from row 3, number
// columns as number cells and everything else as its plain text (dates yyyy-MM-dd).
// `forEach` hands the rows over (a service's forEachRow bound to its filters).
// `progress`, when given, is called every few hundred rows with the count so far; returning
// false cancels: the file is removed and the result has cancelled set and no path.
// Throws core::UserError when the file cannot be written.
struct ReportExportResult {
    office::ExportResult export_;
    bool cancelled = false;
};

ReportExportResult exportReport(const QString &title, const QVector<ReportColumn> &columns,
                                const std::function<qint64(const RowSink &)> &forEach,
                                const office::ExportOptions &options = {},
                                const std::function<bool(qint64 rows)> &progress = {});

// The rows of a result as an export reads them: the values of the given fields, in order (a
// service's forEachValues bound to its filters).
using ValuesSource = std::function<qint64(const QStringList &fields, const ValuesSink &sink)>;

// The workbook alone, written to `path` (a name WorkbookExport::newFilePath reserved), on any
// thread: `progress` as above. The number of records, or nothing when cancelled (nothing is left
// under `path`). Throws core::UserError.
std::optional<qint64> writeWorkbook(const QString &path, const QString &title,
                                    const QVector<ReportColumn> &columns, const ValuesSource &values,
                                    const QString &sheetName,
                                    const std::function<bool(qint64 rows)> &progress);

// Refuses, with the sheet's message, a result of more rows than a workbook sheet holds, before
// anything is written: `countUpTo(limit)` gives the rows, or any number above `limit`.
void checkSheetRows(const std::function<qint64(qint64 limit)> &countUpTo);

// The same layout written to `path` (.xlsx, or .csv: the same rows as comma-separated
// UTF-8 text). Returns the number of records.
qint64 writeReport(const QString &path, const QString &title, const QVector<ReportColumn> &columns,
                   const std::function<qint64(const RowSink &)> &forEach);
qint64 writeReport(const QString &path, const QString &title, const QVector<ReportColumn> &columns,
                   const ValuesSource &values);

} // namespace velmora::reports
