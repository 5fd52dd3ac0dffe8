#include "office/SheetWriter.h"

#include "core/OutputFile.h"
#include "core/UserError.h"
#include "office/CellText.h"
#include "office/WorkbookExport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;
constexpr qsizetype MaxCellChars = 32767;

// After libxlsxwriter failed: errno holds what the system said last (a full disk, no rights).
core::UserError writeFailed(const QString &path, int error = 0)
{
    return core::UserError(core::OutputFile::failure(path, error != 0 ? core::OutputFile::reason(error)
                                                                      : u"Excel文件没有写完"_s));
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

} // namespace

struct SheetWriter::Workbook {
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
};

SheetWriter::SheetWriter(const QString &path, const QString &title, const QStringList &columnTitles,
                         const QString &sheetName)
    : m_path(path), m_titles(columnTitles), m_book(std::make_unique<Workbook>())
{
    if (columnTitles.size() > MaxSheetColumns)
        throw core::UserError(u"导出的栏目超过了Excel工作表的最大列数。"_s);
    // The workbook is written beside the target and takes its name only when complete.
    m_output = std::make_unique<core::OutputFile>(path);
    const QByteArray fileName = QFile::encodeName(m_output->temporaryPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // each row goes to disk as soon as the next one starts
    options.use_zip64 = LXW_TRUE;
    errno = 0;
    m_book->book = workbook_new_opt(fileName.constData(), &options);
    if (!m_book->book)
        throw writeFailed(path, errno);
    const QByteArray sheetBytes = sheetNameBytes(sheetName);
    m_book->sheet =
        workbook_add_worksheet(m_book->book, sheetBytes.isEmpty() ? nullptr : sheetBytes.constData());
    if (!m_book->sheet ||
        (!title.isEmpty() && worksheet_write_string(m_book->sheet, 0, 2, cellBytes(title).constData(),
                                                    nullptr) != LXW_NO_ERROR)) {
        discard();
        throw writeFailed(path);
    }
}

SheetWriter::~SheetWriter()
{
    if (m_book)
        discard();
}

void SheetWriter::add(const QVariantList &row)
{
    if (!m_book)
        throw writeFailed(m_path);
    const lxw_row_t rowIndex = lxw_row_t(m_records + 2);
    if (rowIndex >= lxw_row_t(MaxSheetRows)) {
        discard();
        throw core::UserError(u"导出的记录超过了Excel工作表的最大行数。"_s);
    }
    lxw_error rc = LXW_NO_ERROR;
    // The titles go in with the first record: an empty list leaves the title alone.
    if (m_records == 0) {
        for (qsizetype c = 0; c < m_titles.size() && rc == LXW_NO_ERROR; ++c) {
            const QString text = WorkbookExport::columnTitle(m_titles.at(c));
            if (!text.isEmpty())
                rc = worksheet_write_string(m_book->sheet, 1, lxw_col_t(c), cellBytes(text).constData(),
                                            nullptr);
        }
    }
    const qsizetype width = std::min(row.size(), m_titles.size());
    for (qsizetype c = 0; c < width && rc == LXW_NO_ERROR; ++c) {
        const QVariant &value = row.at(c);
        if (isNumber(value)) {
            rc = worksheet_write_number(m_book->sheet, rowIndex, lxw_col_t(c), value.toDouble(), nullptr);
            continue;
        }
        const QString text = value.typeId() == QMetaType::QString ? value.toString() : plainText(value);
        if (!text.isEmpty())
            rc = worksheet_write_string(m_book->sheet, rowIndex, lxw_col_t(c), cellBytes(text).constData(),
                                        nullptr);
    }
    if (rc != LXW_NO_ERROR) {
        discard();
        throw writeFailed(m_path);
    }
    ++m_records;
}

qint64 SheetWriter::finish()
{
    if (!m_book)
        throw writeFailed(m_path);
    errno = 0;
    const lxw_error rc = workbook_close(m_book->book);
    const int error = errno;
    m_book.reset();
    if (rc != LXW_NO_ERROR) {
        m_output.reset();
        throw writeFailed(m_path, error);
    }
    m_output->commit();
    m_output.reset();
    return m_records;
}

void SheetWriter::discard()
{
    if (m_book) {
        workbook_close(m_book->book);
        m_book.reset();
    }
    // Only the unfinished copy goes: whatever stands at the target stays as it was.
    m_output.reset();
}

} // namespace velmora::office
