/*
 * Reads one table of an Access file through libmdb and turns its stored bytes into QVariants. The
 * constructor loads the column definitions and the expected row count; each next() then fetches a
 * row, has value() decode the wanted fields from the page buffer of the file's handle, and
 * longValue() gathers the memo and picture contents that a field only points to. Sizes and offsets
 * taken from the file are checked before the reads that depend on them, and a mismatch ends as a
 * core::UserError naming the table. setWanted() belongs before the first next(), since it affects
 * only rows fetched afterwards.
 */
#include "legacy/MdbTable.h"

#include "core/Texts.h"
#include "core/UserError.h"
#include "legacy/MdbFile.h"

#include <QFileInfo>
#include <cstring>

// See MdbFile.cpp: glib first, outside libmdb's extern "C".
#include <glib.h>
#include <mdbtools.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::legacy {

namespace {

// The header holds the definition as a void pointer and so stays free of libmdb's types; the cast
// back is made here.
MdbTableDef *defOf(void *table)
{
    return static_cast<MdbTableDef *>(table);
}

LegacyTable::Type typeOf(const MdbColumn *col)
{
    using T = LegacyTable::Type;
    switch (col->col_type) {
    case MDB_BOOL:
        return T::YesNo;
    case MDB_BYTE:
        return T::Byte;
    case MDB_INT:
        return T::Integer;
    case MDB_LONGINT:
        return T::Long;
    case MDB_MONEY:
        return T::Currency;
    case MDB_FLOAT:
        return T::Single;
    case MDB_DOUBLE:
        return T::Double;
    case MDB_DATETIME:
        return T::DateTime;
    case MDB_BINARY:
        return T::Binary;
    case MDB_TEXT:
        return T::Text;
    case MDB_OLE:
        return T::Picture;
    case MDB_MEMO:
        return T::Memo;
    case MDB_REPID:
        return T::Guid;
    case MDB_NUMERIC:
        return T::Decimal;
    // A column type not listed still appears among the columns, but value() gives null for it
    // instead of refusing the table.
    default:
        return T::Other;
    }
}

// The bytes a fixed-size type takes in a row; 0 for variable ones.
int fixedSize(LegacyTable::Type type)
{
    using T = LegacyTable::Type;
    switch (type) {
    case T::Byte:
        return 1;
    case T::Integer:
        return 2;
    case T::Long:
    case T::Single:
        return 4;
    case T::Currency:
    case T::Double:
    case T::DateTime:
        return 8;
    case T::Guid:
        return 16;
    case T::Decimal:
        return 17;
    // YesNo also lands here, which does no harm because value() answers it before asking for a
    // size.
    default:
        return 0;
    }
}

// The bytes are copied because a value may start at any address in a page, where a direct cast
// could be misaligned. The caller must have made sure that sizeof(T) bytes are there.
template <typename T> T little(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v); // the file is little-endian, like every machine this runs on
    return v;
}

} // namespace

// Takes over tableDef, which the destructor frees, and keeps a reference to the file for its
// handle and text decoding.
MdbTable::MdbTable(MdbFile &file, void *tableDef) : m_file(file), m_table(tableDef)
{
    MdbTableDef *t = defOf(m_table);
    auto *mdb = static_cast<MdbHandle *>(m_file.handle());
    m_name = m_file.decodeName(t->name);
    // Must run before the loop, as it fills the t->columns array that the loop walks.
    mdb_read_columns(t);
    const bool unicode = m_file.format() != MdbFile::Format::Jet3;
    for (guint i = 0; i < t->num_cols; ++i) {
        const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(t->columns, i));
        Column c;
        c.name = m_file.decodeName(col->name);
        c.type = typeOf(col);
        // libmdb gives the size in bytes, while width counts characters: 100 bytes are 50
        // characters in a Unicode file and 100 in a Jet 3 file.
        if (c.type == Type::Text)
            c.width = unicode ? col->col_size / 2 : col->col_size;
        c.autoNumber = col->is_long_auto != 0;
        m_columns << c;
    }
    m_wanted = QList<bool>(m_columns.size(), true);
    m_rowCount = t->num_rows;
    // The table definition keeps the last AutoNumber handed out just after the row count.
    if (mdb_read_pg(mdb, t->entry->table_pg) == mdb->fmt->pg_size)
        m_lastAutoNumber = qMax<long>(0, mdb_get_int32(mdb->pg_buf, mdb->fmt->tab_num_rows_offset + 4));
    // Puts the row cursor at the start, so the first next() loads the first data page itself
    // instead of relying on the definition page just read.
    mdb_rewind_table(t);
}

MdbTable::~MdbTable()
{
    mdb_free_tabledef(defOf(m_table));
}

void MdbTable::setWanted(const QList<bool> &wanted)
{
    m_wanted = wanted;
    // A list shorter than the columns is filled up with false: three flags for a table of five
    // columns leave the last two unread.
    m_wanted.resize(m_columns.size());
}

bool MdbTable::next(QVariantList &values)
{
    MdbTableDef *t = defOf(m_table);
    if (!mdb_fetch_row(t)) {
        // Rows running out is a normal end only when as many were read as the definition counts;
        // otherwise the caller would take a partial table for a whole one.
        if (m_rowsRead != m_rowCount)
            throw core::UserError(
                m_file.damagedMessage(u"表 %1 的全部记录（表的定义记有 %2 行，读到 %3 行）"_s.arg(
                    m_name, QString::number(m_rowCount), QString::number(m_rowsRead))),
                core::texts::error(), core::UserError::Icon::Error);
        return false;
    }
    // Counted before the fields are decoded, so the messages of value() and longValue() number the
    // current row from 1.
    ++m_rowsRead;
    if (m_rowsRead > m_rowCount)
        throw core::UserError(m_file.damagedMessage(u"表 %1 的记录（读到的比表的定义记的 %2 行多）"_s.arg(
                                  m_name, QString::number(m_rowCount))),
                              core::texts::error(), core::UserError::Icon::Error);
    // The positions match columns(). An unwanted field gives null just like an empty one, and its
    // long value is never followed.
    values.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        values[i] = m_wanted.at(i) ? value(i) : QVariant();
    return true;
}

QVariant MdbTable::value(int index)
{
    MdbTableDef *t = defOf(m_table);
    auto *mdb = static_cast<MdbHandle *>(m_file.handle());
    const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(t->columns, index));
    const Type type = m_columns.at(index).type;
    // A Yes/No value lives in the row's null mask: libmdb leaves a length of 0 for True.
    if (type == Type::YesNo)
        return QVariant(col->cur_value_len == 0);
    const int size = col->cur_value_len;
    const int start = col->cur_value_start;
    // An empty field becomes a null QVariant whatever its type; a text of length zero is not told
    // apart from a missing one.
    if (size <= 0)
        return {};
    // The value must lie wholly inside the page: with pages of 4096 bytes, a start of 4090 and a
    // size of 10 would end at 4100 and is refused.
    if (start < 0 || start + size > mdb->fmt->pg_size)
        throw core::UserError(m_file.damagedMessage(u"表 %1 的第 %2 行"_s.arg(m_name).arg(m_rowsRead)),
                              core::texts::error(), core::UserError::Icon::Error);
    const unsigned char *p = mdb->pg_buf + start;
    const int fixed = fixedSize(type);
    // Keeps the fixed-size reads below within the value: a Long of 2 bytes is refused because 4
    // would be read. A longer value passes, and only its leading bytes count.
    if (fixed > 0 && size < fixed)
        throw core::UserError(
            m_file.damagedMessage(
                u"表 %1 第 %2 行的字段 %3"_s.arg(m_name).arg(m_rowsRead).arg(m_columns.at(index).name)),
            core::texts::error(), core::UserError::Icon::Error);
    switch (type) {
    case Type::Byte:
        return QVariant(qint64(p[0]));
    case Type::Integer:
        return QVariant(qint64(little<qint16>(p)));
    case Type::Long:
        return QVariant(qint64(little<qint32>(p)));
    // Access stores Currency as an integer scaled by 10,000, and it is passed on unscaled: 12.5
    // arrives as 125000.
    case Type::Currency:
        return QVariant(qint64(little<qint64>(p)));
    case Type::Single:
        return QVariant(double(little<float>(p)));
    case Type::Double:
    // A date stays the serial day number Access stores, as a double; turning it into a date is
    // left to the caller.
    case Type::DateTime:
        return QVariant(little<double>(p));
    case Type::Text:
        return m_file.decodeText(reinterpret_cast<const char *>(p), size);
    case Type::Binary:
        return QByteArray(reinterpret_cast<const char *>(p), size);
    case Type::Memo: {
        const QByteArray bytes = longValue(index, reinterpret_cast<const char *>(p), size);
        if (bytes.isEmpty())
            return {};
        return m_file.decodeText(bytes.constData(), int(bytes.size()));
    }
    case Type::Picture: {
        const QByteArray bytes = longValue(index, reinterpret_cast<const char *>(p), size);
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    case Type::Guid: {
        char *text = mdb_uuid_to_string(mdb->pg_buf, start);
        const QString s = QString::fromLatin1(text);
        g_free(text);
        return s;
    }
    // Passed on as text so that the decimal digits are not rounded to a double. libmdb allocates
    // the string, hence the g_free.
    case Type::Decimal: {
        char *text = mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec);
        const QString s = QString::fromLatin1(text);
        g_free(text);
        return s;
    }
    case Type::YesNo:
    case Type::Other:
        break;
    }
    return {};
}

// A long value's field holds only a header: a word with the length in its low 30 bits and the
// storage kind in the top two, then the page and row where the data starts. For example,
// 0x80000005 means 5 bytes stored inline.
QByteArray MdbTable::longValue(int index, const char *header, int size)
{
    auto *mdb = static_cast<MdbHandle *>(m_file.handle());
    const auto damaged = [&] {
        return core::UserError(
            m_file.damagedMessage(
                u"表 %1 第 %2 行的字段 %3"_s.arg(m_name).arg(m_rowsRead).arg(m_columns.at(index).name)),
            core::texts::error(), core::UserError::Icon::Error);
    };
    // Without a full header, the two reads below would run past the field.
    if (size < MDB_MEMO_OVERHEAD)
        throw damaged();
    const auto *h = reinterpret_cast<const unsigned char *>(header);
    const quint32 lengthAndFlags = little<quint32>(h);
    const qint64 length = lengthAndFlags & 0x3fffffff;
    const qint32 pageRow = little<qint32>(h + 4);
    // A value is never longer than the file that holds it.
    if (length > QFileInfo(m_file.path()).size())
        throw damaged();
    if (length == 0)
        return {};
    if (lengthAndFlags & 0x80000000u) {
        // Inline, in the row itself.
        if (size - MDB_MEMO_OVERHEAD < length)
            throw damaged();
        return QByteArray(header + MDB_MEMO_OVERHEAD, length);
    }
    QByteArray out;
    out.reserve(length);
    void *buf = nullptr;
    int offset = 0;
    size_t rowSize = 0;
    if (lengthAndFlags & 0x40000000u) {
        // On one page of long values.
        if (mdb_find_pg_row(mdb, pageRow, &buf, &offset, &rowSize) != 0 || qint64(rowSize) < length)
            throw damaged();
        out.append(static_cast<const char *>(buf) + offset, length);
        return out;
    }
    if ((lengthAndFlags & 0xc0000000u) != 0)
        throw damaged();
    // A chain of pages, each part led by the place of the next.
    qint32 next = pageRow;
    // Each pass adds at least one byte, since a part of 4 bytes or fewer is refused, so even a
    // chain that loops back on itself ends once the length is reached.
    while (out.size() < length) {
        if (next == 0 || mdb_find_pg_row(mdb, next, &buf, &offset, &rowSize) != 0 || rowSize <= 4)
            throw damaged();
        const auto *part = static_cast<const unsigned char *>(buf) + offset;
        next = little<qint32>(part);
        // The last part may hold more than is still due: for a length of 5000 and parts carrying
        // 2000 bytes each, the passes take 2000, 2000 and 1000.
        const qint64 take = qMin<qint64>(qint64(rowSize) - 4, length - out.size());
        out.append(reinterpret_cast<const char *>(part) + 4, take);
    }
    return out;
}

} // namespace velmora::legacy
