/*
 * Turns a caller's stream of records into an .xlsx file and opens it. exportCells() runs the whole
 * path: newFilePath() reserves an empty file, writeCells() pulls records from the source and
 * pushes them into a SheetWriter until the source returns false, and openFile() shows the result.
 * Text sources take the same path once cellsOf() has wrapped them. The steps share only the
 * reserved file, so a failure while writing has to give the name back through releaseFilePath().
 */
#include "office/WorkbookExport.h"

#include "core/Texts.h"
#include "office/SheetWriter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// Rows of texts as rows of cells, each text a text cell.
CellSource cellsOf(const RowSource &rows)
{
    // The lambda holds its own copy of the source, so the result can outlive the argument. `texts`
    // survives between calls and must be cleared, or a source that appends would repeat earlier
    // records.
    return [rows, texts = QStringList()](QVariantList &row) mutable {
        texts.clear();
        // An empty source counts as no records. The test has to be here: writeCells() sees only
        // this wrapper, which is never empty itself.
        if (!rows || !rows(texts))
            return false;
        for (const QString &t : std::as_const(texts))
            row.append(t);
        return true;
    };
}

core::UserError writeFailed(const QString &path)
{
    return core::UserError(u"无法写入Excel文件:\n"_s + QDir::toNativeSeparators(path));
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
    // Dots go after the cut, since cutting at 60 characters can leave one at the end: "Report..."
    // becomes "Report".
    while (stem.endsWith(u'.'))
        stem.chop(1);
    return stem.isEmpty() ? u"导出"_s : stem;
}

// Creates the file under a name nobody uses yet, so two exports in the same second
// never write into each other.
QString reserveFile(const QString &folder, const QString &title)
{
    // Taken once, so every candidate below shares the same time and differs only in its number:
    // none for the first, then _2, _3 up to _999.
    const QString stem = fileStem(title) + u'_' + QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmss"_s);
    const QDir dir(folder);
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            n == 1 ? QString(stem + u".xlsx"_s) : QString(stem + u'_' + QString::number(n) + u".xlsx"_s);
        QFile file(dir.filePath(name));
        // NewOnly makes the check and the creation one step, so two processes cannot both get the
        // name. The empty file stays behind as the reservation.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (file.exists())
            continue;
        break; // the folder itself refuses
    }
    return {};
}

bool openWithDesktop(const QString &path)
{
    // QDesktopServices needs a GUI application; without one the file counts as not opened.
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
    return core::UserError(text, core::texts::info(), core::UserError::Icon::Information);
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
    // The start and the end go to the log: a large export takes a while.
    const QString where = QDir::toNativeSeparators(path);
    // Passed through "%s" so that a percent sign in the title or path is not read as a format.
    qInfo("%s", qUtf8Printable(u"开始导出“%1”到 %2"_s.arg(title, where)));
    try {
        // A failed export, or a row source that throws, leaves no half-written file: the
        // writer removes it unless it finished.
        SheetWriter writer(path, title, columnTitles, sheetName);
        QVariantList row;
        while (true) {
            // Sources append to the row, so it must be empty before each call.
            row.clear();
            if (!rows || !rows(row))
                break;
            writer.add(row);
        }
        // Only this gives the workbook its name; leaving the scope earlier drops what was written.
        const qint64 records = writer.finish();
        qInfo("%s", qUtf8Printable(u"导出完成：%1，%2 行"_s.arg(where).arg(records)));
        return records;
    } catch (const core::UserError &e) {
        qWarning("%s", qUtf8Printable(u"导出没有完成：%1：%2"_s.arg(where, e.message())));
        throw;
    } catch (const std::exception &e) {
        qWarning("%s",
                 qUtf8Printable(u"导出没有完成：%1：%2"_s.arg(where, QString::fromLocal8Bit(e.what()))));
        throw;
    }
}

QString WorkbookExport::newFilePath(const QString &folder, const QString &title)
{
    QString path = reserveFile(folder.isEmpty() ? defaultFolder() : folder, title);
    // A documents folder we may not write into still leaves the temporary folder.
    if (path.isEmpty() && folder.isEmpty())
        path = reserveFile(QDir::tempPath(), title);
    if (path.isEmpty())
        throw writeFailed(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(fileStem(title)));
    return path;
}

void WorkbookExport::releaseFilePath(const QString &path)
{
    const QFileInfo info(path);
    // A finished workbook is never 0 bytes, so size tells an unused reservation from a real
    // export.
    if (info.isFile() && !info.isSymLink() && info.size() == 0)
        QFile::remove(path);
}

bool WorkbookExport::openFile(const QString &path, const ExportOptions &options)
{
    return options.open ? options.open(path) : openWithDesktop(path);
}

ExportResult WorkbookExport::exportRows(const QString &title, const QStringList &columnTitles,
                                        const RowSource &rows, const ExportOptions &options)
{
    return exportCells(title, columnTitles, cellsOf(rows), options);
}

ExportResult WorkbookExport::exportCells(const QString &title, const QStringList &columnTitles,
                                         const CellSource &rows, const ExportOptions &options)
{
    ExportResult result;
    result.filePath = newFilePath(options.folder, title);
    try {
        result.records = writeCells(result.filePath, title, columnTitles, rows, options.sheetName);
    } catch (...) {
        // The writer leaves its target as it was, which here is the empty reserved file. Any
        // exception, including one from the source, passes through here.
        releaseFilePath(result.filePath);
        throw;
    }
    // Outside the try: a file that cannot be opened is still a successful export, reported through
    // `opened`.
    result.opened = openFile(result.filePath, options);
    return result;
}

} // namespace velmora::office
