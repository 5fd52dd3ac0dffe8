// Several programs on one SQLite file. This process keeps a connection as the window does and
// runs an operation that touches files; another program (the sqlite3 shell) then opens and closes
// the database. If the operation had dropped this process's locks, the other program would take
// the file as unused, checkpoint and delete the write-ahead log this process still writes to,
// and what this process saves afterwards would be lost.
#include "data/Backup.h"
#include "data/Database.h"
#include "data/FileSystemKind.h"
#include "data/Schema.h"
#include "office/WorkbookError.h"
#include "office/WorkbookReader.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using velmora::data::AutoBackup;
using velmora::data::Database;
using velmora::data::DbError;
using velmora::data::DbSettings;
using velmora::data::FileSystemKind;
using velmora::data::Schema;
using velmora::data::SqlText;

namespace {

DbSettings sqliteAt(const QString &path)
{
    DbSettings s;
    s.path = path;
    s.busyTimeoutMs = 2000;
    return s;
}

template <typename F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The POSIX locks this process holds on the file (from /proc/locks: "… PID MAJ:MIN:INODE …",
// the device in hex).
int locksHeldOn(const QString &path)
{
    struct stat st {};
    QFile table(u"/proc/locks"_s);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray file = QByteArray::number(quint64(major(st.st_dev)), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(quint64(minor(st.st_dev)), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(quint64(st.st_ino));
    int n = 0;
    const QByteArray pid = QByteArray::number(::getpid());
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // "1: POSIX ADVISORY READ 1234 08:01:5678 …"; a blocked waiter's line has "->" in front.
        const qsizetype at = f.indexOf("POSIX");
        if (at < 0 || at + 4 >= f.size())
            continue;
        if (f[at + 3] == pid && f[at + 4] == file)
            ++n;
    }
    return n;
}

// True when one of this process's descriptors is a file of that name that has been deleted.
bool holdsDeleted(const QString &name)
{
    for (const QFileInfo &fd : QDir(u"/proc/self/fd"_s).entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.contains(name) && target.endsWith(u" (deleted)"_s))
            return true;
    }
    return false;
}

// Another program: the sqlite3 shell opens the file, runs the SQL and closes it again.
QString shell(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(u"sqlite3"_s, {u"-batch"_s, path, sql});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return u"(sqlite3 failed: %1)"_s.arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void addNote(Database &db, const QString &number)
{
    Database::Transaction tx(db);
    db.exec(
        SqlText(u"INSERT INTO shd (\"送货单号\", \"客户名称\") VALUES (:n, '甲')"_s).bind(u"n"_s, number));
    tx.commit();
}

struct FileOperation {
    const char *name;
    std::function<void(const DbSettings &settings, const QString &folder)> run;
};

void PrintTo(const FileOperation &op, std::ostream *os)
{
    *os << op.name;
}

class SharedFile : public ::testing::TestWithParam<FileOperation> {};

TEST_P(SharedFile, AnOperationOfAConnectedProgramKeepsItsLocksAndItsLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"trfp.db"_s);
    const DbSettings settings = sqliteAt(path);
    // A backup to restore from, made before the window's connection exists.
    {
        auto db = Database::open(settings);
        addNote(*db, u"备份中的单"_s);
    }
    velmora::data::backupTo(settings, dir.filePath(u"earlier.db"_s));

    auto window = Database::open(settings);
    addNote(*window, u"A0001"_s);
    const qint64 before = window->scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toLongLong();
    ASSERT_GT(locksHeldOn(path), 0) << "a connection in WAL mode holds a lock on its file";
    const ino_t wal = inodeOf(path + u"-wal"_s);
    ASSERT_NE(wal, ino_t(0));

    GetParam().run(settings, dir.path());

    // The kernel may list SQLite's lock as one range or two, depending on the moment; what may
    // never happen is that the process holds none, which tells the others the file is unused.
    EXPECT_GT(locksHeldOn(path), 0);
    const qint64 now = window->scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toLongLong();
    EXPECT_EQ(shell(path, u"SELECT count(*) FROM shd"_s), QString::number(now));
    addNote(*window, u"A0002"_s);
    EXPECT_FALSE(holdsDeleted(u"trfp.db-wal"_s));
    EXPECT_EQ(inodeOf(path + u"-wal"_s), wal) << "the log is still the one this process writes";
    EXPECT_EQ(shell(path, u"SELECT count(*) FROM shd WHERE \"送货单号\" = 'A0002'"_s), u"1"_s);
    // What the other program commits is not overwritten when this one closes.
    EXPECT_EQ(shell(path, u"INSERT INTO shd (\"送货单号\") VALUES ('B0001'); SELECT changes();"_s), u"1"_s);
    window.reset();
    EXPECT_EQ(shell(path, u"SELECT count(*) FROM shd WHERE \"送货单号\" IN ('A0002', 'B0001')"_s), u"2"_s);
    Q_UNUSED(before)
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SharedFile,
    ::testing::Values(
        FileOperation{"Backup",
                      [](const DbSettings &s, const QString &folder) {
                          velmora::data::backupTo(s, QDir(folder).filePath(u"b.db"_s));
                      }},
        FileOperation{"AutomaticBackup",
                      [](const DbSettings &s, const QString &folder) {
                          AutoBackup(s, QDir(folder).filePath(u"backup"_s)).run();
                      }},
        FileOperation{"RestoreCheck",
                      [](const DbSettings &s, const QString &folder) {
                          velmora::data::checkBackupFile(QDir(folder).filePath(u"earlier.db"_s));
                          // The live file offered as a backup is refused without being read.
                          EXPECT_NE(errorOf([&] { velmora::data::checkBackupFile(s.path); }), QString());
                      }},
        FileOperation{"Restore",
                      [](const DbSettings &s, const QString &folder) {
                          velmora::data::restoreFrom(s, QDir(folder).filePath(u"earlier.db"_s),
                                                     QDir(folder).filePath(u"kept"_s));
                      }},
        FileOperation{"SecondConnection",
                      [](const DbSettings &s, const QString &) {
                          auto second = Database::open(s);
                          second->scalar(SqlText(u"SELECT count(*) FROM shd"_s));
                      }},
        FileOperation{"WorkbookImportOfTheDatabase",
                      [](const DbSettings &s, const QString &) {
                          // A user who picks the database (or its log) as the workbook to import.
                          for (const QString &file : QStringList{s.path, s.path + u"-wal"_s})
                              EXPECT_THROW(velmora::office::WorkbookReader().readSheetNamedLikeFile(file),
                                           velmora::office::WorkbookError);
                      }},
        FileOperation{"NotADatabaseOpened",
                      [](const DbSettings &s, const QString &folder) {
                          // A refused file on the way does not disturb the open one either.
                          QFile other(QDir(folder).filePath(u"other.db"_s));
                          ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                          other.write("this is not a database");
                          other.close();
                          EXPECT_NE(errorOf([&] { Database::open(sqliteAt(other.fileName())); }), QString());
                          Q_UNUSED(s)
                      }}),
    [](const ::testing::TestParamInfo<FileOperation> &op) { return std::string(op.param.name); });

// A file damaged beyond use is replaced as a whole only when no other program has it open: a
// workstation still connected would go on saving into the old, unlinked file.
TEST(SharedFileRestore, ADamagedFileHeldByAnotherProgramIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"trfp.db"_s);
    const DbSettings settings = sqliteAt(path);
    int indexPage = 0;
    {
        auto db = Database::open(settings);
        for (int i = 0; i < 300; ++i)
            db->exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"客户名称\") VALUES (:n, :c)"_s)
                         .bind(u"n"_s, u"D%1"_s.arg(i, 5, 10, QChar(u'0')))
                         .bind(u"c"_s, QString(40, QChar(u'客'))));
        indexPage = db->scalar(SqlText(u"SELECT rootpage FROM sqlite_master WHERE type = 'index' AND "
                                       u"tbl_name = 'shd' ORDER BY rootpage DESC LIMIT 1"_s))
                        .toInt();
    }
    velmora::data::backupTo(settings, dir.filePath(u"good.db"_s));
    ASSERT_GT(indexPage, 1);
    {
        // An index page overwritten: the file opens, but its check fails.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(indexPage - 1) * 4096 + 8);
        f.write(QByteArray(600, '\x5a'));
    }

    // A workstation has the file open (and has read from it).
    QProcess other;
    other.start(u"sqlite3"_s, {u"-batch"_s, path});
    ASSERT_TRUE(other.waitForStarted());
    other.write("SELECT count(*) FROM usertable;\n");
    ASSERT_TRUE(other.waitForReadyRead(10000));
    other.readAllStandardOutput();
    const ino_t inode = inodeOf(path);

    const QString kept = dir.filePath(u"kept"_s);
    EXPECT_EQ(errorOf([&] { velmora::data::restoreFrom(settings, dir.filePath(u"good.db"_s), kept); }),
              u"请先关闭其他电脑上的程序，再恢复数据库。"_s);
    EXPECT_EQ(inodeOf(path), inode) << "the file was left in place";
    EXPECT_TRUE(QDir(kept).entryList(QDir::Files).isEmpty()) << "nothing was kept, nothing changed";

    other.write(".quit\n");
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(errorOf([&] { velmora::data::restoreFrom(settings, dir.filePath(u"good.db"_s), kept); }),
              QString());
    EXPECT_EQ(shell(path, u"PRAGMA quick_check"_s), u"ok"_s);
    EXPECT_EQ(QDir(kept).entryList({u"*.db"_s}, QDir::Files).size(), 1);
}

// A backup made by an earlier version is upgraded as opening it would; a newer one is refused.
// Two restores within a second keep two copies of what was there before.
TEST(SharedFileRestore, OlderBackupsAreUpgradedAndKeptCopiesNeverOverwriteEachOther)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"trfp.db"_s);
    const DbSettings settings = sqliteAt(path);
    {
        auto db = Database::open(settings);
        addNote(*db, u"旧版备份的单"_s);
    }
    const QString older = dir.filePath(u"older.db"_s);
    const QString newer = dir.filePath(u"newer.db"_s);
    velmora::data::backupTo(settings, older);
    velmora::data::backupTo(settings, newer);
    for (const auto &[file, version] : {std::pair{older, 1}, std::pair{newer, Schema::currentVersion + 1}}) {
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        raw.setDatabaseName(file);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(u"UPDATE velmora_schema SET version = %1"_s.arg(version)));
        q.finish();
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"raw"_s);
    }
    {
        auto db = Database::open(settings);
        addNote(*db, u"恢复前的单"_s);
    }
    const QString keep = dir.filePath(u"kept"_s);
    EXPECT_EQ(errorOf([&] { velmora::data::restoreFrom(settings, older, keep); }), QString());
    auto db = Database::open(settings);
    EXPECT_EQ(Schema::storedVersion(*db), Schema::currentVersion);
    EXPECT_EQ(db->scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toInt(), 1);
    db.reset();

    EXPECT_TRUE(errorOf([&] { velmora::data::restoreFrom(settings, newer, keep); }).contains(u"不能恢复"_s));
    // At once again: the copy of the first restore's state is not overwritten.
    EXPECT_EQ(errorOf([&] { velmora::data::restoreFrom(settings, older, keep); }), QString());
    const QStringList copies = QDir(keep).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 2) << copies.join(u' ').toStdString();
    QStringList contents;
    for (const QString &copy : copies)
        contents << shell(QDir(keep).filePath(copy),
                          u"SELECT group_concat(n) FROM (SELECT \"送货单号\" AS n FROM shd ORDER BY 1)"_s);
    // The state before the first restore and the one before the second, both kept.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{u"恢复前的单,旧版备份的单"_s, u"旧版备份的单"_s}))
        << copies.join(u' ').toStdString();
    // Nothing of the upgrade's working copy is left behind.
    EXPECT_TRUE(QDir(keep).entryList(QDir::Hidden | QDir::Files).size() == 2);
}

// While another workstation upgrades the store (holding its lock), this one waits, saying so,
// and goes on when the upgrade ends.
class UpgradeWait : public velmora::test::DbEngineTest {};

TEST_P(UpgradeWait, AnotherWorkstationWaitsForTheUpgradeAndGoesOn)
{
    const bool sqlite = GetParam() == velmora::test::Engine::Sqlite;
    auto upgrader = store().openAnother();
    upgrader->exec(SqlText(u"UPDATE velmora_schema SET version = 1"_s));
    std::optional<Database::Transaction> upgrade;
    upgrade.emplace(*upgrader);
    if (!sqlite)
        upgrader->exec(SqlText(upgrader->dialect().schemaLockSql()));

    QAtomicInt waits = 0;
    QAtomicInt giveUp = 0;
    QString told;
    Database::setWaitHandler([&](const QString &text) {
        told = text;
        waits.fetchAndAddRelaxed(1);
        return giveUp.loadRelaxed() == 0;
    });
    QString failure;
    int version = -1;
    DbSettings settings = store().settings();
    settings.busyTimeoutMs = 300;
    QThread *opener = QThread::create([&] {
        try {
            auto db = Database::open(settings);
            version = Schema::storedVersion(*db);
        } catch (const DbError &e) {
            failure = e.message();
        }
    });
    opener->start();
    // Longer than the busy timeout: the other workstation is not turned away.
    for (int i = 0; i < 100 && waits.loadRelaxed() < 4; ++i)
        QThread::msleep(50);
    upgrader->exec(SqlText(u"UPDATE velmora_schema SET version = :v"_s).bind(u"v"_s, Schema::currentVersion));
    upgrade->commit();
    upgrade.reset();
    const bool finished = opener->wait(60000);
    if (!finished) {
        // Told to give up, so that the thread ends before what it uses goes.
        giveUp.storeRelaxed(1);
        opener->wait();
    }
    delete opener;
    Database::setWaitHandler({});
    ASSERT_TRUE(finished);
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(version, Schema::currentVersion);
    EXPECT_GE(waits.loadRelaxed(), 2);
    EXPECT_EQ(told, u"正在升级数据库，请稍候……"_s);
}

VELMORA_INSTANTIATE_ENGINES(UpgradeWait);

// A database in WAL mode on read-only media (a write-protected USB disk): the backup reads it.
// Run inside a mount namespace of its own where the folder is mounted read-only.
TEST(ReadOnlyMediaWorker, BacksUp)
{
    const QString live = qEnvironmentVariable("VELMORA_RO_DB");
    if (live.isEmpty())
        GTEST_SKIP() << "started only by ReadOnlyMedia";
    ASSERT_FALSE(QFileInfo(QFileInfo(live).absolutePath()).isWritable()) << "the folder is read-only";
    EXPECT_EQ(
        errorOf([&] { velmora::data::backupTo(sqliteAt(live), qEnvironmentVariable("VELMORA_RO_TARGET")); }),
        QString());
}

TEST(ReadOnlyMedia, AWalDatabaseOnReadOnlyMediaCanBeBackedUp)
{
    QTemporaryDir dir;
    const QString media = dir.filePath(u"media"_s);
    QDir().mkpath(media);
    const QString live = QDir(media).filePath(u"trfp.db"_s);
    {
        auto db = Database::open(sqliteAt(live));
        addNote(*db, u"只读盘上的单"_s);
        ASSERT_EQ(db->scalar(SqlText(u"PRAGMA journal_mode"_s)).toString(), u"wal"_s);
    }
    ASSERT_FALSE(QFileInfo::exists(live + u"-shm"_s));
    const QString target = dir.filePath(u"copy.db"_s);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VELMORA_RO_DB"_s, live);
    env.insert(u"VELMORA_RO_TARGET"_s, target);
    p.setProcessEnvironment(env);
    const QString script = u"mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 77; "
                           u"exec \"$2\" --gtest_filter=ReadOnlyMediaWorker.BacksUp"_s;
    p.start(u"unshare"_s,
            {u"-m"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, media, QCoreApplication::applicationFilePath()});
    if (!p.waitForStarted())
        GTEST_SKIP() << "unshare is not available";
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (p.exitCode() == 77 || output.contains(u"unshare: "_s))
        GTEST_SKIP() << "a read-only mount cannot be made here: " << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(shell(target, u"SELECT \"送货单号\" FROM shd"_s), u"只读盘上的单"_s);
}

// A full disk while saving and while backing up: said as such, nothing stored before is lost.
// Run inside a mount namespace of its own on a small tmpfs (started by the test below).
TEST(DiskFullWorker, SavesAndBacksUp)
{
    const QString disk = qEnvironmentVariable("VELMORA_DISK_FULL");
    if (disk.isEmpty())
        GTEST_SKIP() << "started only by DiskFull";
    const QString path = QDir(disk).filePath(u"trfp.db"_s);
    auto db = Database::open(sqliteAt(path));
    addNote(*db, u"满盘前的单"_s);
    // Fill the disk to the last block.
    {
        QFile ballast(QDir(disk).filePath(u"ballast"_s));
        ASSERT_TRUE(ballast.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (ballast.write(block) == block.size()) {
        }
    }
    const QString saving = errorOf([&] {
        Database::Transaction tx(*db);
        for (int i = 0; i < 200; ++i)
            db->exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"备注\") VALUES (:n, :b)"_s)
                         .bind(u"n"_s, u"F%1"_s.arg(i))
                         .bind(u"b"_s, QString(2000, QChar(u'满'))));
        tx.commit();
    });
    EXPECT_TRUE(saving.startsWith(u"磁盘空间不足"_s) && saving.contains(QDir::toNativeSeparators(path)))
        << saving.toStdString();
    EXPECT_EQ(db->scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toInt(), 1);
    EXPECT_EQ(db->scalar(SqlText(u"PRAGMA quick_check"_s)).toString(), u"ok"_s);

    const QString backup =
        errorOf([&] { velmora::data::backupTo(sqliteAt(path), QDir(disk).filePath(u"b.db"_s)); });
    EXPECT_TRUE(backup.startsWith(u"磁盘空间不足：备份文件"_s)) << backup.toStdString();
    EXPECT_FALSE(backup.contains(u"读取数据库文件"_s));
    db.reset();
    QFile::remove(QDir(disk).filePath(u"ballast"_s));
    auto again = Database::open(sqliteAt(path));
    EXPECT_EQ(again->scalar(SqlText(u"SELECT \"送货单号\" FROM shd"_s)).toString(), u"满盘前的单"_s);
}

TEST(DiskFull, ASaveOrABackupOnAFullDiskSaysSoAndLosesNothing)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(u"disk"_s);
    QDir().mkpath(disk);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VELMORA_DISK_FULL"_s, disk);
    p.setProcessEnvironment(env);
    const QString script = u"mount -t tmpfs -o size=4m velmora-full \"$1\" || exit 77; "
                           u"exec \"$2\" --gtest_filter=DiskFullWorker.SavesAndBacksUp"_s;
    p.start(u"unshare"_s,
            {u"-m"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, disk, QCoreApplication::applicationFilePath()});
    if (!p.waitForStarted())
        GTEST_SKIP() << "unshare is not available";
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (p.exitCode() == 77 || output.contains(u"unshare: "_s))
        GTEST_SKIP() << "a small disk cannot be mounted here: " << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

// A command that reads a shop, pointed at an empty database, refuses it and creates nothing.
class EmptyStore : public velmora::test::DbEngineTest {};

TEST_P(EmptyStore, ACommandThatReadsRefusesAnEmptyDatabaseAndCreatesNothing)
{
    DbSettings settings = store().settings();
    QString emptySchema;
    if (GetParam() == velmora::test::Engine::Postgres) {
        emptySchema = settings.schema + u"_empty"_s;
        db().exec(SqlText(u"CREATE SCHEMA "_s + emptySchema));
        settings.schema = emptySchema;
    } else {
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"empty"_s);
        settings.path = QDir(store().folder()).filePath(u"empty.db"_s);
        raw.setDatabaseName(settings.path);
        ASSERT_TRUE(raw.open());
        QSqlQuery(raw).exec(u"PRAGMA user_version = 1"_s); // a database file with nothing in it
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"empty"_s);
    }
    settings.createIfMissing = false;
    EXPECT_TRUE(errorOf([&] { Database::open(settings); }).contains(u"是空的"_s));
    if (!emptySchema.isEmpty()) {
        EXPECT_EQ(
            db().scalar(SqlText(u"SELECT count(*) FROM information_schema.tables WHERE table_schema = :s"_s)
                            .bind(u"s"_s, emptySchema))
                .toInt(),
            0);
        db().exec(SqlText(u"DROP SCHEMA "_s + emptySchema + u" CASCADE"_s));
    } else {
        EXPECT_EQ(shell(settings.path, u"SELECT count(*) FROM sqlite_master"_s), u"0"_s);
    }
}

VELMORA_INSTANTIATE_ENGINES(EmptyStore);

// Where the database file lives decides whether it may be shared through the file.
TEST(FileSystemKindTest, NetworkFileSystemsAreTold)
{
    struct Case {
        long magic;
        const char *type;
        bool network;
    };
    const Case cases[] = {
        {0xEF53, "ext4", false},
        {0x58465342, "xfs", false},
        {0x9123683E, "btrfs", false},
        {0x01021994, "tmpfs", false},
        {0x6969, "nfs", true},
        {0x6969, "nfs4", true},
        {long(0xFF534D42), "cifs", true},
        {long(0xFE534D42), "smb3", true},
        {0x517B, "smbfs", true},
        {0x65735546, "fuse.sshfs", true},
        {0x65735546, "fuse.smbnetfs", true},
        {0x65735546, "fuse.rclone", true},
        {0x65735546, "fuse.gvfsd-fuse", true},
        {0x65735546, "fuse.ntfs-3g", false},
        {0x65735546, "fuseblk", false},
        {0x01021997, "9p", true},
        {0, "nfs4", true},
        {0x6969, "", true},
    };
    for (const Case &c : cases) {
        const FileSystemKind kind = FileSystemKind::classify(c.magic, QString::fromLatin1(c.type));
        EXPECT_EQ(kind.network, c.network) << c.type << " " << std::hex << c.magic;
        EXPECT_FALSE(kind.type.isEmpty()) << c.type;
    }
    // The machine's own temporary folder is a local disk.
    QTemporaryDir dir;
    EXPECT_FALSE(FileSystemKind::of(dir.filePath(u"trfp.db"_s)).network);
}

TEST(FileSystemKindTest, ADatabaseInANetworkFolderIsRefusedUnlessOneWorkstationIsSet)
{
    // No network mount can be made on every test machine: the folder is said to be one.
    FileSystemKind::setProbe([](const QString &) { return FileSystemKind::classify(0x6969, u"nfs4"_s); });
    QTemporaryDir dir;
    const QString path = dir.filePath(u"trfp.db"_s);
    const QString refused = errorOf([&] { Database::open(sqliteAt(path)); });
    EXPECT_TRUE(refused.contains(u"网络文件夹"_s) && refused.contains(u"nfs4"_s) &&
                refused.contains(u"PostgreSQL"_s) && refused.contains(u"single_workstation=true"_s))
        << refused.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing was created there";

    {
        QFile f(dir.filePath(u"velmora.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[database]\nsingle_workstation=true\n");
    }
    const DbSettings single = velmora::data::loadDbSettings(dir.path());
    EXPECT_TRUE(single.singleWorkstation);
    auto db = Database::open(single);
    // A rollback journal, and the shop is told why.
    EXPECT_EQ(db->scalar(SqlText(u"PRAGMA journal_mode"_s)).toString(), u"delete"_s);
    const QStringList notices = db->takeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(u"回滚日志"_s));
    db.reset();
    FileSystemKind::setProbe({});
}

} // namespace
