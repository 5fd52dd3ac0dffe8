#include "office/WorkbookImport.h"

#include "office/WorkbookError.h"
#include "office/WorkbookReader.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

ImportResult failure(ImportResult result, const QString &detail)
{
    result.ok = false;
    result.message = u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致"_s;
    result.caption = u"错误提示"_s;
    result.icon = core::UserError::Icon::Error;
    result.detail = detail;
    return result;
}

} // namespace

ImportResult importWorkbook(const QString &path, const ImportCallbacks &callbacks, const ReadLimits &limits)
{
    ImportResult result;
    try {
        const Sheet sheet = WorkbookReader(limits).readSheetNamedLikeFile(path);
        const qsizetype total = sheet.rows.size();
        if (callbacks.progress)
            callbacks.progress(0, total);
        for (qsizetype i = 0; i < total; ++i) {
            const QVariantMap row = sheet.rowMap(i);
            if (callbacks.exists && callbacks.exists(row)) {
                ++result.skipped;
            } else {
                if (callbacks.append)
                    callbacks.append(row);
                ++result.appended;
            }
            if (callbacks.progress)
                callbacks.progress(i + 1, total);
        }
    } catch (const WorkbookError &e) {
        return failure(result, e.detail());
    } catch (const core::UserError &e) {
        return failure(result, e.message());
    } catch (const std::exception &e) {
        return failure(result, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failure(result, u"unknown error"_s);
    }
    result.ok = true;
    result.message = u"导入操作成功！"_s;
    result.caption = u"操作提示"_s;
    result.icon = core::UserError::Icon::Information;
    return result;
}

QVariant columnValue(const QVariantMap &row, const QString &column)
{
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
