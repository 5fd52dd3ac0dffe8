#include "data/Backup.h"

#include "data/Database.h"
#include "data/IniFile.h"
#include "data/Schema.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino; }
};

// The identity of the file a path leads to (links followed), whatever the path's spelling.
std::optional<FileId> identityOf(const QString &path)
{
    struct stat st {};
    if (::stat(encoded(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The journal files SQLite keeps beside a database; writing over one corrupts the database.
const QStringList &journalSuffixes()
{
    static const QStringList suffixes{u"-wal"_s, u"-shm"_s, u"-journal"_s};
    return suffixes;
}

// A marker in the names of copies being written. They are hidden files, so a crash never
// leaves anything that looks like a finished backup.
const QString &partialMark()
{
    static const QString mark = u".velmora-partial-"_s;
    return mark;
}

// The process of a partial copy ("…velmora-partial-PID-UUID") has ended, or the copy is old.
bool stalePartial(const QFileInfo &info)
{
    const QString name = info.fileName();
    const qsizetype at = name.indexOf(partialMark());
    if (at < 0)
        return false;
    if (info.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600)
        return true;
    bool ok = false;
    const qint64 pid = name.mid(at + partialMark().size()).section(u'-', 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void removeStalePartials(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList({u".*"_s + partialMark() + u'*'},
                                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : entries)
        if (stalePartial(info))
            QFile::remove(info.absoluteFilePath());
}

void removePartial(const QString &partial)
{
    QFile::remove(partial);
    for (const QString &suffix : journalSuffixes())
        QFile::remove(partial + suffix);
}

// Flushes a file (or a folder entry) to the disk, so a power cut after the rename finds the
// whole copy under its name.
bool syncPath(const QString &path, bool folder)
{
    const int fd = ::open(encoded(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return u"velmora_backup_%1"_s.arg(counter.fetchAndAddRelaxed(1) + 1);
}

// A read-only connection outside Database: it never creates, seeds, migrates or switches the
// journal mode of what it opens, and takes no write lock.
class ReadConnection {
  public:
    // immutable: the file is on read-only media and has no write-ahead log to read, so SQLite
    // is told that nothing can change it (it then needs no shared-memory file beside it).
    explicit ReadConnection(const QString &path, int busyTimeoutMs = 5000, bool immutable = false)
        : m_name(nextConnectionName()), m_path(path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        if (immutable) {
            db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + u"?immutable=1"_s);
            db.setConnectOptions(
                u"QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs));
        } else {
            db.setDatabaseName(path);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs));
        }
        if (!db.open())
            fail(db.lastError());
    }
    ~ReadConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    QSqlQuery exec(const QString &sql, const QVariantMap &params = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q.lastError());
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(it.key(), it.value());
        if (!q.exec())
            fail(q.lastError());
        return q;
    }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q = exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }

    // The first error's primary SQLite code, for the callers that tell a busy file from a damaged one.
    // The primary SQLite code of the last failure.
    int lastCode() const { return m_lastCode; }

    [[noreturn]] void fail(const QSqlError &e) const
    {
        const int code = e.nativeErrorCode().toInt() & 0xff;
        m_lastCode = code;
        QString text = e.databaseText().trimmed();
        if (text.isEmpty())
            text = e.driverText().trimmed();
        if (code == 5 || code == 6)
            throw DbError(u"数据库文件 %1 被其他程序锁定，现在不能读取。请稍后再试。"_s.arg(native(m_path)));
        if (code == 26)
            throw DbError(u"文件 %1 不是数据库文件。"_s.arg(native(m_path)));
        throw DbError(u"读取数据库文件 %1 时出错。\n详细信息：%2"_s.arg(native(m_path), text));
    }

  private:
    QString m_name;
    QString m_path;
    mutable int m_lastCode = 0;
};

// SQLite's code for a file it cannot open (here: a write-ahead-log file that cannot be made).
constexpr int CantOpen = 14;

// A connection on the live file, read-only. A database in WAL mode on read-only media (a CD,
// a write-protected USB disk) cannot get its shared-memory file, so SQLite cannot read it the
// usual way; without a write-ahead log left beside it, nothing can be missed by reading it as
// immutable. With one, its last saves are only in that log and a copy would lack them.
std::unique_ptr<ReadConnection> openLive(const QString &livePath, int busyTimeoutMs, int *version);

// The live file must be one of our databases before anything is copied from it.
void checkLiveFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(u"找不到数据库文件 %1。"_s.arg(native(info.absoluteFilePath())));
    if (!info.isFile())
        throw DbError(u"%1 不是数据库文件。"_s.arg(native(info.absoluteFilePath())));
    if (info.size() == 0)
        throw DbError(
            u"数据库文件 %1 是空文件，里面没有数据，无法备份。"_s.arg(native(info.absoluteFilePath())));
    // Whether it is a database at all is left to SQLite: this process may hold a connection to
    // the file, and closing a descriptor of it opened here would drop that connection's locks.
}

// The stored schema version of a file opened read-only: -1 without our version table.
int versionOf(ReadConnection &c)
{
    if (!c.scalar(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'velmora_schema'"_s)
             .isValid())
        return -1;
    const QVariant v = c.scalar(u"SELECT max(version) FROM velmora_schema"_s);
    return v.isNull() ? 0 : v.toInt();
}

std::unique_ptr<ReadConnection> openLive(const QString &livePath, int busyTimeoutMs, int *version)
{
    auto live = std::make_unique<ReadConnection>(livePath, busyTimeoutMs);
    try {
        *version = versionOf(*live);
        return live;
    } catch (const DbError &) {
        const QFileInfo folder(QFileInfo(livePath).absolutePath());
        if (live->lastCode() != CantOpen || folder.isWritable())
            throw;
    }
    live.reset();
    const QFileInfo wal(livePath + u"-wal"_s);
    if (wal.exists() && wal.size() > 0)
        throw DbError(u"数据库文件 %1 在只读的位置，它的日志文件 %2 里还有没有写进数据库的内容，"
                      u"在这里不能读取完整的数据，没有备份。请把这两个文件一起复制到可以写入的文件夹，"
                      u"用程序打开一次后再备份。"_s.arg(native(livePath), native(wal.absoluteFilePath())));
    live = std::make_unique<ReadConnection>(livePath, busyTimeoutMs, true);
    *version = versionOf(*live);
    return live;
}

// Refuses a target that is, or may become, the live database or one of its journals, and
// one that is not a regular file.
void checkTarget(const QString &livePath, const QString &target)
{
    struct stat st {};
    if (::lstat(encoded(target).constData(), &st) == 0) {
        const std::optional<FileId> id = identityOf(target);
        if (id && id == identityOf(livePath))
            throw DbError(u"备份文件不能是正在使用的数据库文件本身：%1"_s.arg(native(target)));
        for (const QString &suffix : journalSuffixes())
            if (id && id == identityOf(livePath + suffix))
                throw DbError(u"备份文件不能是数据库的日志文件：%1"_s.arg(native(target)));
        // The rename would replace a link, a device or a pipe, never write into it.
        if (!S_ISREG(st.st_mode))
            throw DbError(u"%1 不是普通文件，不能用作备份文件。"_s.arg(native(target)));
    }
    // A journal that does not exist yet may appear at any moment.
    const QFileInfo live(livePath);
    const QFileInfo t(target);
    const std::optional<FileId> liveFolder = identityOf(live.absolutePath());
    if (liveFolder && liveFolder == identityOf(t.absolutePath())) {
        for (const QString &suffix : journalSuffixes())
            if (t.fileName().compare(live.fileName() + suffix, Qt::CaseInsensitive) == 0)
                throw DbError(u"备份文件不能是数据库的日志文件：%1"_s.arg(native(target)));
    }
}

// Writes a consistent copy of the database open on `source` to `target` through a hidden
// partial file in the target's folder, moved over the target only when complete and on disk.
void copyInto(ReadConnection &source, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    removeStalePartials(folder);
    const QString partial = QDir(folder).filePath(u"."_s + QFileInfo(target).fileName() + partialMark() +
                                                  QString::number(::getpid()) + u'-' +
                                                  QUuid::createUuid().toString(QUuid::Id128));
    // Created empty first, so the copy (and its journal) is readable by its owner only.
    const int fd = ::open(encoded(partial).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DbError(u"备份文件夹 %1 不能写入。\n详细信息：%2"_s.arg(
            native(folder), QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
    try {
        source.exec(u"VACUUM INTO :file"_s, {{u":file"_s, partial}});
    } catch (const DbError &e) {
        removePartial(partial);
        // The copy could not be written: the live database is not to blame.
        struct statvfs st {};
        const bool full =
            source.lastCode() == 13 || (::statvfs(encoded(folder).constData(), &st) == 0 && st.f_bavail == 0);
        if (full)
            throw DbError(
                u"磁盘空间不足：备份文件 %1 没有写完，备份文件夹所在的磁盘已满。数据库本身没有受影响。"
                u"请腾出磁盘空间，或在 velmora.ini 的 [backup] 中把备份放到别的磁盘。"_s.arg(native(target)));
        if (source.lastCode() == 10 || source.lastCode() == 14)
            throw DbError(
                u"备份文件 %1 不能写入（备份文件夹 %2）。数据库本身没有受影响。\n详细信息：%3"_s.arg(
                    native(target), native(folder), e.message()));
        throw DbError(u"备份到 %1 没有完成。\n%2"_s.arg(native(target), e.message()));
    }
    if (!syncPath(partial, false)) {
        removePartial(partial);
        throw DbError(u"备份文件 %1 不能写入磁盘。"_s.arg(native(target)));
    }
    if (::rename(encoded(partial).constData(), encoded(target).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        removePartial(partial);
        throw DbError(u"备份文件 %1 不能写入。\n详细信息：%2"_s.arg(native(target), why));
    }
    syncPath(folder, true);
}

QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

QStringList tablesOf(Database &db, const QString &schema)
{
    QStringList names;
    QSqlQuery q =
        db.exec(u"SELECT name FROM "_s + schema +
                u".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"_s);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList columnsOf(Database &db, const QString &schema, const QString &table)
{
    QStringList names;
    QSqlQuery q = db.exec(u"SELECT name FROM pragma_table_info(:t, :s) ORDER BY cid"_s,
                          {{u"t"_s, table}, {u"s"_s, schema}});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Replaces every row of the open database with the backup's, in one transaction: other copies
// of the program see either the old or the restored content.
void replaceContent(Database &db, const QString &file)
{
    db.exec(u"ATTACH DATABASE :f AS restored"_s, {{u"f"_s, file}});
    try {
        Database::Transaction tx(db);
        // A backup from before the unique numbers may repeat one: its rows come back as they
        // were, and the indexes are built again from them (or the repeats are named).
        Schema::dropUniqueIndexes(db);
        const QStringList restoredTables = tablesOf(db, u"restored"_s);
        for (const QString &table : tablesOf(db, u"main"_s)) {
            // The search indexes follow their tables through the triggers.
            if (Schema::isSearchTable(table))
                continue;
            db.exec(u"DELETE FROM main."_s + quoted(table));
            if (!restoredTables.contains(table))
                continue;
            const QStringList restoredColumns = columnsOf(db, u"restored"_s, table);
            QStringList cols;
            for (const QString &c : columnsOf(db, u"main"_s, table))
                if (restoredColumns.contains(c))
                    cols << quoted(c);
            const QString list = cols.join(u", "_s);
            db.exec(u"INSERT INTO main."_s + quoted(table) + u" ("_s + list + u") SELECT "_s + list +
                    u" FROM restored."_s + quoted(table));
        }
        db.exec(u"DELETE FROM main.sqlite_sequence"_s);
        db.exec(
            u"INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM restored.sqlite_sequence"_s);
        Schema::updateIndexes(db);
        tx.commit();
    } catch (...) {
        try {
            db.exec(u"DETACH DATABASE restored"_s);
        } catch (const DbError &) {
            // The first failure is the one to report.
        }
        throw;
    }
    db.exec(u"DETACH DATABASE restored"_s);
}

// Puts the backup in place of a database file that is missing or damaged beyond use.
void replaceFile(const QString &livePath, const QString &file)
{
    ReadConnection source(file);
    const QString staging = livePath + u".restoring"_s;
    QFile::remove(staging);
    copyInto(source, staging);
    // A journal left by the damaged file would be replayed into the restored one.
    for (const QString &suffix : journalSuffixes())
        QFile::remove(livePath + suffix);
    if (::rename(encoded(staging).constData(), encoded(livePath).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(staging);
        throw DbError(u"数据库文件 %1 不能写入。\n详细信息：%2"_s.arg(native(livePath), why));
    }
    syncPath(QFileInfo(livePath).absolutePath(), true);
}

enum class LiveState { Missing, Sound, Damaged };

// Whether the current file can take the restored rows in place, or must be replaced as a file.
// A file that is only busy is reported as such, never replaced under another program.
LiveState liveState(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return LiveState::Missing;
    if (!info.isFile())
        throw DbError(u"%1 不是数据库文件，不能恢复到这里。"_s.arg(native(info.absoluteFilePath())));
    if (info.size() == 0)
        return LiveState::Damaged;
    // A file that is not a database fails in SQLite (never read by hand: see checkLiveFile).
    try {
        ReadConnection c(path);
        const QVariant check = c.scalar(u"PRAGMA quick_check"_s);
        if (check.toString() != u"ok"_s)
            return LiveState::Damaged;
        if (versionOf(c) < 0)
            throw DbError(
                u"数据库 %1 不是本系统的数据库（没有版本信息），不能恢复到这里。"_s.arg(native(path)));
    } catch (const DbError &e) {
        if (e.message().contains(u"锁定"_s) || e.message().contains(u"本系统"_s))
            throw;
        return LiveState::Damaged;
    }
    return LiveState::Sound;
}

} // namespace

QString postgresBackupMessage(const DbSettings &s, bool restore)
{
    const QString host = s.host.isEmpty() ? u"localhost"_s : s.host;
    const QString user = s.user.isEmpty() ? u"postgres"_s : s.user;
    const QString where = u"%1:%2/%3"_s.arg(host).arg(s.port).arg(s.databaseName);
    if (restore)
        return u"PostgreSQL 数据库 %1 请用服务器的 pg_restore 恢复，例如：pg_restore -h %2 -p %3 -U %4 --clean -d %5 备份文件。本程序没有做任何改动。"_s
            .arg(where, host)
            .arg(s.port)
            .arg(user, s.databaseName);
    return u"PostgreSQL 数据库 %1 请用服务器的 pg_dump 备份，例如：pg_dump -h %2 -p %3 -U %4 -Fc %5 > 备份文件"_s
        .arg(where, host)
        .arg(s.port)
        .arg(user, s.databaseName);
}

void backupTo(const DbSettings &settings, const QString &file)
{
    if (settings.driver == DbSettings::Driver::Postgres)
        throw DbError(postgresBackupMessage(settings, false));
    if (file.trimmed().isEmpty())
        throw DbError(u"没有指定备份文件。"_s);
    const QString livePath = QFileInfo(settings.path).absoluteFilePath();
    const QString target = QFileInfo(file).absoluteFilePath();
    checkLiveFile(livePath);
    checkTarget(livePath, target);
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw DbError(u"备份文件夹 %1 不存在或不能写入。"_s.arg(native(folder.absoluteFilePath())));

    int version = -1;
    const std::unique_ptr<ReadConnection> live = openLive(livePath, settings.busyTimeoutMs, &version);
    if (version < 0)
        throw DbError(u"数据库 %1 不是本系统的数据库（没有版本信息），不能备份。"_s.arg(native(livePath)));
    copyInto(*live, target);
}

void backupTo(Database &db, const QString &file)
{
    backupTo(db.settings(), file);
}

namespace {

// checkBackupFile, giving the backup's schema version (older versions are upgraded on restore).
int checkedBackupVersion(const QString &file)
{
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    if (!info.exists())
        throw DbError(u"找不到备份文件 %1。"_s.arg(native(path)));
    if (!info.isFile())
        throw DbError(u"%1 不是普通文件，不能用作备份文件。"_s.arg(native(path)));
    const QString notDatabase = u"文件 %1 不是数据库文件，不能恢复。"_s.arg(native(path));
    if (info.size() == 0)
        throw DbError(notDatabase);
    if (Database::isOpenInThisProcess(path))
        throw DbError(u"备份文件不能是正在使用的数据库文件本身：%1"_s.arg(native(path)));
    // A file that is not a database is told by SQLite (its header), never read here by hand.
    ReadConnection c(path);
    QString check;
    try {
        QSqlQuery q = c.exec(u"PRAGMA integrity_check"_s);
        QStringList problems;
        while (q.next() && problems.size() < 5)
            problems << q.value(0).toString();
        check = problems.join(u'\n');
    } catch (const DbError &e) {
        if (c.lastCode() == 26)
            throw DbError(notDatabase);
        check = e.message();
    }
    if (check != u"ok"_s)
        throw DbError(u"备份文件 %1 已损坏，不能恢复。\n详细信息：%2"_s.arg(native(path), check));
    const int version = versionOf(c);
    if (version < 0)
        throw DbError(u"文件 %1 不是本系统的数据库（没有版本信息），不能恢复。"_s.arg(native(path)));
    if (version > Schema::currentVersion)
        throw DbError(u"备份文件 %1 的版本（%2）与本程序的版本（%3）不同，不能恢复。"_s.arg(
            native(path), QString::number(version), QString::number(Schema::currentVersion)));
    return version;
}

// A name in `folder` that no file has, taken at once (an empty file with the owner's rights
// only), so that two restores in one second, or two programs, never keep their copies under
// one name.
QString reserveName(const QString &folder, const QString &base, const QString &suffix)
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = QDir(folder).filePath(base + (n == 1 ? QString() : u"-%1"_s.arg(n)) + suffix);
        const int fd = ::open(encoded(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    throw DbError(u"不能在备份文件夹 %1 中保留当前数据库的副本，没有恢复。"_s.arg(native(folder)));
}

// Holds locks on a database file's and its shared-memory file's lock bytes, where SQLite's
// connections keep theirs while they are open: taking them fails while any other program is
// connected in WAL mode, and keeps new ones out until the file has been replaced. Only for a
// process without a connection to the file (closing these descriptors drops its locks).
class ReplaceLock {
  public:
    // False when another program holds the file.
    bool take(const QString &livePath)
    {
        // SQLite's lock bytes: the pending byte at 1 GiB, then the reserved byte and 510 shared bytes.
        constexpr off_t PendingByte = 0x40000000;
        if (!lock(m_db, livePath, PendingByte, 512))
            return false;
        // 120-127: the log's locks; 128: the byte each connection holds while it is open.
        if (QFileInfo::exists(livePath + u"-shm"_s) && !lock(m_shm, livePath + u"-shm"_s, 120, 9))
            return false;
        return true;
    }
    ~ReplaceLock()
    {
        for (const int fd : {m_db, m_shm})
            if (fd >= 0)
                ::close(fd);
    }

  private:
    static bool lock(int &fd, const QString &path, off_t start, off_t length)
    {
        fd = ::open(encoded(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT;
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = start;
        fl.l_len = length;
        return ::fcntl(fd, F_SETLK, &fl) == 0;
    }

    int m_db = -1;
    int m_shm = -1;
};

const QString &othersConnectedMessage()
{
    static const QString text = u"请先关闭其他电脑上的程序，再恢复数据库。"_s;
    return text;
}

} // namespace

void checkBackupFile(const QString &file)
{
    checkedBackupVersion(file);
}

QString restoreFrom(const DbSettings &settings, const QString &file, const QString &keepFolder)
{
    if (settings.driver == DbSettings::Driver::Postgres)
        throw DbError(postgresBackupMessage(settings, true));
    const QString livePath = QFileInfo(settings.path).absoluteFilePath();
    const QString backup = QFileInfo(file).absoluteFilePath();
    const std::optional<FileId> backupId = identityOf(backup);
    if (backupId && backupId == identityOf(livePath))
        throw DbError(u"备份文件不能是正在使用的数据库文件本身：%1"_s.arg(native(backup)));
    const int version = checkedBackupVersion(backup);

    const LiveState state = liveState(livePath);
    // A file that must be replaced as a whole is replaced only while no one has it open: a
    // workstation still connected would go on saving into the old, unlinked file.
    ReplaceLock replaceLock;
    if (state == LiveState::Damaged &&
        (Database::isOpenInThisProcess(livePath) || !replaceLock.take(livePath)))
        throw DbError(othersConnectedMessage());

    const QString base = QFileInfo(livePath).completeBaseName() + u"-恢复前-"_s +
                         QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString kept;
    if (state != LiveState::Missing) {
        if (!QDir().mkpath(keepFolder))
            throw DbError(u"无法建立备份文件夹 %1。"_s.arg(native(keepFolder)));
        kept = reserveName(keepFolder, base, u".db"_s);
        try {
            if (state == LiveState::Sound) {
                backupTo(settings, kept);
            } else {
                // A damaged file is kept as it is, with its write-ahead log. No connection of
                // this process has it open (checked above), so plain file copies are safe.
                QFile::remove(kept);
                for (const QString &suffix : {QString(), u"-wal"_s}) {
                    if (QFile::exists(livePath + suffix) && !QFile::copy(livePath + suffix, kept + suffix))
                        throw DbError(
                            u"不能保留当前数据库文件的副本 %1，没有恢复。"_s.arg(native(kept + suffix)));
                    QFile::setPermissions(kept + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                }
            }
        } catch (...) {
            QFile::remove(kept);
            throw;
        }
    }

    // A backup of an earlier version is brought up to this one on a copy, as opening it would.
    QString source = backup;
    QString upgraded;
    const auto dropUpgraded = [&] {
        if (upgraded.isEmpty())
            return;
        for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s})
            QFile::remove(upgraded + suffix);
    };
    try {
        if (version < Schema::currentVersion) {
            const QString folder =
                state == LiveState::Missing ? QFileInfo(livePath).absolutePath() : keepFolder;
            upgraded = QDir(folder).filePath(u"."_s + QFileInfo(livePath).completeBaseName() + u"-升级-"_s +
                                             QUuid::createUuid().toString(QUuid::Id128) + u".db"_s);
            {
                ReadConnection from(backup);
                copyInto(from, upgraded);
            }
            DbSettings u;
            u.path = upgraded;
            u.createIfMissing = false;
            u.singleWorkstation = true; // a copy of our own, in whatever folder the backups are kept
            Database::open(u);          // upgrades, then closes
            source = upgraded;
        }
        if (state == LiveState::Sound) {
            DbSettings s = settings;
            s.createIfMissing = false;
            auto db = Database::open(s);
            replaceContent(*db, source);
        } else {
            replaceFile(livePath, source);
        }
    } catch (...) {
        dropUpgraded();
        throw;
    }
    dropUpgraded();
    return kept;
}

AutoBackup::AutoBackup(const DbSettings &settings, QString folder, Clock clock)
    : m_settings(settings), m_folder(std::move(folder)),
      m_baseName(QFileInfo(settings.path).completeBaseName()),
      m_clock(clock ? std::move(clock) : Clock([] { return QDate::currentDate(); }))
{
}

QString AutoBackup::folderFor(const DbSettings &settings, const QString &homeDir)
{
    if (settings.driver != DbSettings::Driver::Sqlite)
        return {};
    const QString defaultFolder = QDir(QFileInfo(settings.path).absolutePath()).filePath(u"backup"_s);
    const QDir home(homeDir);
    const IniFile ini = IniFile::load(home.filePath(u"velmora.ini"_s));
    if (!ini.flag(u"backup"_s, u"auto"_s, true))
        return {};
    const QString folder = ini.value(u"backup"_s, u"folder"_s);
    return folder.isEmpty() ? defaultFolder : QDir::cleanPath(home.absoluteFilePath(folder));
}

QString AutoBackup::fileFor(const QDate &day) const
{
    return QDir(m_folder).filePath(m_baseName + u'-' + day.toString(u"yyyyMMdd"_s) + u".db"_s);
}

bool AutoBackup::dueToday() const
{
    return !QFileInfo::exists(fileFor(m_clock()));
}

QString AutoBackup::run()
{
    if (!QDir().mkpath(m_folder))
        throw DbError(u"无法建立备份文件夹 %1。"_s.arg(native(m_folder)));
    const QString file = fileFor(m_clock());
    backupTo(m_settings, file);
    rotate();
    return file;
}

QStringList AutoBackup::rotate() const
{
    const QRegularExpression pattern(u"^"_s + QRegularExpression::escape(m_baseName) + u"-(\\d{8})\\.db$"_s);
    QMap<QDate, QString> copies; // by day, oldest first
    for (const QString &name : QDir(m_folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const QDate day = QDate::fromString(m.captured(1), u"yyyyMMdd"_s);
        if (day.isValid())
            copies.insert(day, QDir(m_folder).filePath(name));
    }
    QSet<QDate> keep;
    QSet<int> months; // year * 12 + month of the monthly copies kept
    int daily = 0;
    for (auto it = copies.constEnd(); it != copies.constBegin();) {
        --it;
        const QDate day = it.key();
        if (daily < KeepDaily) {
            keep.insert(day);
            ++daily;
        }
        // The newest copy of a month stands for that month.
        const int month = day.year() * 12 + day.month();
        if (!months.contains(month) && months.size() < KeepMonthly) {
            months.insert(month);
            keep.insert(day);
        }
    }
    QStringList deleted;
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it)
        if (!keep.contains(it.key()) && QFile::remove(it.value()))
            deleted << it.value();
    return deleted;
}

} // namespace velmora::data
