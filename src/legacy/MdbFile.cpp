#include "legacy/MdbFile.h"

#include "core/InputFile.h"
#include "core/Lookup.h"
#include "core/Texts.h"
#include "core/UserError.h"
#include "legacy/JetText.h"
#include "legacy/MdbTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// libmdb's header opens extern "C" around its own includes, glib's among them, which C++
// refuses for glib's templates: glib comes first, on its own.
#include <glib.h>
#include <mdbtools.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::legacy {

namespace {

// Jet keeps a file under 2 GB.
constexpr qint64 MaxFileSize = qint64(2) * 1024 * 1024 * 1024;

MdbHandle *mdbOf(void *handle)
{
    return static_cast<MdbHandle *>(handle);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

[[noreturn]] void refuse(const QString &message)
{
    throw core::UserError(message, core::texts::error(), core::UserError::Icon::Error);
}

// The checks libmdb does not make, before it reads anything: it takes any file for a
// database and a cut one reads as a shorter one.
MdbFile::Format checkHeader(const QString &path)
{
    // Not opened at all when it is no regular file, or the store this process holds open
    // (closing any descriptor of it would drop the store's locks).
    const QString problem =
        core::InputFile::problem(path, core::InputFile::DatabaseLimit, u"旧版数据库文件"_s);
    if (!problem.isEmpty())
        refuse(problem);
    const QFileInfo info(path);
    if (info.size() > MaxFileSize)
        refuse(u"文件 %1 有 %2 字节，超过了 Access 数据库的最大长度（2 GB），不是 Access 数据库文件。"_s.arg(
            native(path), QString::number(info.size())));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(u"文件 %1 不能读取：%2"_s.arg(native(path), file.errorString()));
    const QByteArray head = file.read(0x20);
    file.close();
    if (head.startsWith(QByteArrayView("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)))
        refuse(u"文件 %1 是加密的 Access 数据库（或者是其他 Office 文件），不能读取。"
               u"如果旧版数据库设置了密码，请先在 Access 中撤销数据库密码，再导入。"_s.arg(native(path)));
    const bool jet = head.mid(4, 16) == QByteArrayView("Standard Jet DB\0", 16);
    const bool ace = head.mid(4, 16) == QByteArrayView("Standard ACE DB\0", 16);
    if (head.size() < 0x18 || head.left(4) != QByteArrayView("\0\1\0\0", 4) || (!jet && !ace))
        refuse(u"文件 %1 不是 Access 数据库文件（.mdb）。"_s.arg(native(path)));
    const auto *v = reinterpret_cast<const unsigned char *>(head.constData() + 0x14);
    const quint32 version =
        quint32(v[0]) | (quint32(v[1]) << 8) | (quint32(v[2]) << 16) | (quint32(v[3]) << 24);
    MdbFile::Format format;
    if (version == MDB_VER_JET3)
        format = MdbFile::Format::Jet3;
    else if (version == MDB_VER_JET4)
        format = MdbFile::Format::Jet4;
    else if (version >= MDB_VER_ACCDB_2007 && version <= MDB_VER_ACCDB_2019)
        format = MdbFile::Format::Ace;
    else
        refuse(u"文件 %1 的 Access 版本（%2）无法识别，不能导入。"_s.arg(native(path)).arg(version));
    const qint64 page = format == MdbFile::Format::Jet3 ? 2048 : 4096;
    if (info.size() < 2 * page || info.size() % page != 0)
        refuse(
            u"文件 %1 不完整（%2 字节，不是整数个 %3 字节的页），可能在复制时被截断了。"
            u"请关闭旧版程序，重新复制 trfp.mdb 后再导入。"_s.arg(native(path), QString::number(info.size()))
                .arg(page));
    return format;
}

// A name as libmdb hands it over: UTF-8 of the Unicode name (Jet 4), or for a Jet 3 file the
// bytes of the code page, passed through as Latin-1 (see the constructor).
QByteArray rawName(const char *name)
{
    return QString::fromUtf8(name).toLatin1();
}

} // namespace

MdbFile::MdbFile(const QString &path, const QString &charset, const QSet<QString> &knownNames)
    : m_path(path), m_format(checkHeader(path))
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        refuse(damagedMessage(u"文件头"_s));
    m_mdb.reset(mdb);
    if (m_format == Format::Jet3) {
        // Texts and names are decoded here, in the code page chosen below: libmdb passes the
        // bytes on unchanged as Latin-1.
        mdb_iconv_close(mdb);
        mdb->iconv_in = iconv_open("UTF-8", "ISO-8859-1");
        mdb->iconv_out = iconv_open("ISO-8859-1", "UTF-8");
    }
    GPtrArray *catalog = mdb_read_catalog(mdb, MDB_TABLE);
    if (!catalog)
        refuse(damagedMessage(u"表的目录"_s));
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            m_entries << entry;
    }
    if (m_format == Format::Jet3) {
        QString choice = codePageChoice(charset);
        if (choice.isEmpty()) {
            // The field names too: table names alone may be few, or in ASCII.
            QList<QByteArray> names;
            for (void *e : std::as_const(m_entries)) {
                names << rawName(static_cast<MdbCatalogEntry *>(e)->object_name);
                MdbTableDef *t = mdb_read_table(static_cast<MdbCatalogEntry *>(e));
                if (!t)
                    continue;
                mdb_read_columns(t);
                for (guint c = 0; c < t->num_cols; ++c)
                    names << rawName(static_cast<MdbColumn *>(g_ptr_array_index(t->columns, c))->name);
                mdb_free_tabledef(t);
            }
            choice = chooseCodePage(names, knownNames, codePageChoices());
        }
        m_codePage = std::make_unique<CodePage>(choice);
    }
    for (void *e : std::as_const(m_entries))
        m_tableNames << decodeName(static_cast<MdbCatalogEntry *>(e)->object_name);
}

MdbFile::~MdbFile() = default;

void MdbFile::Closer::operator()(void *handle) const
{
    mdb_close(mdbOf(handle));
}

QString MdbFile::formatName() const
{
    static constexpr std::pair<Format, QStringView> names[] = {{Format::Jet3, u"Access 97（Jet 3）"},
                                                               {Format::Jet4, u"Access 2000–2003（Jet 4）"},
                                                               {Format::Ace, u"Access 2007 及以后（ACE）"}};
    return core::textOf(names, m_format);
}

QString MdbFile::codePage() const
{
    return m_codePage ? m_codePage->choice() : QString();
}

QString MdbFile::damagedMessage(const QString &what) const
{
    return u"文件 %1 已损坏，读不出%2。请先用 Access 的“压缩和修复数据库”修复它，或者重新复制旧版的 "
           u"trfp.mdb，"
           u"再导入。"_s.arg(native(m_path), what);
}

QString MdbFile::decodeName(const char *name)
{
    if (m_format != Format::Jet3)
        return QString::fromUtf8(name);
    return m_codePage->decode(rawName(name));
}

QString MdbFile::decodeText(const char *data, int size)
{
    if (m_format != Format::Jet3)
        return jet4Text(QByteArrayView(data, size));
    return m_codePage->decode(QByteArrayView(data, size));
}

std::unique_ptr<LegacyTable> MdbFile::table(const QString &name)
{
    const qsizetype at = m_tableNames.indexOf(name);
    if (at < 0)
        return nullptr;
    MdbTableDef *t = mdb_read_table(static_cast<MdbCatalogEntry *>(m_entries.at(at)));
    if (!t)
        refuse(damagedMessage(u"表 %1 的定义"_s.arg(name)));
    return std::make_unique<MdbTable>(*this, t);
}

} // namespace velmora::legacy
