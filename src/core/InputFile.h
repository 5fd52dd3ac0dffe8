#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora::core {

// The one rule for every file the program reads that a user names or can replace (settings,
// data for a report, templates, pictures, workbooks, backups): it must be a regular file (links
// followed) of at most `limit` bytes. A directory, device, FIFO or socket is refused at once,
// without being opened for long (a FIFO would hang the program, /dev/zero would fill its memory).
class InputFile {
  public:
    // The limits of each kind of file.
    static constexpr qint64 SettingsLimit = 1024 * 1024;         // velmora.ini
    static constexpr qint64 DataLimit = 256LL * 1024 * 1024;     // JSON data of a trial print
    static constexpr qint64 TemplateLimit = 16LL * 1024 * 1024;  // report templates
    static constexpr qint64 PictureLimit = 32LL * 1024 * 1024;   // pictures
    static constexpr qint64 WorkbookLimit = 512LL * 1024 * 1024; // .xls, .xlsx, .csv
    static constexpr qint64 DatabaseLimit = 1LL << 46;           // a backup or an old database

    // Why `path` cannot be read as `what` ("设置文件", "数据文件", ...), in one Chinese sentence
    // naming it; empty when it is a regular file within the limit. Only stats the path.
    static QString problem(const QString &path, qint64 limit, const QString &what);
    // The whole content, or nullopt with *error set to the reason (as problem() gives it, or
    // the open or read failure).
    static std::optional<QByteArray> read(const QString &path, qint64 limit, const QString &what,
                                          QString *error);
};

} // namespace velmora::core
