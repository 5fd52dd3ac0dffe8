/*
 * Writes a stream of report rows to a file, as a workbook or as CSV text. Both formats take their
 * cells from cellsOf, so a value is treated alike in either. exportReport picks a new file name
 * itself, reports progress, can be cancelled and may open the result; writeReport writes to a
 * given path without these and chooses the format by the ending. In all cases the rows are pulled
 * by calling forEach with a sink whose return value says whether to go on.
 */
#include "reports/ReportExport.h"

#include "office/CellText.h"
#include "office/SheetWriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

namespace {

constexpr qint64 ProgressEvery = 500;

QStringList titlesOf(const QVector<ReportColumn> &columns)
{
    QStringList titles;
    for (const ReportColumn &c : columns)
        titles << c.shownTitle();
    return titles;
}

// A record's cells in column order: numbers as numbers, everything else as its text.
QVariantList cellsOf(const QVector<ReportColumn> &columns, const QVariantMap &row)
{
    QVariantList cells;
    cells.reserve(columns.size());
    for (const ReportColumn &c : columns) {
        // Gives one cell for each column, even when the row lacks the field, so later cells stay
        // under their titles. A number column falls back to text when its value is null or does
        // not convert, so an empty amount does not turn into 0.
        const QVariant v = row.value(c.field);
        if (c.number && !v.isNull()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                cells << d;
                continue;
            }
        }
        cells << office::plainText(v);
    }
    return cells;
}

// One CSV field, quoted when it holds a comma, a quote or a line break (RFC 4180).
QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // Inner quotes are doubled before the outer ones are added: 5"管 becomes "5""管".
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QByteArray csvLine(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << csvField(f);
    return out.join(u',').toUtf8() + "\r\n";
}

core::UserError csvFailed(const QString &path)
{
    return core::UserError(u"无法写入文件:\n"_s + QDir::toNativeSeparators(path));
}

// The sheet's rows as CSV: the title in the third field of the first line, the titles
// (blanks removed) with the first record, then the records.
qint64 writeCsv(const QString &path, const QString &title, const QVector<ReportColumn> &columns,
                const std::function<qint64(const RowSink &)> &forEach)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so an exception from
    // forEach leaves an existing file as it was. The writes below are not tested one by one
    // because commit returns false after a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw csvFailed(path);
    // The byte order mark lets spreadsheet programs on Chinese Windows read UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(csvLine({QString(), QString(), title}));
    QStringList titles;
    for (const QString &t : titlesOf(columns))
        titles << office::WorkbookExport::columnTitle(t);
    qint64 records = 0;
    forEach([&](const QVariantMap &row) {
        // Titles wait for the first record, so an empty result gives a file with the title line
        // alone and a count of 0.
        if (records == 0)
            file.write(csvLine(titles));
        QStringList fields;
        for (const QVariant &cell : cellsOf(columns, row))
            fields << office::plainText(cell);
        file.write(csvLine(fields));
        ++records;
        return true;
    });
    if (!file.commit())
        throw csvFailed(path);
    return records;
}

} // namespace

ReportExportResult exportReport(const QString &title, const QVector<ReportColumn> &columns,
                                const std::function<qint64(const RowSink &)> &forEach,
                                const office::ExportOptions &options,
                                const std::function<bool(qint64 rows)> &progress)
{
    ReportExportResult result;
    const QString path = office::WorkbookExport::newFilePath(options.folder, title);
    // Held by pointer so that the constructor can run inside the try block while the writer
    // outlives it. The catch block covers the constructor only, when there is no writer yet to
    // discard the file.
    std::unique_ptr<office::SheetWriter> made;
    try {
        made = std::make_unique<office::SheetWriter>(path, title, titlesOf(columns), options.sheetName);
    } catch (...) {
        QFile::remove(path); // the name reserved for it
        throw;
    }
    office::SheetWriter &writer = *made;
    bool cancelled = false;
    forEach([&](const QVariantMap &row) {
        writer.add(cellsOf(columns, row));
        // Asked after the row was added, so the count includes it. With 1200 rows progress is
        // called at 500 and 1000.
        if (progress && writer.records() % ProgressEvery == 0 && !progress(writer.records())) {
            cancelled = true;
            return false;
        }
        return true;
    });
    // Reports the remainder, 1200 in that example, and can still cancel at this point. A total of
    // exactly 1000 was already reported in the loop, and an empty result makes no call at all.
    if (!cancelled && progress && writer.records() % ProgressEvery != 0)
        cancelled = !progress(writer.records());
    if (cancelled) {
        writer.discard();
        result.cancelled = true;
        return result;
    }
    result.export_.records = writer.finish();
    result.export_.filePath = path;
    // Comes after finish, so the file is complete before another program is asked to open it.
    result.export_.opened = office::WorkbookExport::openFile(path, options);
    return result;
}

qint64 writeReport(const QString &path, const QString &title, const QVector<ReportColumn> &columns,
                   const std::function<qint64(const RowSink &)> &forEach)
{
    // The name alone decides the format, ignoring case; any other ending gives a workbook.
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return writeCsv(path, title, columns, forEach);
    office::SheetWriter writer(path, title, titlesOf(columns));
    forEach([&](const QVariantMap &row) {
        writer.add(cellsOf(columns, row));
        return true;
    });
    return writer.finish();
}

} // namespace velmora::reports
