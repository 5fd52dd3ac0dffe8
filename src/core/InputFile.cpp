/*
 * Loads a whole file into memory after checking its kind and size twice: by path before opening,
 * then on the open descriptor, because the path may lead to something else by then. Both checks
 * use kindProblem, whose empty result means acceptable, and reason puts errno into words. Each
 * failure in read goes through one lambda that fills the error text and returns nullopt.
 */
#include "core/InputFile.h"

#include "core/HeldFiles.h"
#include "core/Lookup.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::core {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString sizeText(qint64 bytes)
{
    // Whole units, rounded down: 1536 KB shows as "1 MB", and anything under 1024 bytes as "0 KB".
    if (bytes >= 1024LL * 1024 * 1024)
        return u"%1 GB"_s.arg(bytes / (1024LL * 1024 * 1024));
    if (bytes >= 1024 * 1024)
        return u"%1 MB"_s.arg(bytes / (1024 * 1024));
    return u"%1 KB"_s.arg(bytes / 1024);
}

QString kindProblem(const struct stat &st, const QString &path, qint64 limit, const QString &what)
{
    if (S_ISDIR(st.st_mode))
        return u"%1 %2 是文件夹，不是文件。"_s.arg(what, shown(path));
    if (!S_ISREG(st.st_mode))
        return u"%1 %2 不是普通文件（是设备、管道或套接字），不能读取。"_s.arg(what, shown(path));
    // The limit is inclusive: a file of exactly that many bytes passes.
    if (st.st_size > limit)
        return u"%1 %2 太大（超过 %3），不能读取。"_s.arg(what, shown(path), sizeText(limit));
    return {};
}

QString reason(int error)
{
    static constexpr std::pair<int, QStringView> words[] = {{ENOENT, u"文件不存在"},
                                                            {ENOTDIR, u"文件不存在"},
                                                            {EACCES, u"没有读取权限"},
                                                            {EPERM, u"没有读取权限"},
                                                            {EIO, u"磁盘读取错误"}};
    // The fallback text is a temporary, but it lives until the call ends and textOf returns its
    // own copy.
    return textOf(words, error, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QString InputFile::problem(const QString &path, qint64 limit, const QString &what)
{
    // Opened and closed here, the program's own database would lose its locks.
    if (HeldFiles::isHeld(path))
        return u"%1 %2 是正在使用的数据库文件，不能这样读取。"_s.arg(what, shown(path));
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return u"无法打开%1 %2：%3。"_s.arg(what, shown(path), reason(errno));
    return kindProblem(st, path, limit, what);
}

std::optional<QByteArray> InputFile::read(const QString &path, qint64 limit, const QString &what,
                                          QString *error)
{
    const auto fail = [&](const QString &text) -> std::optional<QByteArray> {
        // The caller may pass null when it does not want the reason.
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (const QString p = problem(path, limit, what); !p.isEmpty())
        return fail(p);
    // Not blocking: what stands there may have been swapped for a FIFO since the check.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(u"%1 %2 不能读取：%3。"_s.arg(what, shown(path), reason(errno)));
    // Asks the descriptor, not the path, so the file examined is the one that will be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !kindProblem(st, path, limit, what).isEmpty()) {
        const QString p = kindProblem(st, path, limit, what);
        ::close(fd);
        return fail(p.isEmpty() ? u"%1 %2 不能读取。"_s.arg(what, shown(path)) : p);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray data;
    // Only a hint: the loop reads to the end of the file, whatever size was reported.
    data.reserve(qsizetype(st.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before any data arrived, so reading again loses nothing.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            const int e = errno;
            ::close(fd);
            return fail(u"%1 %2 读取时出错：%3。"_s.arg(what, shown(path), reason(e)));
        }
        // An empty file ends here on the first pass and gives an empty array, which is not
        // nullopt.
        if (n == 0)
            break;
        // A file that grows past its limit while being read.
        if (data.size() + n > limit) {
            ::close(fd);
            return fail(u"%1 %2 太大（超过 %3），不能读取。"_s.arg(what, shown(path), sizeText(limit)));
        }
        // Data never grows past the limit: with 1 MB, sixteen full buffers fit and one more byte
        // is refused.
        data.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return data;
}

} // namespace velmora::core
