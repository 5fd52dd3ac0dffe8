#include "office/WorkbookExport.h"

#include "office/CellText.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// Rows of texts as rows of cells, each text a text cell.
CellSource cellsOf(const RowSource &rows)
{
    return [rows, texts = QStringList()](QVariantList &row) mutable {
        texts.clear();
        if (!rows || !rows(texts))
            return false;
        for (const QString &t : std::as_const(texts))
            row.append(t);
        return true;
    };
}

constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;
constexpr qsizetype MaxCellChars = 32767;

core::UserError writeFailed(const QString &path)
{
    return core::UserError(u"无法写入Excel文件:\n"_s + QDir::toNativeSeparators(path));
}

// Excel holds at most 32,767 characters in a cell; cut there, never inside a pair.
QByteArray cellBytes(const QString &text)
{
    if (text.size() <= MaxCellChars)
        return text.toUtf8();
    qsizetype cut = MaxCellChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut).toUtf8();
}

// A file name made from the title: characters no file system takes are dropped.
QString fileStem(const QString &title)
{
    QString stem;
    for (const QChar ch : title) {
        if (ch.unicode() < 32 || QStringView(u"\\/:*?\"<>|").contains(ch))
            continue;
        stem += ch;
    }
    stem = stem.trimmed().left(60);
    while (stem.endsWith(u'.'))
        stem.chop(1);
    return stem.isEmpty() ? u"导出"_s : stem;
}

// Creates the file under a name nobody uses yet, so two exports in the same second
// never write into each other.
QString reserveFile(const QString &folder, const QString &title)
{
    const QString stem = fileStem(title) + u'_' + QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmss"_s);
    const QDir dir(folder);
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            n == 1 ? QString(stem + u".xlsx"_s) : QString(stem + u'_' + QString::number(n) + u".xlsx"_s);
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (file.exists())
            continue;
        break; // the folder itself refuses
    }
    return {};
}

// A sheet name the spreadsheet accepts: none of []:*?/\, not starting or ending with an
// apostrophe, at most 31 characters.
QByteArray sheetNameBytes(const QString &name)
{
    QString out;
    for (const QChar ch : name)
        if (ch.unicode() >= 32 && !QStringView(u"[]:*?/\\").contains(ch))
            out += ch;
    out = out.left(31);
    while (out.startsWith(u'\''))
        out.remove(0, 1);
    while (out.endsWith(u'\''))
        out.chop(1);
    if (!out.isEmpty() && out.at(out.size() - 1).isHighSurrogate())
        out.chop(1);
    return out.toUtf8();
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return !v.isNull() && std::isfinite(v.toDouble());
    default:
        return false;
    }
}

bool openWithDesktop(const QString &path)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

core::UserError ExportResult::notice() const
{
    QString text = u"数据已导出到Excel文件:\n"_s + QDir::toNativeSeparators(filePath);
    if (!opened)
        text += u"\n没有找到能打开它的电子表格程序，请自行打开该文件。"_s;
    return core::UserError(text, u"信息"_s, core::UserError::Icon::Information);
}

QString WorkbookExport::columnTitle(const QString &title)
{
    QString out = title;
    out.remove(u' ');
    return out;
}

QString WorkbookExport::defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::tempPath();
}

qint64 WorkbookExport::writeFile(const QString &path, const QString &title, const QStringList &columnTitles,
                                 const RowSource &rows)
{
    return writeCells(path, title, columnTitles, cellsOf(rows));
}

qint64 WorkbookExport::writeCells(const QString &path, const QString &title, const QStringList &columnTitles,
                                  const CellSource &rows, const QString &sheetName)
{
    if (columnTitles.size() > MaxSheetColumns)
        throw core::UserError(u"导出的栏目超过了Excel工作表的最大列数。"_s);

    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // each row goes to disk as soon as the next one starts
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook)
        throw writeFailed(path);
    const QByteArray sheetBytes = sheetNameBytes(sheetName);
    lxw_worksheet *sheet =
        workbook_add_worksheet(workbook, sheetBytes.isEmpty() ? nullptr : sheetBytes.constData());
    if (!sheet) {
        workbook_close(workbook);
        QFile::remove(path);
        throw writeFailed(path);
    }

    bool closed = false;
    auto discard = [&] {
        if (!closed)
            workbook_close(workbook);
        closed = true;
        QFile::remove(path);
    };

    qint64 records = 0;
    try {
        lxw_error rc = LXW_NO_ERROR;
        if (!title.isEmpty())
            rc = worksheet_write_string(sheet, 0, 2, cellBytes(title).constData(), nullptr);
        lxw_row_t rowIndex = 2;
        QVariantList row;
        while (rc == LXW_NO_ERROR) {
            row.clear();
            if (!rows || !rows(row))
                break;
            if (rowIndex >= lxw_row_t(MaxSheetRows))
                throw core::UserError(u"导出的记录超过了Excel工作表的最大行数。"_s);
            // The titles go in with the first record: an empty list leaves the title alone.
            if (records == 0) {
                for (qsizetype c = 0; c < columnTitles.size() && rc == LXW_NO_ERROR; ++c) {
                    const QString text = columnTitle(columnTitles.at(c));
                    if (!text.isEmpty())
                        rc = worksheet_write_string(sheet, 1, lxw_col_t(c), cellBytes(text).constData(),
                                                    nullptr);
                }
            }
            const qsizetype width = std::min(row.size(), columnTitles.size());
            for (qsizetype c = 0; c < width && rc == LXW_NO_ERROR; ++c) {
                const QVariant &value = row.at(c);
                if (isNumber(value)) {
                    rc = worksheet_write_number(sheet, rowIndex, lxw_col_t(c), value.toDouble(), nullptr);
                    continue;
                }
                const QString text =
                    value.typeId() == QMetaType::QString ? value.toString() : plainText(value);
                if (!text.isEmpty())
                    rc = worksheet_write_string(sheet, rowIndex, lxw_col_t(c), cellBytes(text).constData(),
                                                nullptr);
            }
            ++records;
            ++rowIndex;
        }
        if (rc != LXW_NO_ERROR)
            throw writeFailed(path);
        closed = true;
        if (workbook_close(workbook) != LXW_NO_ERROR)
            throw writeFailed(path);
    } catch (...) {
        // A failed export, or a row source that throws, leaves no half-written file.
        discard();
        throw;
    }
    return records;
}

ExportResult WorkbookExport::exportRows(const QString &title, const QStringList &columnTitles,
                                        const RowSource &rows, const ExportOptions &options)
{
    return exportCells(title, columnTitles, cellsOf(rows), options);
}

ExportResult WorkbookExport::exportCells(const QString &title, const QStringList &columnTitles,
                                         const CellSource &rows, const ExportOptions &options)
{
    QString path = reserveFile(options.folder.isEmpty() ? defaultFolder() : options.folder, title);
    // A documents folder we may not write into still leaves the temporary folder.
    if (path.isEmpty() && options.folder.isEmpty())
        path = reserveFile(QDir::tempPath(), title);
    if (path.isEmpty())
        throw writeFailed(
            QDir(options.folder.isEmpty() ? defaultFolder() : options.folder).filePath(fileStem(title)));

    ExportResult result;
    result.filePath = path;
    result.records = writeCells(path, title, columnTitles, rows, options.sheetName);
    result.opened = options.open ? options.open(path) : openWithDesktop(path);
    return result;
}

} // namespace velmora::office
