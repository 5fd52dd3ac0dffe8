#include "reports/ReportExport.h"

#include "core/OutputFile.h"

#include "office/CellText.h"
#include "office/SheetWriter.h"

#include <QDir>
#include <QFile>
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

QStringList fieldsOf(const QVector<ReportColumn> &columns)
{
    QStringList fields;
    for (const ReportColumn &c : columns)
        fields << c.field;
    return fields;
}

// A record's cells in column order from its values: numbers as numbers, everything else as its text.
QVariantList cellsOf(const QVector<ReportColumn> &columns, const QVariantList &values)
{
    QVariantList cells;
    cells.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant &v = values.at(i);
        if (columns.at(i).number && !v.isNull()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                cells << d;
                continue;
            }
        }
        cells << (v.typeId() == QMetaType::QString ? v : QVariant(office::plainText(v)));
    }
    return cells;
}

// The values of a stream of rows.
ValuesSource valuesOf(const std::function<qint64(const RowSink &)> &forEach)
{
    return [forEach](const QStringList &fields, const ValuesSink &sink) -> qint64 {
        QVariantList values(fields.size());
        return forEach([&](const QVariantMap &row) {
            for (qsizetype i = 0; i < fields.size(); ++i)
                values[i] = row.value(fields.at(i));
            return sink(values);
        });
    };
}

// One CSV field, quoted when it holds a comma, a quote or a line break (RFC 4180). A text that
// a spreadsheet would take for a formula (=, +, -, @, a tab or a carriage return first: a
// customer named "=HYPERLINK(…)") gets a leading apostrophe, so that it is shown as the text it
// is. Numbers are written as numbers (a negative amount stays a number).
QString csvField(const QString &text, bool number)
{
    QString field = text;
    if (!number && !field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.at(0)))
        field.prepend(u'\'');
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QByteArray csvLine(const QStringList &fields, const QList<bool> &numbers = {})
{
    QStringList out;
    for (qsizetype i = 0; i < fields.size(); ++i)
        out << csvField(fields.at(i), numbers.value(i, false));
    return out.join(u',').toUtf8() + "\r\n";
}

// The sheet's rows as CSV: the title in the third field of the first line, the titles
// (blanks removed) with the first record, then the records.
qint64 writeCsv(const QString &path, const QString &title, const QVector<ReportColumn> &columns,
                const ValuesSource &values)
{
    // Written beside the target and put in place only when complete; failures say why.
    core::OutputFile output(path);
    QFile &file = output.device();
    // The byte order mark lets spreadsheet programs on Chinese Windows read UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(csvLine({QString(), QString(), title}));
    QStringList titles;
    for (const QString &t : titlesOf(columns))
        titles << office::WorkbookExport::columnTitle(t);
    qint64 records = 0;
    values(fieldsOf(columns), [&](const QVariantList &row) {
        if (records == 0)
            file.write(csvLine(titles));
        QStringList fields;
        QList<bool> numbers;
        for (const QVariant &cell : cellsOf(columns, row)) {
            fields << office::plainText(cell);
            numbers << office::SheetWriter::isNumberCell(cell);
        }
        file.write(csvLine(fields, numbers));
        ++records;
        return true;
    });
    output.commit();
    return records;
}

} // namespace

std::optional<qint64> writeWorkbook(const QString &path, const QString &title,
                                    const QVector<ReportColumn> &columns, const ValuesSource &values,
                                    const QString &sheetName,
                                    const std::function<bool(qint64 rows)> &progress)
{
    bool cancelled = false;
    office::SheetWriter writer(path, title, titlesOf(columns), sheetName);
    writer.setCellMaker([columns](const QVariantList &row) { return cellsOf(columns, row); });
    values(fieldsOf(columns), [&](const QVariantList &row) {
        writer.add(row);
        if (progress && writer.records() % ProgressEvery == 0 && !progress(writer.records())) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (!cancelled && progress && writer.records() % ProgressEvery != 0)
        cancelled = !progress(writer.records());
    if (cancelled) {
        writer.discard();
        return std::nullopt;
    }
    return writer.finish();
}

void checkSheetRows(const std::function<qint64(qint64 limit)> &countUpTo)
{
    if (countUpTo && countUpTo(office::SheetWriter::MaxRecords) > office::SheetWriter::MaxRecords)
        throw core::UserError(office::SheetWriter::TooManyRowsMessage);
}

ReportExportResult exportReport(const QString &title, const QVector<ReportColumn> &columns,
                                const std::function<qint64(const RowSink &)> &forEach,
                                const office::ExportOptions &options,
                                const std::function<bool(qint64 rows)> &progress)
{
    ReportExportResult result;
    const QString path = office::WorkbookExport::newFilePath(options.folder, title);
    bool cancelled = false;
    try {
        const std::optional<qint64> records =
            writeWorkbook(path, title, columns, valuesOf(forEach), options.sheetName, progress);
        cancelled = !records;
        if (records)
            result.export_.records = *records;
    } catch (...) {
        office::WorkbookExport::releaseFilePath(path); // the name reserved for it
        throw;
    }
    if (cancelled) {
        office::WorkbookExport::releaseFilePath(path);
        result.cancelled = true;
        return result;
    }
    result.export_.filePath = path;
    result.export_.opened = office::WorkbookExport::openFile(path, options);
    return result;
}

qint64 writeReport(const QString &path, const QString &title, const QVector<ReportColumn> &columns,
                   const std::function<qint64(const RowSink &)> &forEach)
{
    return writeReport(path, title, columns, valuesOf(forEach));
}

qint64 writeReport(const QString &path, const QString &title, const QVector<ReportColumn> &columns,
                   const ValuesSource &values)
{
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return writeCsv(path, title, columns, values);
    office::SheetWriter writer(path, title, titlesOf(columns));
    values(fieldsOf(columns), [&](const QVariantList &row) {
        writer.add(cellsOf(columns, row));
        return true;
    });
    return writer.finish();
}

} // namespace velmora::reports
