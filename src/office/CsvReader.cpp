/*
 * Decodes comma-separated text and splits it into cells in one pass. read() takes the text from
 * decode(), gathers one field at a time and hands it to a SheetGrid, which applies the limits and
 * builds the Sheet at the end. Only an unquoted comma or line break ends a field.
 */
#include "office/CsvReader.h"

#include "office/SheetGrid.h"
#include "office/WorkbookError.h"

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

QString CsvReader::decode(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.constData() + 3, data.size() - 3);
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16(data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    // UTF-8 is tried first because its strict byte patterns make other encodings fail, while
    // GB18030 would accept much UTF-8 text as wrong characters.
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid())
        throw WorkbookError(u"text is neither UTF-8 nor readable as GB18030"_s);
    text = gb18030(data);
    if (gb18030.hasError())
        throw WorkbookError(u"text is neither UTF-8 nor GB18030"_s);
    return text;
}

Sheet CsvReader::read(const QByteArray &data, const QString &sheetName, const ReadLimits &limits)
{
    const QString text = decode(data);
    SheetGrid grid(limits);
    qint64 row = 0;
    qint64 column = 0;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field began with a quote
    const qsizetype n = text.size();

    auto endField = [&] {
        grid.setCell(row, column, field);
        field.clear();
        wasQuoted = false;
        ++column;
    };
    // The last field has no comma behind it, so it must be stored before row and column move on.
    auto endRow = [&] {
        endField();
        ++row;
        column = 0;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                // A doubled quote stands for one: "a""b" gives a"b.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == u'"' && field.isEmpty() && !wasQuoted) {
            // Quoting starts only at the beginning of a field; in 5" the quote stays as text.
            quoted = true;
            wasQuoted = true;
        } else if (ch == u',') {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            // A blank line stores no cell but still counts as a row, so later row numbers match
            // the text.
            endRow();
        } else {
            field += ch;
        }
    }
    if (quoted)
        throw WorkbookError(u"quoted field not closed at the end of the text"_s);
    // Covers a last line without a line break. After "a,b" and a line break both tests are false,
    // so no extra row is made.
    if (!field.isEmpty() || column > 0)
        endRow();
    return grid.toSheet(sheetName);
}

} // namespace velmora::office
