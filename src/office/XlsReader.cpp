/*
 * Reads .xls sheets through FreeXL, after a first pass over the raw records that turns away files
 * claiming too much. The constructor runs declaredCells on the file, opens it with FreeXL only if
 * the sum fits the limits, and keeps the handle and the sheet names. read finds a name in that
 * list, selects the sheet on the handle, checks its dimensions and copies the cells as text into a
 * SheetGrid. Because selecting changes the state of the one handle, reads on the same object must
 * run one after another.
 */
#include "office/XlsReader.h"

#include "core/Money.h"
#include "office/CompoundFile.h"
#include "office/SheetGrid.h"
#include "office/WorkbookError.h"

#include <QFile>
#include <QtEndian>
#include <freexl.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// FreeXL wants to be closed even when opening failed.
struct FreeXlHandle {
    const void *handle = nullptr;
    ~FreeXlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    // Hands the handle to the caller and clears it here, so that the destructor does not close
    // what someone else now owns.
    const void *release()
    {
        const void *h = handle;
        handle = nullptr;
        return h;
    }
};

// A name's position in this list is its FreeXL worksheet index, which XlsReader::read relies on. A
// sheet without a name therefore throws instead of being skipped, which would shift the names
// after it.
QStringList sheetNamesOf(const void *handle)
{
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw WorkbookError(u"workbook has no sheet list"_s);
    QStringList names;
    // The cap keeps the index within the unsigned short that FreeXL takes.
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) != FREEXL_OK || !name)
            throw WorkbookError(u"sheet %1 has no name"_s.arg(i + 1));
        names.append(QString::fromUtf8(name));
    }
    return names;
}

// The cells FreeXL will set aside: it makes room for every sheet's declared size
// (rows times columns of each DIMENSION record) and for every string the shared
// string table announces while opening, so a few bytes can claim gigabytes. Summed
// here from the raw records before FreeXL sees the file.
qint64 declaredCells(const QByteArray &file)
{
    const CompoundFile container(file);
    bool found = false;
    QByteArray biff = container.stream(u"Workbook"_s, &found);
    // Excel 97 and later call the stream Workbook, Excel 5 and 95 call it Book.
    if (!found)
        biff = container.stream(u"Book"_s, &found);
    if (!found)
        throw WorkbookError(u"no workbook stream in the .xls container"_s);

    qint64 cells = 0;
    bool biff8 = false;
    const qsizetype n = biff.size();
    const char *p = biff.constData();
    // Each record is a 4-byte header, type then length, followed by that many bytes of body. The
    // position grows by at least 4 each time round, so the loop ends even on records of length 0.
    for (qsizetype pos = 0; pos + 4 <= n;) {
        const quint16 type = qFromLittleEndian<quint16>(p + pos);
        const quint16 length = qFromLittleEndian<quint16>(p + pos + 2);
        const qsizetype body = pos + 4;
        // Records are at most 8,224 bytes and lie wholly inside the stream; FreeXL
        // trusts both, so a stream that breaks them never reaches it.
        if (length > 8224 || body + length > n)
            throw WorkbookError(u"damaged record at byte %1 of the workbook stream"_s.arg(pos));
        if (pos == 0 && type != 0x0809 && type != 0x0409 && type != 0x0209 && type != 0x0009)
            throw WorkbookError(u"the workbook stream does not begin a workbook"_s);
        if (type == 0x00FC && length >= 8) { // shared strings: total and unique count
            cells += std::max(qFromLittleEndian<quint32>(p + body), qFromLittleEndian<quint32>(p + body + 4));
        } else if (type == 0x0809 && length >= 2) {
            // The version in the latest BOF record decides which DIMENSION layout the branches
            // below expect.
            biff8 = qFromLittleEndian<quint16>(p + body) == 0x0600;
        } else if (type == 0x0200 && biff8 && length >= 14) {
            // BIFF8 holds the row bound in 32 bits and the column bound in 16; 1,000 rows by 20
            // columns add 20,000 cells. The product is taken in 64 bits, as it can exceed 32.
            cells +=
                qint64(qFromLittleEndian<quint32>(p + body + 4)) * qFromLittleEndian<quint16>(p + body + 10);
        } else if ((type == 0x0200 || type == 0x0000) && !biff8 && length >= 8) {
            // Before BIFF8 both bounds are 16 bits wide, so they sit at other offsets.
            cells +=
                qint64(qFromLittleEndian<quint16>(p + body + 2)) * qFromLittleEndian<quint16>(p + body + 6);
        }
        pos = body + length;
    }
    return cells;
}

} // namespace

XlsReader::XlsReader(const QString &path, const ReadLimits &limits) : m_limits(limits)
{
    {
        // The inner block closes the file and frees its bytes before FreeXL opens the path for
        // itself.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkbookError(u"cannot open %1"_s.arg(path));
        if (file.size() > m_limits.maxFileBytes)
            throw WorkbookError(u"%1 is larger than %2 bytes"_s.arg(path).arg(m_limits.maxFileBytes));
        const qint64 cells = declaredCells(file.readAll());
        if (cells > m_limits.maxCells)
            throw WorkbookError(u"the sheets of %1 claim %2 cells"_s.arg(path).arg(cells));
    }

    // Holds the handle while the constructor can still throw: ~XlsReader does not run for an
    // object whose construction failed.
    FreeXlHandle full;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &full.handle);
    if (rc != FREEXL_OK)
        throw WorkbookError(u"not a readable .xls workbook (FreeXL %1)"_s.arg(rc));
    m_names = sheetNamesOf(full.handle);
    // Ownership moves only after the names are read, the last step that can throw.
    m_handle = full.release();
}

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

QStringList XlsReader::sheetNames() const
{
    return m_names;
}

Sheet XlsReader::read(const QString &sheetName)
{
    // An exact match is preferred; the loop looks for one ignoring case only when there is none.
    qsizetype index = m_names.indexOf(sheetName);
    for (qsizetype i = 0; index < 0 && i < m_names.size(); ++i) {
        if (m_names.at(i).compare(sheetName, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0)
        throw WorkbookError(u"no sheet named %1"_s.arg(sheetName));

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        throw WorkbookError(u"sheet %1 cannot be read"_s.arg(sheetName));
    // Tested before any cell is fetched, with the product in 64 bits so that it cannot wrap.
    if (qint64(rows) > m_limits.maxRows || qint64(columns) > m_limits.maxColumns ||
        qint64(rows) * qint64(columns) > m_limits.maxCells)
        throw WorkbookError(u"sheet %1 claims %2 rows by %3 columns"_s.arg(sheetName).arg(rows).arg(columns));

    SheetGrid grid(m_limits);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK)
                throw WorkbookError(u"cell %1,%2 cannot be read"_s.arg(r + 1).arg(c + 1));
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = core::shortestDecimal(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATETIME:
                // FreeXL gives date and time together; 2024-03-05 00:00:00 loses its last 9
                // characters and becomes 2024-03-05.
                text = QString::fromUtf8(cell.value.text_value);
                // A date at midnight reads as the date alone, as everywhere else.
                if (text.endsWith(u" 00:00:00"_s))
                    text.chop(9);
                break;
            // Empty cells and types without a case leave the text null.
            default:
                break;
            }
            grid.setCell(r, c, text);
        }
    }
    return grid.toSheet(m_names.at(index));
}

} // namespace velmora::office
