/*
 * Turns one workbook file into a series of calls on the caller's functions and reports the outcome
 * as a value instead of an exception. importWorkbook logs the start and the end around importRows,
 * which picks a sheet through readSheet, drops the export's title row and renames the columns if
 * needed, then hands over the rows one at a time. Errors thrown on that path, by a reader or by a
 * callback, are caught in importRows and shaped by failure. columnValue is the lookup for append
 * callbacks, and its exception comes back through the same catch blocks.
 */
#include "office/WorkbookImport.h"

#include "core/Texts.h"
#include "office/WorkbookError.h"
#include "office/WorkbookReader.h"

#include <QDir>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// Takes the result by value so that the counts reached before the error survive in what is
// returned. Row 0 means no row was being stored and drops the row line; row 5 with a reason adds
// 第5行, a colon and the reason.
ImportResult failure(ImportResult result, const QString &detail, int row = 0, const QString &reason = {})
{
    result.ok = false;
    result.message = u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致"_s;
    if (row > 0)
        result.message += u"\r\r第%1行"_s.arg(row) + (reason.isEmpty() ? QString() : u": "_s + reason);
    else if (!reason.isEmpty())
        result.message += u"\r\r"_s + reason;
    result.caption = core::texts::error();
    result.icon = core::UserError::Icon::Error;
    result.detail = row > 0 ? u"row %1: %2"_s.arg(row).arg(detail) : detail;
    return result;
}

Sheet readSheet(const QString &path, const QString &exportTitle, const ReadLimits &limits)
{
    const WorkbookReader reader(limits);
    const QStringList names = reader.sheetNames(path);
    const QString own = WorkbookReader::sheetNameFor(path);
    // Ignores case because the readers match sheet names that way too.
    const bool hasOwn = std::any_of(names.cbegin(), names.cend(), [&](const QString &n) {
        return n.compare(own, Qt::CaseInsensitive) == 0;
    });
    // The sheet named like the file wins even when one with the export's title is also there.
    if (!hasOwn && !exportTitle.isEmpty() && names.contains(exportTitle))
        return reader.read(path, exportTitle);
    if (!hasOwn) {
        // The one mistake a shop makes most: the file renamed, its sheet not. Say which
        // sheet was looked for and which there are.
        QStringList shown;
        for (const QString &n : names)
            shown << u"“"_s + n + u"”"_s;
        // Thrown as a UserError because importRows passes the text of that type on into the
        // message; a WorkbookError's text would reach only the detail.
        throw core::UserError(u"文件中应有与文件同名的工作表“%1”，但只有：%2"_s.arg(
                                  own, shown.isEmpty() ? u"（没有工作表）"_s : shown.join(u"、"_s)),
                              core::texts::error(), core::UserError::Icon::Error);
    }
    return reader.readSheetNamedLikeFile(path);
}

ImportResult importRows(const QString &path, const ImportCallbacks &callbacks, const ReadLimits &limits);

} // namespace

ImportResult importWorkbook(const QString &path, const ImportCallbacks &callbacks, const ReadLimits &limits)
{
    const QString where = QDir::toNativeSeparators(path);
    qInfo("%s", qUtf8Printable(u"开始导入 %1"_s.arg(where)));
    ImportResult result = importRows(path, callbacks, limits);
    if (result.ok)
        qInfo("%s", qUtf8Printable(u"导入完成：%1，新增 %2 行，已有而跳过 %3 行"_s.arg(where)
                                       .arg(result.appended)
                                       .arg(result.skipped)));
    else
        qWarning("%s",
                 qUtf8Printable(u"导入没有完成：%1：%2（%3）"_s.arg(where, result.message, result.detail)));
    return result;
}

namespace {

ImportResult importRows(const QString &path, const ImportCallbacks &callbacks, const ReadLimits &limits)
{
    ImportResult result;
    int row = 0; // the worksheet row being stored, for the message
    try {
        Sheet sheet = readSheet(path, callbacks.exportTitle, limits);
        const bool exportLayout = sheet.isExportLayout(callbacks.exportTitle);
        if (exportLayout)
            sheet = sheet.belowTitle();
        if (callbacks.columnNames) {
            const QStringList names = callbacks.columnNames(sheet.columns, exportLayout);
            // A list of another length is ignored and the sheet keeps its own names, as each
            // column needs exactly one.
            if (names.size() == sheet.columns.size())
                sheet.columns = names;
        }
        const qsizetype total = sheet.rows.size();
        if (callbacks.progress)
            callbacks.progress(0, total);
        for (qsizetype i = 0; i < total; ++i) {
            // Set before the callbacks run, so that the catch blocks can name the row that failed.
            row = sheet.rowNumber(i);
            const QVariantMap values = sheet.rowMap(i);
            if (callbacks.exists && callbacks.exists(values)) {
                ++result.skipped;
            } else {
                if (callbacks.append)
                    callbacks.append(values);
                // Reached only once append has returned, so a row whose append throws is not
                // counted.
                ++result.appended;
            }
            // The row is done; an exception from progress must not be blamed on it.
            row = 0;
            if (callbacks.progress)
                callbacks.progress(i + 1, total);
        }
    } catch (const WorkbookError &e) {
        return failure(result, e.detail(), row);
    } catch (const core::UserError &e) {
        return failure(result, e.message(), row, e.message());
    } catch (const std::exception &e) {
        return failure(result, QString::fromLocal8Bit(e.what()), row);
    } catch (...) {
        return failure(result, u"unknown error"_s, row);
    }
    result.ok = true;
    result.message = u"导入操作成功！"_s;
    result.caption = u"操作提示"_s;
    result.icon = core::UserError::Icon::Information;
    return result;
}

} // namespace

QVariant columnValue(const QVariantMap &row, const QString &column)
{
    // The exact name goes first so that it wins over a key differing only in case; otherwise the
    // first match in key order is taken.
    const auto exact = row.constFind(column);
    if (exact != row.cend())
        return exact.value();
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    throw WorkbookError(u"the sheet has no column %1"_s.arg(column));
}

} // namespace velmora::office
