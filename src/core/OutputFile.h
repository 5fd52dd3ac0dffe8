#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace velmora::core {

// The one way the program writes a file the user named (PDF, CSV, .xlsx, PNG): the target must
// be a regular file or not exist yet (a directory, device, FIFO or socket is refused, and so is
// the database in use); the content goes into a temporary file beside the target, and only a
// complete file that is on the disk takes the target's name. Any failure says which file and
// why in Chinese ("磁盘空间不足", "没有写入权限", …) by throwing core::UserError; an older file of
// that name is then left as it was, and the temporary file goes.
class OutputFile {
  public:
    // Checks the target and creates the temporary file. Throws UserError.
    explicit OutputFile(const QString &target);
    // Removes the temporary file unless commit() succeeded.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const QString &target() const { return m_target; }
    // For writers that open a file by name themselves (libxlsxwriter): the temporary file.
    const QString &temporaryPath() const { return m_temporary; }
    // The temporary file, open for writing.
    QFile &device();
    // Puts the finished file in place: flushes, checks for write errors and an empty file,
    // syncs, renames. Throws UserError.
    void commit();

    // Why `target` cannot be written to, or empty. Only stats.
    static QString refusal(const QString &target);
    // The reason in words for an errno value.
    static QString reason(int error);
    // "无法写入文件 …：reason" for the file named.
    static QString failure(const QString &target, const QString &reason);

  private:
    [[noreturn]] void fail(const QString &why);

    QString m_target;
    QString m_temporary;
    QString m_renameTo; // the target, or the file a link at the target names
    class CheckedFile;
    std::unique_ptr<CheckedFile> m_file;
    bool m_committed = false;
};

} // namespace velmora::core
