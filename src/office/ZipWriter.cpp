#include "office/ZipWriter.h"

#include "core/UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// Bit 11 of a part's flags: its name is UTF-8.
constexpr uLong Utf8Names = 1u << 11;

core::UserError failed(const QString &path, const QString &why)
{
    return core::UserError(u"文件 %1 不能写入：%2"_s.arg(QDir::toNativeSeparators(path), why), u"错误提示"_s,
                           core::UserError::Icon::Error);
}

} // namespace

ZipWriter::ZipWriter(const QString &path) : m_path(QFileInfo(path).absoluteFilePath())
{
    struct stat st {};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw failed(m_path, u"它不是普通文件"_s);
    // Created by QTemporaryFile under a name no one else uses, for the owner only.
    QTemporaryFile partial(QDir(QFileInfo(m_path).absolutePath())
                               .filePath(u"."_s + QFileInfo(m_path).fileName() + u".XXXXXX"_s));
    partial.setAutoRemove(false);
    if (!partial.open())
        throw failed(m_path, partial.errorString());
    m_partial = partial.fileName();
    partial.close();
    m_zip = zipOpen64(QFile::encodeName(m_partial).constData(), APPEND_STATUS_CREATE);
    if (!m_zip) {
        QFile::remove(m_partial);
        throw failed(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

ZipWriter::~ZipWriter()
{
    if (m_zip) {
        zipClose(static_cast<zipFile>(m_zip), nullptr);
        QFile::remove(m_partial);
    }
}

void ZipWriter::add(const QString &name, const QByteArray &data, const QDateTime &modified)
{
    zip_fileinfo info{};
    const QDate d = modified.date();
    const QTime t = modified.time();
    info.tmz_date = {uInt(t.second()), uInt(t.minute()),    uInt(t.hour()),
                     uInt(d.day()),    uInt(d.month() - 1), uInt(d.year())};
    const QByteArray utf8 = name.toUtf8();
    auto *zip = static_cast<zipFile>(m_zip);
    if (zipOpenNewFileInZip4_64(zip, utf8.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 0, Utf8Names, data.size() >= 0xffffffffLL) != ZIP_OK ||
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK)
        throw failed(m_path, u"写入 %1 时出错（磁盘已满？）"_s.arg(name));
}

void ZipWriter::finish()
{
    const int closed = zipClose(static_cast<zipFile>(m_zip), nullptr);
    m_zip = nullptr;
    if (closed != ZIP_OK) {
        QFile::remove(m_partial);
        throw failed(m_path, u"写入时出错（磁盘已满？）"_s);
    }
    if (std::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(m_partial);
        throw failed(m_path, why);
    }
}

} // namespace velmora::office
