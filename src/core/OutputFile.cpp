#include "core/OutputFile.h"

#include "core/HeldFiles.h"
#include "core/Lookup.h"
#include "core/UserError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::core {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// A full disk often shows only as a failed write or close: the folder's free space tells.
bool folderFull(const QString &folder)
{
    struct statvfs st {};
    return ::statvfs(encoded(folder).constData(), &st) == 0 && st.f_bavail == 0;
}

bool syncFd(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL; // a filesystem that cannot sync
}

} // namespace

// A file that remembers a short or failed write: writers such as QPdfWriter and QImage do not
// all look at what each write returned.
class OutputFile::CheckedFile : public QFile {
  public:
    using QFile::QFile;
    bool failed() const { return m_failed; }
    int failedErrno() const { return m_errno; }

  protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        errno = 0;
        const qint64 written = QFile::writeData(data, length);
        if (written != length && !m_failed) {
            m_failed = true;
            m_errno = errno;
        }
        return written;
    }

  private:
    bool m_failed = false;
    int m_errno = 0;
};

QString OutputFile::reason(int error)
{
    static constexpr std::pair<int, QStringView> words[] = {
        {ENOSPC, u"磁盘空间不足"},  {EDQUOT, u"磁盘空间不足"}, {EACCES, u"没有写入权限"},
        {EPERM, u"没有写入权限"},   {EROFS, u"磁盘是只读的"},  {ENOENT, u"文件夹不存在"},
        {ENOTDIR, u"文件夹不存在"}, {EIO, u"磁盘读写错误"},    {ENAMETOOLONG, u"文件名太长"},
        {EISDIR, u"这是一个文件夹"}};
    return textOf(words, error, QString::fromLocal8Bit(std::strerror(error)));
}

QString OutputFile::failure(const QString &target, const QString &why)
{
    return u"无法写入文件 %1：%2。"_s.arg(shown(target), why);
}

QString OutputFile::refusal(const QString &target)
{
    if (target.trimmed().isEmpty())
        return u"没有指定输出文件。"_s;
    if (HeldFiles::isHeld(target))
        return u"%1 是正在使用的数据库文件，不能用作输出文件。"_s.arg(shown(target));
    struct stat st {};
    if (::lstat(encoded(target).constData(), &st) == 0 || ::stat(encoded(target).constData(), &st) == 0) {
        // A link to a regular file is written as the file it names would be: replaced.
        struct stat followed {};
        const bool resolves = ::stat(encoded(target).constData(), &followed) == 0;
        const mode_t mode = resolves ? followed.st_mode : st.st_mode;
        if (S_ISDIR(mode))
            return u"%1 是文件夹，不能用作输出文件。"_s.arg(shown(target));
        if (resolves && !S_ISREG(mode))
            return u"%1 不是普通文件（是设备、管道或套接字），不能用作输出文件。"_s.arg(shown(target));
    }
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir())
        return failure(target, reason(ENOENT));
    return {};
}

OutputFile::OutputFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    if (const QString r = refusal(target); !r.isEmpty())
        throw UserError(r);
    // The target may be a link: the file takes the name the link points to.
    QString final = m_target;
    const QFileInfo info(m_target);
    if (info.isSymLink() && info.exists())
        final = info.canonicalFilePath();
    const QFileInfo where(final);
    const QString folder = where.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            QDir(folder).filePath(u"."_s + where.fileName() + u".velmora-"_s +
                                  QString::number(QRandomGenerator::global()->generate(), 36));
        const int fd = ::open(encoded(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw UserError(failure(m_target, folderFull(folder) ? reason(ENOSPC) : reason(errno)));
        }
        ::close(fd);
        m_temporary = candidate;
        break;
    }
    if (m_temporary.isEmpty())
        throw UserError(failure(m_target, reason(EEXIST)));
    m_renameTo = final;
}

OutputFile::~OutputFile()
{
    m_file.reset();
    if (!m_committed && !m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

QFile &OutputFile::device()
{
    if (!m_file) {
        m_file = std::make_unique<CheckedFile>(m_temporary);
        // Unbuffered: each write reaches the system at once, so a failure is seen where it happens.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            fail(m_file->errorString());
    }
    return *m_file;
}

void OutputFile::fail(const QString &why)
{
    const QString folder = QFileInfo(m_temporary).absolutePath();
    const QString text = folderFull(folder) ? reason(ENOSPC) : why;
    m_file.reset();
    QFile::remove(m_temporary);
    m_temporary.clear();
    throw UserError(failure(m_target, text));
}

void OutputFile::commit()
{
    if (m_committed)
        return;
    if (m_temporary.isEmpty())
        throw UserError(failure(m_target, u"文件没有写完"_s));
    if (m_file) {
        const bool flushed = m_file->flush();
        if (m_file->failed())
            fail(m_file->failedErrno() != 0 ? reason(m_file->failedErrno()) : m_file->errorString());
        if (!flushed || m_file->error() != QFileDevice::NoError)
            fail(m_file->errorString());
        if (!syncFd(m_file->handle()))
            fail(reason(errno));
        m_file->close();
        if (m_file->error() != QFileDevice::NoError)
            fail(m_file->errorString());
        m_file.reset();
    } else {
        const int fd = ::open(encoded(m_temporary).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fail(reason(errno));
        const bool synced = syncFd(fd);
        const int e = errno;
        ::close(fd);
        if (!synced)
            fail(reason(e));
    }
    struct stat st {};
    if (::stat(encoded(m_temporary).constData(), &st) != 0 || st.st_size == 0)
        fail(u"没有写入任何内容"_s);
    // The mode an ordinary new file gets (the temporary was made 0666 less the umask).
    if (::rename(encoded(m_temporary).constData(), encoded(m_renameTo).constData()) != 0)
        fail(reason(errno));
    m_committed = true;
    const int dir = ::open(encoded(QFileInfo(m_renameTo).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace velmora::core
