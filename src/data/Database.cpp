#include "data/Database.h"

#include "core/HeldFiles.h"
#include "data/FileSystemKind.h"
#include "data/FoldedLike.h"
#include "data/NameCollation.h"
#include "data/PostgresDialect.h"
#include "data/Schema.h"
#include "data/SqliteDialect.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QtDebug>

#include <QSqlDriver>
#include <fcntl.h>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

// Primary SQLite result codes that get their own message.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADb = 26
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString lockedMessage(const QString &path)
{
    return u"数据库文件 %1 被其他程序锁定，现在不能使用。请稍后再试，或关闭占用它的程序。"_s.arg(
        nativePath(path));
}

QString readOnlyMessage(const QString &path)
{
    return u"数据库文件 %1 是只读的，不能写入。请去掉它的只读属性，或把它复制到可以写入的位置。"_s.arg(
        nativePath(path));
}

QString folderMessage(const QString &folder, const QString &path)
{
    return u"文件夹 %1 不能写入，无法使用数据库文件 %2。请检查这个文件夹的写入权限。"_s.arg(
        nativePath(folder), nativePath(path));
}

// What was being done was not stored; nothing stored before is harmed (the transaction is
// rolled back whole). Said in words the shop can act on.
QString diskFullMessage(const QString &where)
{
    return u"磁盘空间不足：数据库 %1 所在的磁盘已满，刚才的操作没有保存（以前保存的数据没有受影响）。"
           u"请删除磁盘上不需要的文件，腾出空间后再试。"_s.arg(where);
}

// A full disk often shows up as an I/O error (the log could not grow): the folder's free space tells.
bool folderFull(const QString &path)
{
    struct statvfs st {};
    return ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) == 0 &&
           st.f_bavail == 0;
}

QString notDatabaseMessage(const QString &path)
{
    return u"文件 %1 不是数据库文件。"_s.arg(nativePath(path));
}

// Prefers the database's own text and falls back on the driver's; the result may still be empty.
QString driverText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

// Marked read-only when no one may write it: the check holds for an administrator too,
// who could otherwise write a file the user protected.
bool writeProtected(const QFileInfo &info)
{
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // A file with mode 0444 counts as protected even for root, for whom isWritable() is true,
    // because none of the three write bits is set.
    return !info.isWritable() || (info.permissions() & writeBits) == 0;
}

// Checks an SQLite file before the driver touches it, so each bad case gets its own
// message and nothing is created where it should not be.
void checkSqliteFile(const DbSettings &s)
{
    if (s.path.trimmed().isEmpty())
        throw DbError(u"没有指定数据库文件。"_s);
    const QFileInfo info(s.path);
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!info.exists()) {
        if (!s.createIfMissing)
            throw DbError(u"找不到数据库文件 %1。"_s.arg(nativePath(info.absoluteFilePath())));
        if (!folderInfo.isDir())
            throw DbError(u"数据库文件夹 %1 不存在。"_s.arg(nativePath(folder)));
        if (writeProtected(folderInfo))
            throw DbError(folderMessage(folder, info.absoluteFilePath()));
        return;
    }
    if (info.isDir())
        throw DbError(u"%1 是文件夹，不是数据库文件。"_s.arg(nativePath(info.absoluteFilePath())));
    if (!info.isReadable())
        throw DbError(
            u"数据库文件 %1 不能读取，请检查它的访问权限。"_s.arg(nativePath(info.absoluteFilePath())));
    // A command that only reads must not seed a new database in an empty file.
    if (info.size() == 0 && !s.createIfMissing)
        throw DbError(u"数据库文件 %1 是空文件，里面没有数据。"_s.arg(nativePath(info.absoluteFilePath())));
    // The header is not read here: this process may hold another connection to the file, and
    // closing any descriptor of it would drop that connection's locks. SQLite itself refuses a
    // file that is not a database at the first statement (notDatabaseMessage).
    if (writeProtected(info))
        throw DbError(readOnlyMessage(info.absoluteFilePath()));
    // The write-ahead log lives beside the file.
    if (writeProtected(folderInfo))
        throw DbError(folderMessage(folder, info.absoluteFilePath()));
}

QString networkMessage(const QString &path, const QString &type)
{
    return u"数据库文件 %1 在网络文件夹上（%2）。SQLite 数据库文件不能放在网络共享文件夹里由几台电脑共用："
           u"网络文件系统上的文件锁不可靠，保存的数据会丢失。\n"
           u"几台电脑共用数据，请使用 PostgreSQL 数据库服务器（见说明文件 README 中“PostgreSQL”一节），"
           u"或者把数据库文件放在本机的磁盘上。\n"
           u"如果只有这一台电脑使用这个文件，可以在程序文件夹的 velmora.ini 的 [database] 中写 "
           u"single_workstation=true，程序就用回滚日志打开它。"_s.arg(nativePath(path), type);
}

// A new database holds customers' data and password hashes: readable by its owner only. SQLite
// gives its journal files the same permissions. True when this call created the file.
bool createPrivateFile(const QString &path)
{
    // O_EXCL makes the existence test and the creation one step, so a file that is already there
    // is neither opened nor truncated, and true means this call alone made it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false; // another copy of the program was quicker, or the driver reports the problem
    ::close(fd);
    return true;
}

// Removes the database with the side files SQLite may have put next to it; a suffix with no file
// is passed over, as the result of remove() is not looked at.
void removeCreatedFile(const QString &path)
{
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(path + suffix);
}

const QString &cancelledMessage()
{
    static const QString text = u"操作已取消。"_s;
    return text;
}

// SQLite asks now and then while a statement runs: a cancel stops it at the next step.
int cancelWhenAsked(void *flag)
{
    return static_cast<std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

QString nextConnectionName()
{
    // Qt keeps connection names for the whole process, and adding a name twice replaces the first
    // connection. The atomic counter keeps names distinct across threads; it returns the old
    // value, so the first name is velmora_db_1.
    static QAtomicInteger<quint64> counter;
    return u"velmora_db_%1"_s.arg(counter.fetchAndAddRelaxed(1) + 1);
}

std::function<bool(const QString &)> &waitHandler()
{
    static std::function<bool(const QString &)> handler;
    return handler;
}

// The placeholder names a statement really uses, so a value bound for a line that was not
// added does not upset the driver's parameter count.
bool usesPlaceholder(const QString &text, const QString &name)
{
    // For ":id" in "a = :id2 AND b = :id", the first hit is followed by "2" and rejected, and the
    // search goes on behind it to the second, which counts. In "x::text" the name ":text" has a
    // colon before it, so it is a cast and not a placeholder.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(name, from);
        if (at < 0)
            return false;
        const qsizetype end = at + name.size();
        const bool boundaryAfter =
            end >= text.size() || !(text.at(end).isLetterOrNumber() || text.at(end) == u'_');
        const bool notCast = at == 0 || text.at(at - 1) != u':';
        if (boundaryAfter && notCast)
            return true;
        from = end;
    }
}

} // namespace

Database::Database(DbSettings settings, QString connectionName, std::unique_ptr<Dialect> dialect)
    : m_settings(std::move(settings)), m_connectionName(std::move(connectionName)),
      m_dialect(std::move(dialect))
{
}

Database::~Database()
{
    if (m_cancelHandle && m_dialect->driver() == DbSettings::Driver::Postgres)
        PQfreeCancel(static_cast<PGcancel *>(m_cancelHandle));
    if (m_openFile)
        core::HeldFiles::release(m_openFile->first, m_openFile->second);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            if (m_transactionDepth > 0)
                db.rollback();
            else
                keepStatistics(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::prepareCancel(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid())
        return;
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
        if (!connection)
            return;
        m_cancelHandle = connection;
        // Every thousand steps: a cancel that comes just before a statement starts stops it too.
        sqlite3_progress_handler(connection, 1000, cancelWhenAsked, &m_cancelled);
    } else if (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0) {
        // PGconn is a typedef of struct pg_conn: Qt names the handle by the struct.
        PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
        if (connection)
            m_cancelHandle = PQgetCancel(connection);
    }
}

void Database::cancel()
{
    m_cancelled.store(true);
    if (!m_cancelHandle)
        return;
    if (m_dialect->driver() == DbSettings::Driver::Sqlite) {
        sqlite3_interrupt(static_cast<sqlite3 *>(m_cancelHandle));
    } else {
        char why[256];
        PQcancel(static_cast<PGcancel *>(m_cancelHandle), why, sizeof why);
    }
}

void Database::resetCancel()
{
    m_cancelled.store(false);
}

void Database::keepStatistics(QSqlDatabase &db)
{
    // The planner's statistics follow the shop as it grows: SQLite analyses, from a sample,
    // the tables this connection's queries needed them for. PostgreSQL's own autovacuum does it
    // on the server. Never waits long for a workstation that is saving; a failure changes nothing.
    if (m_dialect->driver() != DbSettings::Driver::Sqlite)
        return;
    QSqlQuery q(db);
    for (const char *statement :
         {"PRAGMA busy_timeout = 200", "PRAGMA analysis_limit = 400", "PRAGMA optimize"})
        q.exec(QString::fromLatin1(statement));
}

std::unique_ptr<Database> Database::openExisting(const QString &appFolder)
{
    DbSettings settings = loadDbSettings(appFolder);
    // Overrides whatever the loaded settings say, so a missing or empty file ends in DbError
    // instead of a new database.
    settings.createIfMissing = false;
    return open(settings);
}

std::unique_ptr<Database> Database::open(const DbSettings &settings)
{
    std::unique_ptr<Dialect> dialect;
    bool created = false;
    DbSettings effective = settings;
    QString networkNotice;
    if (settings.driver == DbSettings::Driver::Sqlite) {
        checkSqliteFile(settings);
        const FileSystemKind fs = FileSystemKind::of(settings.path);
        if (fs.network) {
            const QString path = QFileInfo(settings.path).absoluteFilePath();
            if (!settings.singleWorkstation)
                throw DbError(networkMessage(path, fs.type));
            effective.rollbackJournal = true;
            networkNotice =
                u"数据库文件 %1 在网络文件夹上（%2）。按 velmora.ini 的设置 single_workstation=true，"
                u"只供这一台电脑使用：程序用回滚日志，不用预写日志（WAL），因为网络文件系统不支持它。"
                u"请不要在其他电脑上同时打开这个文件。"_s.arg(nativePath(path), fs.type);
        }
        dialect = std::make_unique<SqliteDialect>();
        if (!QFileInfo::exists(settings.path))
            created = createPrivateFile(settings.path);
    } else {
        if (settings.databaseName.trimmed().isEmpty())
            throw DbError(u"没有指定PostgreSQL数据库名称。"_s);
        dialect = std::make_unique<PostgresDialect>();
    }

    try {
        std::unique_ptr<Database> db = openStore(effective, std::move(dialect));
        if (!networkNotice.isEmpty())
            db->addNotice(networkNotice);
        return db;
    } catch (...) {
        // A file this call created is not left behind half-made.
        if (created)
            removeCreatedFile(settings.path);
        throw;
    }
}

std::unique_ptr<Database> Database::openStore(const DbSettings &settings, std::unique_ptr<Dialect> dialect)
{
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect->qtDriverName(), name);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(u"缺少数据库驱动 %1，请安装它后再试。"_s.arg(dialect->qtDriverName()));
        }
    }
    // From here the destructor removes the connection again if anything fails.
    std::unique_ptr<Database> result(new Database(settings, name, std::move(dialect)));
    {
        QSqlDatabase db = result->connection();
        if (settings.driver == DbSettings::Driver::Sqlite) {
            db.setDatabaseName(settings.path);
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(settings.busyTimeoutMs));
        } else {
            db.setHostName(settings.host);
            db.setPort(settings.port);
            db.setDatabaseName(settings.databaseName);
            db.setUserName(settings.user);
            QString options = settings.options;
            if (!options.contains(u"connect_timeout"_s))
                options += (options.isEmpty() ? u""_s : u";"_s) + u"connect_timeout=10"_s;
            db.setConnectOptions(options);
        }
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            if (settings.driver == DbSettings::Driver::Postgres)
                throw DbError(
                    u"无法连接数据库服务器 %1。\n详细信息：%2"_s.arg(result->displayName(), driverText(e)));
            result->fail(e, {});
        }
        result->m_dialect->setNameCollation(NameCollation::install(db, settings.driver));
        result->prepareCancel(db);
        if (settings.driver == DbSettings::Driver::Sqlite && !FoldedLike::install(db))
            throw DbError(u"无法在数据库 %1 上注册查找函数。"_s.arg(result->displayName()));
    }
    if (settings.driver == DbSettings::Driver::Sqlite) {
        quint64 device = 0;
        quint64 inode = 0;
        if (core::HeldFiles::hold(settings.path, &device, &inode))
            result->m_openFile = QPair<quint64, quint64>(device, inode);
    }
    result->prepareStore();
    return result;
}

void Database::prepareStore()
{
    const auto foreign = [this] {
        return DbError(u"数据库 %1 不是本系统的数据库（没有版本信息），不能使用。"_s.arg(displayName()));
    };
    // Another program's file is refused before anything (its journal mode included) is changed.
    if (m_dialect->driver() == DbSettings::Driver::Sqlite && Schema::storedVersion(*this) < 0 &&
        scalar(SqlText(m_dialect->tableCountSql())).toInt() > 0)
        throw foreign();

    for (const QString &statement : m_dialect->sessionSetup(m_settings))
        run(statement, {});

    // Taking the write lock here also proves the store can be written and is not locked. A
    // store of an older version is being upgraded by whoever holds the lock: wait for it.
    const int seen = Schema::storedVersion(*this);
    std::optional<Transaction> tx;
    if (seen >= 0 && seen < Schema::currentVersion) {
        waitForUpgradeLock(tx);
    } else {
        tx.emplace(*this);
        const QString lock = m_dialect->schemaLockSql();
        if (!lock.isEmpty())
            run(lock, {});
    }

    const int version = Schema::storedVersion(*this);
    if (version < 0) {
        if (scalar(SqlText(m_dialect->tableCountSql())).toInt() > 0)
            throw foreign();
        // Only the first start of the window and `init` make a store: a command that reads
        // one, pointed at an empty database by a typo, must not fill it.
        if (!m_settings.createIfMissing)
            throw DbError(u"数据库 %1 是空的，里面没有本系统的数据。请检查 velmora.ini 中的数据库设置，"
                          u"或者先用 velmora-admin init 建立数据库。"_s.arg(displayName()));
        Schema::create(*this);
    } else if (version > Schema::currentVersion) {
        throw DbError(u"数据库 %1 的版本（%2）比本程序新（%3），请使用新版本的程序。"_s.arg(
            displayName(), QString::number(version), QString::number(Schema::currentVersion)));
    } else if (version < Schema::currentVersion) {
        Schema::migrate(*this, version);
    } else {
        Schema::updateIndexes(*this);
    }
    tx->commit();
}

QString Database::upgradeWaitMessage()
{
    return u"正在升级数据库，请稍候……"_s;
}

void Database::setWaitHandler(std::function<bool(const QString &)> handler)
{
    waitHandler() = std::move(handler);
}

bool Database::isOpenInThisProcess(const QString &path)
{
    return core::HeldFiles::isHeld(path);
}

void Database::waitForUpgradeLock(std::optional<Transaction> &tx)
{
    // Short tries, so that the wait can be told and given up; the write lock (SQLite) or the
    // schema lock (PostgreSQL) is free again when the other workstation's upgrade commits.
    constexpr int TryMs = 250;
    const bool sqlite = m_dialect->driver() == DbSettings::Driver::Sqlite;
    if (sqlite)
        run(u"PRAGMA busy_timeout = %1"_s.arg(TryMs), {});
    bool told = false;
    const auto waitOnce = [&] {
        if (!told)
            qInfo("%s", qUtf8Printable(upgradeWaitMessage() + u" "_s + displayName()));
        told = true;
        if (waitHandler() && !waitHandler()(upgradeWaitMessage()))
            throw DbError(u"没有等到数据库 %1 升级结束。"_s.arg(displayName()));
        if (!sqlite || !waitHandler())
            QThread::msleep(TryMs);
    };
    while (true) {
        if (sqlite) {
            m_busyFailure = false;
            try {
                tx.emplace(*this);
                run(u"PRAGMA busy_timeout = %1"_s.arg(m_settings.busyTimeoutMs), {});
                return;
            } catch (const DbError &) {
                if (!m_busyFailure)
                    throw;
            }
        } else {
            tx.emplace(*this);
            if (scalar(SqlText(m_dialect->schemaTryLockSql())).toBool())
                return;
            tx.reset();
        }
        waitOnce();
    }
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString Database::displayName() const
{
    if (m_settings.driver == DbSettings::Driver::Sqlite)
        return nativePath(QFileInfo(m_settings.path).absoluteFilePath());
    const QString host = m_settings.host.isEmpty() ? u"localhost"_s : m_settings.host;
    return u"%1:%2/%3"_s.arg(host).arg(m_settings.port).arg(m_settings.databaseName);
}

void Database::fail(const QSqlError &error, const QString &what) const
{
    Q_UNUSED(what)
    const QString text = driverText(error);
    // SQLSTATE on PostgreSQL; SQLite's result code, extended (2067 unique, 1555 primary key) or
    // primary (19, constraint) with the driver's text.
    const QString code = error.nativeErrorCode();
    // SQLite's SQLITE_INTERRUPT, PostgreSQL's query_canceled: our own cancel.
    if (m_cancelled.load() || code == u"57014"_s ||
        (m_dialect->driver() == DbSettings::Driver::Sqlite && (code.toInt() & 0xff) == 9))
        throw DbError(cancelledMessage(), DbError::Kind::Cancelled);
    DbError::Kind kind = DbError::Kind::Other;
    if (code == u"40001"_s || code == u"40P01"_s)
        kind = DbError::Kind::Conflict;
    else if (code == u"23505"_s || code == u"2067"_s || code == u"1555"_s ||
             (code == u"19"_s && text.contains(u"UNIQUE constraint failed"_s)))
        kind = DbError::Kind::Duplicate;
    if (m_dialect->driver() == DbSettings::Driver::Sqlite) {
        const QString path = QFileInfo(m_settings.path).absoluteFilePath();
        switch (error.nativeErrorCode().toInt() & 0xff) {
        case Busy:
        case Locked:
            m_busyFailure = true;
            throw DbError(lockedMessage(path));
        case ReadOnly:
            throw DbError(readOnlyMessage(path));
        case Full:
            throw DbError(diskFullMessage(nativePath(path)));
        case NotADb:
            throw DbError(notDatabaseMessage(path));
        case Corrupt:
            throw DbError(u"数据库文件 %1 已损坏。\n详细信息：%2"_s.arg(nativePath(path), text));
        case CantOpen:
            throw DbError(u"数据库文件 %1 不能打开。\n详细信息：%2"_s.arg(nativePath(path), text));
        case IoErr:
            if (folderFull(path))
                throw DbError(diskFullMessage(nativePath(path)));
            throw DbError(u"读写数据库文件 %1 时出错。请检查磁盘是否正常、文件是否还在。\n详细信息：%2"_s.arg(
                nativePath(path), text));
        default:
            break;
        }
    } else if (code == u"53100"_s) {
        throw DbError(
            u"磁盘空间不足：数据库服务器 %1 的磁盘已满，刚才的操作没有保存（以前保存的数据没有受影响）。"
            u"请服务器的管理员腾出磁盘空间后再试。"_s.arg(displayName()));
    } else if (code == u"25006"_s) {
        throw DbError(
            u"数据库服务器 %1 现在只能读取，不能保存（可能是备用服务器）。请连接主服务器，或请管理员检查。"_s
                .arg(displayName()));
    } else if (code == u"58030"_s) {
        throw DbError(
            u"数据库服务器 %1 读写磁盘时出错，刚才的操作没有保存。请服务器的管理员检查磁盘。\n详细信息：%2"_s
                .arg(displayName(), text));
    } else if (error.type() == QSqlError::ConnectionError) {
        throw DbError(u"与数据库服务器 %1 的连接出错。\n详细信息：%2"_s.arg(displayName(), text));
    }
    throw DbError(u"数据库操作失败（%1）。\n详细信息：%2"_s.arg(displayName(), text), kind);
}

QSqlQuery Database::run(const QString &text, const QVariantMap &params, bool forwardOnly, bool cancellable)
{
    if (cancellable && m_cancelled.load())
        throw DbError(cancelledMessage(), DbError::Kind::Cancelled);
    QSqlQuery q(connection());
    q.setForwardOnly(forwardOnly);
    if (params.isEmpty()) {
        if (!q.exec(text))
            fail(q.lastError(), text);
        observe(text, {});
        return q;
    }
    if (!q.prepare(text))
        fail(q.lastError(), text);
    QVariantMap bound;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (usesPlaceholder(text, it.key())) {
            q.bindValue(it.key(), it.value());
            if (m_observed.load())
                bound.insert(it.key(), it.value());
        }
    }
    if (!q.exec())
        fail(q.lastError(), text);
    observe(text, bound);
    return q;
}

void Database::setStatementObserver(StatementObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    m_observer = std::move(observer);
    m_observed.store(bool(m_observer));
}

void Database::observe(const QString &text, const QVariantMap &bound)
{
    if (!m_observed.load())
        return;
    std::lock_guard lock(m_observerMutex);
    if (m_observer)
        m_observer(text, bound);
}

QSqlQuery Database::exec(const SqlText &sql)
{
    return run(sql.text(), sql.params());
}

QSqlQuery Database::execForwardOnly(const SqlText &sql)
{
    return run(sql.text(), sql.params(), true);
}

QSqlQuery Database::exec(const QString &sql, const QVariantMap &params)
{
    // Gives each key its leading colon, so "id" and ":id" both work. Without it, usesPlaceholder()
    // would find "id" right after a colon, take it for a cast, and the value would silently stay
    // unbound.
    QVariantMap named;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        named.insert(it.key().startsWith(u':') ? it.key() : u":"_s + it.key(), it.value());
    return run(sql, named);
}

// Returns the first column of the first row, or an invalid QVariant when there is no row, which
// toInt() turns into 0.
QVariant Database::scalar(const SqlText &sql)
{
    QSqlQuery q = exec(sql);
    QVariant v;
    if (q.next())
        v = q.value(0);
    // Ends the statement at once, so an unread rest of the result does not keep a read open on the
    // database.
    q.finish();
    return v;
}

QVariant Database::insert(const SqlText &sql, const QString &keyColumn)
{
    const QString returning = m_dialect->returningKey(Schema::sqlName(keyColumn));
    if (!returning.isEmpty()) {
        // The clause is appended to the text as it is, so the statement must not end in a
        // semicolon.
        QSqlQuery q = run(sql.text() + returning, sql.params());
        QVariant key;
        if (q.next())
            key = q.value(0);
        q.finish();
        return key;
    }
    QSqlQuery q = exec(sql);
    const QVariant key = q.lastInsertId();
    q.finish();
    return key;
}

void Database::addNotice(const QString &text)
{
    qWarning("%s", qUtf8Printable(text));
    m_notices << text;
}

QStringList Database::takeNotices()
{
    return std::exchange(m_notices, {});
}

QSqlQuery Database::aboutTable(const QString &sql, const QString &table) const
{
    QSqlQuery q(connection());
    // An unreadable file fails here already; its own error names it (busy, not a database).
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    q.bindValue(u":t"_s, table);
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

bool Database::tableExists(const QString &table) const
{
    return aboutTable(m_dialect->tableExistsSql(), table).next();
}

QStringList Database::columnNames(const QString &table) const
{
    QSqlQuery q = aboutTable(m_dialect->columnNamesSql(), table);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The level is the depth before this transaction: the first gets 0 and begins for real, one inside
// it gets 1 and sets velmora_sp1. Transactions must therefore end in the reverse order of their
// start.
Database::Transaction::Transaction(Database &db) : m_db(db), m_level(db.m_transactionDepth)
{
    if (m_level == 0)
        m_db.run(m_db.dialect().beginTransaction(), {});
    else
        m_db.run(u"SAVEPOINT velmora_sp%1"_s.arg(m_level), {});
    // Counted only after the statement worked. If it throws, the destructor does not run for this
    // object and nothing would count the depth down again.
    ++m_db.m_transactionDepth;
}

Database::Transaction::~Transaction()
{
    if (!m_done) {
        try {
            if (m_level == 0) {
                m_db.run(u"ROLLBACK"_s, {}, false, false);
            } else {
                m_db.run(u"ROLLBACK TO SAVEPOINT velmora_sp%1"_s.arg(m_level), {}, false, false);
                m_db.run(u"RELEASE SAVEPOINT velmora_sp%1"_s.arg(m_level), {}, false, false);
            }
        } catch (const DbError &e) {
            qWarning("Rollback failed: %s", qUtf8Printable(e.message()));
        }
        --m_db.m_transactionDepth;
    }
}

void Database::Transaction::commit()
{
    if (m_done)
        return;
    // An inner commit only merges its work into the surrounding level; it becomes permanent when
    // level 0 commits, and is lost if that one rolls back.
    if (m_level == 0)
        m_db.run(u"COMMIT"_s, {});
    else
        m_db.run(u"RELEASE SAVEPOINT velmora_sp%1"_s.arg(m_level), {});
    // Set after the statement, so a COMMIT that throws leaves the transaction unfinished and the
    // destructor rolls it back.
    m_done = true;
    --m_db.m_transactionDepth;
}

} // namespace velmora::data
