// Backups of a live SQLite database, restores, the automatic daily copies, and the clear
// refusal on PostgreSQL.
#include "data/Backup.h"
#include "data/Database.h"
#include "data/DemoData.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using velmora::data::AutoBackup;
using velmora::data::Database;
using velmora::data::DbError;
using velmora::data::DbSettings;
using velmora::data::SqlText;
using velmora::test::Engine;
using velmora::test::TestDatabase;

namespace {

// A table name cannot be bound as a parameter, so it is joined into the statement; the callers
// pass fixed names.
qint64 count(Database &db, const QString &table)
{
    return db.scalar(SqlText(u"SELECT count(*) FROM "_s + table)).toLongLong();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly cuts off any old content. A failed ASSERT_TRUE returns from this helper,
// not from the test that called it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// createIfMissing is off because a database made on the spot would hide a backup that was not
// written. The short busy timeout keeps a wait on a lock brief.
DbSettings sqliteAt(const QString &path)
{
    DbSettings s;
    s.path = path;
    s.createIfMissing = false;
    s.busyTimeoutMs = 200;
    return s;
}

// The message of the DbError `f` throws, or "" when it throws none.
template <typename F> QString errorOf(F &&f)
{
    // Just DbError is turned into text. An exception of another type passes through and fails the
    // test.
    try {
        f();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

void addCustomer(Database &db, const QString &name)
{
    db.exec(SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (0, :n)"_s).bind(u"n"_s, name));
}

// Returns a count instead of a yes or no, so the tests can tell a missing row (0) from one that is
// there exactly once (1).
qint64 customersNamed(Database &db, const QString &name)
{
    return db.scalar(SqlText(u"SELECT count(*) FROM cust WHERE \"客户名称\" = :n"_s).bind(u"n"_s, name))
        .toLongLong();
}

int permissionBits(const QString &path)
{
    // The struct starts zeroed, so a failed stat gives 0, which cannot be mistaken for 0600. The
    // mask drops the file type bits.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

TEST(BackupTest, CopyOfALiveDatabaseRoundTrips)
{
    TestDatabase store(Engine::Sqlite);
    velmora::data::populateDemo(store.db());
    const QString target = QDir(store.folder()).filePath(u"备份/trfp-备份.db"_s);
    // The folder has to exist first: a backup into a missing folder is an error.
    QDir().mkpath(QFileInfo(target).absolutePath());
    writeFile(target, "old backup"); // an old backup is replaced
    // Another copy of the program is in the middle of a write and holds the write lock: the
    // backup neither waits for it nor holds what it has not committed.
    auto other = store.openAnother();
    // This transaction is not committed and stays open to the end of the test. It is declared
    // after its connection and is therefore destroyed before it.
    Database::Transaction pending(*other);
    addCustomer(*other, u"未提交"_s);

    velmora::data::backupTo(store.settings(), target);

    auto copy = Database::open(sqliteAt(target));
    // The store's own connection cannot see the other connection's uncommitted customer either, so
    // the cust counts agree only if the backup left that row out.
    for (const QString &table : {u"cust"_s, u"sp"_s, u"shd"_s, u"shdsp"_s, u"purM"_s, u"usertable"_s})
        EXPECT_EQ(count(*copy, table), count(store.db(), table)) << table.toStdString();
    EXPECT_EQ(copy->scalar(SqlText(u"SELECT \"中文名称\" FROM \"销货单位\""_s)),
              store.db().scalar(SqlText(u"SELECT \"中文名称\" FROM \"销货单位\""_s)));
    EXPECT_EQ(customersNamed(*copy, u"未提交"_s), 0);
    // Customers' data and password hashes: readable by the owner only.
    EXPECT_EQ(permissionBits(target), 0600);
    // Nothing but the backup (and the journal files of the open copy) is left in the folder.
    const QStringList left = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    // Journal files of the open copy share the backup's name as a prefix. A leftover partial copy
    // starts with a dot, so it fails this check; the Hidden filter above is what lists it.
    for (const QString &name : left)
        EXPECT_TRUE(name.startsWith(u"trfp-备份.db"_s)) << name.toStdString();
}

// Every path that leads to the live file (or to its journal) is refused, the live file stays
// sound, and the refusal names the problem.
TEST(BackupTest, TargetsThatAreTheLiveFileAreRefused)
{
    TestDatabase store(Engine::Sqlite);
    addCustomer(store.db(), u"甲"_s);
    const QDir dir(store.folder());
    const QString live = store.settings().path;
    const QString liveName = QFileInfo(live).fileName();
    QDir().mkpath(dir.filePath(u"sub"_s));
    ASSERT_TRUE(QFile::link(live, dir.filePath(u"link.db"_s)));
    ASSERT_TRUE(QFile::link(store.folder(), dir.filePath(u"linkdir"_s)));
    // QFile::link makes symbolic links, so the hard link needs the system call. Resolving paths
    // does not reveal it: both names are equally real, and only the file's identity on disk shows
    // that they match.
    const QByteArray hard = QFile::encodeName(dir.filePath(u"hard.db"_s));
    ASSERT_EQ(::link(QFile::encodeName(live).constData(), hard.constData()), 0);
    // The database is still open here, so its log exists and the "-wal" target below is a real
    // file.
    ASSERT_TRUE(QFile::exists(live + u"-wal"_s));

    // The targets reach the live file by different routes. The last one need not exist yet, so it
    // can be recognised only by resolving its folder and comparing the name.
    const QStringList targets = {
        dir.filePath(u"link.db"_s),                             // a symbolic link to it
        dir.filePath(u"sub/../"_s + liveName),                  // through ..
        dir.filePath(u"linkdir/"_s + liveName),                 // through a linked folder
        dir.filePath(u"hard.db"_s),                             // a second name of the same file
        live + u"-wal"_s,                                       // its write-ahead log
        dir.filePath(u"linkdir/"_s + liveName + u"-journal"_s), // a journal that may appear
    };
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        const QString message = errorOf([&] { velmora::data::backupTo(store.settings(), target); });
        EXPECT_TRUE(message.contains(u"正在使用的数据库文件本身"_s) || message.contains(u"日志文件"_s))
            << message.toStdString();
    }
    // Moves the log's content into the database file and empties the log, so the integrity check
    // that follows reads the pages of the main file.
    store.db().exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    EXPECT_EQ(store.db().scalar(SqlText(u"PRAGMA integrity_check"_s)).toString(), u"ok"_s);
    EXPECT_EQ(customersNamed(store.db(), u"甲"_s), 1);
    // A new connection has no cached pages, so it shows what is really in the file.
    auto again = store.openAnother();
    EXPECT_EQ(customersNamed(*again, u"甲"_s), 1);
}

TEST(BackupTest, TargetsThatAreNotRegularFilesAreLeftAlone)
{
    TestDatabase store(Engine::Sqlite);
    const QDir dir(store.folder());
    // Opening a pipe for writing blocks until a reader appears, so the kind of target has to be
    // checked before it is opened.
    const QString fifo = dir.filePath(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString other = dir.filePath(u"other.db"_s);
    writeFile(other, "someone's file");
    // Following this link would overwrite other.db, and renaming over it would destroy the link.
    // Both are checked below.
    const QString link = dir.filePath(u"other-link.db"_s);
    ASSERT_TRUE(QFile::link(other, link));
    QDir().mkpath(dir.filePath(u"folder.db"_s));

    for (const QString &target : {fifo, link, dir.filePath(u"folder.db"_s)}) {
        const QString message = errorOf([&] { velmora::data::backupTo(store.settings(), target); });
        EXPECT_TRUE(message.contains(u"不是普通文件"_s)) << message.toStdString();
    }
    // lstat describes the entry itself. With stat the link would be followed and reported as the
    // regular file behind it.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readAll(other), "someone's file");
    // Any DbError text will do here; what counts is that a missing folder is reported and not
    // passed over.
    EXPECT_FALSE(errorOf([&] {
                     velmora::data::backupTo(store.settings(), dir.filePath(u"no/such/dir/b.db"_s));
                 }).isEmpty());
}

// A backup only reads: a write-protected database, an empty file and another program's file
// are never changed, byte for byte.
TEST(BackupTest, SourcesAreOnlyRead)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"b.db"_s);

    const QString ours = dir.filePath(u"trfp.db"_s);
    {
        // Creation is switched on for this one opening, as the file does not exist yet. The block
        // closes the connection before the file is write-protected.
        auto db = Database::open([&] {
            DbSettings s = sqliteAt(ours);
            s.createIfMissing = true;
            return s;
        }());
        addCustomer(*db, u"甲"_s);
    }
    // When the last connection closes, SQLite folds its log into the main file. Side files that
    // are still there can go, and the backup then starts from the database file alone.
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s})
        QFile::remove(ours + suffix);
    QFile::setPermissions(ours, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // The bytes are compared as well because the permission bits would not stop a process running
    // as root from writing.
    const QByteArray oursBefore = readAll(ours);
    EXPECT_EQ(errorOf([&] { velmora::data::backupTo(sqliteAt(ours), target); }), QString());
    EXPECT_EQ(customersNamed(*Database::open(sqliteAt(target)), u"甲"_s), 1);
    EXPECT_EQ(readAll(ours), oursBefore);

    const QString empty = dir.filePath(u"empty.db"_s);
    writeFile(empty, {});
    const QString foreign = dir.filePath(u"other.db"_s);
    {
        // Uses Qt's driver directly, so that the file holds nothing but the accounts table and
        // none of this program's own tables.
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
        raw.setDatabaseName(foreign);
        ASSERT_TRUE(raw.open());
        QSqlQuery(u"CREATE TABLE accounts (id INTEGER, name TEXT)"_s, raw);
        QSqlQuery(u"INSERT INTO accounts VALUES (1, 'x')"_s, raw);
        raw.close();
    }
    // Must come after the block: Qt expects no QSqlDatabase or query object to use a connection
    // when it is removed.
    QSqlDatabase::removeDatabase(u"foreign"_s);
    const QByteArray foreignBefore = readAll(foreign);
    // At this point the target holds the good backup made above, which both refusals must leave in
    // place.
    const QByteArray targetBefore = readAll(target);
    const QList<std::pair<QString, QString>> refused = {{empty, u"空文件"_s},
                                                        {foreign, u"不是本系统的数据库"_s}};
    for (const auto &[source, expected] : refused) {
        const QString message = errorOf([&] { velmora::data::backupTo(sqliteAt(source), target); });
        EXPECT_TRUE(message.contains(expected)) << message.toStdString();
    }
    // SQLite accepts an empty file as a new database and would fill it on the first write, so the
    // size has to stay 0.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_EQ(readAll(foreign), foreignBefore);
    EXPECT_FALSE(QFile::exists(foreign + u"-wal"_s));
    EXPECT_EQ(readAll(target), targetBefore); // the previous backup stays
}

TEST(BackupTest, PartialCopiesOfAKilledBackupAreCleared)
{
    TestDatabase store(Engine::Sqlite);
    const QDir dir(store.folder());
    QDir().mkpath(dir.filePath(u"bk"_s));
    // A process id that is not running, and this process (a backup still at work).
    const QString dead = dir.filePath(u"bk/.b.db.velmora-partial-999999999-0123abcd"_s);
    // The name carries the target's file name and the id of the process that writes it. This id
    // belongs to the running test, so the file counts as work in progress and must survive, while
    // the one with the dead id is removed together with its journal.
    const QString running = dir.filePath(u"bk/.b.db.velmora-partial-%1-4567cdef"_s.arg(::getpid()));
    for (const QString &f : {dead, QString(dead + u"-journal"_s), running})
        writeFile(f, QByteArray(4096, 'x'));
    velmora::data::backupTo(store.settings(), dir.filePath(u"bk/b.db"_s));
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_FALSE(QFile::exists(dead + u"-journal"_s));
    EXPECT_TRUE(QFile::exists(running));
}

TEST(BackupTest, RestorePutsTheBackupBackAndKeepsTheCurrentFile)
{
    TestDatabase store(Engine::Sqlite);
    const QDir dir(store.folder());
    // One customer is added before the backup and one after it, so each later check can tell the
    // restored content from the replaced content.
    addCustomer(store.db(), u"备份前"_s);
    const QString backup = dir.filePath(u"b.db"_s);
    velmora::data::backupTo(store.settings(), backup);
    addCustomer(store.db(), u"备份后"_s);
    // Another copy of the program stays connected and sees the restored content.
    auto other = store.openAnother();

    const QString kept = velmora::data::restoreFrom(store.settings(), backup, dir.filePath(u"backup"_s));

    // Both connections were opened before the restore. An open connection stays with the file it
    // opened, so merely putting a new file at the same path would leave them reading the old rows.
    EXPECT_EQ(customersNamed(*other, u"备份前"_s), 1);
    EXPECT_EQ(customersNamed(*other, u"备份后"_s), 0);
    EXPECT_EQ(customersNamed(store.db(), u"备份后"_s), 0);
    ASSERT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(kept.startsWith(dir.filePath(u"backup/"_s)));
    // The returned path is a usable database with the state from just before the restore,
    // including the customer that the restore took away.
    EXPECT_EQ(customersNamed(*Database::open(sqliteAt(kept)), u"备份后"_s), 1);
    EXPECT_EQ(store.db().scalar(SqlText(u"PRAGMA integrity_check"_s)).toString(), u"ok"_s);
    // New rows continue after the restored keys, as before the restore.
    addCustomer(store.db(), u"恢复后"_s);
    EXPECT_EQ(customersNamed(store.db(), u"恢复后"_s), 1);
}

TEST(BackupTest, ABackupWithRepeatedNumbersRestoresAndTheyAreNamed)
{
    // Backed up before the numbers were unique; the live store has its unique index.
    TestDatabase old(Engine::Sqlite);
    // Without the index the same number can be stored twice, which the loop below then does.
    old.db().exec(u"DROP INDEX \"ux_shd_送货单号\""_s);
    for (int i = 0; i < 2; ++i)
        old.db().exec(u"INSERT INTO shd (\"送货单号\") VALUES ('2024050007')"_s);
    const QString backup = QDir(old.folder()).filePath(u"b.db"_s);
    velmora::data::backupTo(old.settings(), backup);
    const QByteArray backupBytes = readAll(backup);

    TestDatabase store(Engine::Sqlite);
    velmora::data::restoreFrom(store.settings(), backup, QDir(store.folder()).filePath(u"backup"_s));
    // Both rows must arrive although the receiving store had a unique index on this column before
    // the restore.
    EXPECT_EQ(count(store.db(), u"shd"_s), 2);
    EXPECT_EQ(readAll(backup), backupBytes) << "the backup is only read";
    // The notice is collected from a connection opened after the restore. Two rows share one
    // number, and they give one notice that names it.
    const auto again = store.openAnother();
    const QStringList notices = again->takeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(u"2024050007"_s)) << notices.first().toStdString();
}

TEST(BackupTest, RestoreRefusesADamagedOrForeignFileAndChangesNothing)
{
    TestDatabase store(Engine::Sqlite);
    const QDir dir(store.folder());
    addCustomer(store.db(), u"现在"_s);
    const QString good = dir.filePath(u"good.db"_s);
    velmora::data::backupTo(store.settings(), good);

    // A backup whose pages were overwritten in the middle.
    const QString damaged = dir.filePath(u"damaged.db"_s);
    {
        QByteArray bytes = readAll(good);
        // More than 12288 bytes ensures that the loop below has something to overwrite: it starts
        // at 8192 and stops 4096 bytes before the end.
        ASSERT_GT(bytes.size(), 3 * 4096);
        // The first 8192 bytes stay intact, so the file still begins like a proper database and
        // the damage shows only when the later pages are examined. The pattern runs 0, 7, 14 and
        // so on from the first changed byte.
        for (qsizetype i = 2 * 4096; i < bytes.size() - 4096; ++i)
            bytes[i] = char(i * 7);
        writeFile(damaged, bytes);
    }
    const QString newer = dir.filePath(u"newer.db"_s);
    QFile::copy(good, newer);
    // The copy differs from the good backup in its schema version, so that alone must cause the
    // refusal. The temporary connection closes at the end of the statement, before the restore
    // reads the file.
    Database::open(sqliteAt(newer))->exec(u"UPDATE velmora_schema SET version = 99"_s);
    const QString foreign = dir.filePath(u"foreign.db"_s);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign2"_s);
        raw.setDatabaseName(foreign);
        ASSERT_TRUE(raw.open());
        QSqlQuery(u"CREATE TABLE accounts (id INTEGER)"_s, raw);
        raw.close();
    }
    QSqlDatabase::removeDatabase(u"foreign2"_s);
    const QString text = dir.filePath(u"notes.txt"_s);
    writeFile(text, "不是数据库");

    const QList<std::pair<QString, QString>> cases = {
        {damaged, u"损坏"_s},
        {newer, u"版本"_s},
        {foreign, u"不是本系统"_s},
        {text, u"不是数据库文件"_s},
        {dir.filePath(u"missing.db"_s), u"找不到"_s},
        {store.settings().path, u"本身"_s},
    };
    // All cases run against the same store, so a refusal that changed something would show in the
    // checks after the loop.
    for (const auto &[file, expected] : cases) {
        const QString message =
            errorOf([&] { velmora::data::restoreFrom(store.settings(), file, dir.filePath(u"k"_s)); });
        EXPECT_TRUE(message.contains(expected)) << file.toStdString() << ": " << message.toStdString();
    }
    EXPECT_EQ(customersNamed(store.db(), u"现在"_s), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"k"_s))); // nothing kept, since nothing was done
}

TEST(BackupTest, RestoreReplacesADamagedDatabaseFile)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(u"trfp.db"_s);
    {
        DbSettings s = sqliteAt(live);
        s.createIfMissing = true;
        // The temporary connection closes at the end of this statement, so nothing has the file
        // open when it is overwritten below.
        addCustomer(*Database::open(s), u"甲"_s);
    }
    const QString backup = dir.filePath(u"b.db"_s);
    velmora::data::backupTo(sqliteAt(live), backup);
    // The length 16 is given because the header ends in a zero byte, where a plain C string would
    // stop. The file thus looks like SQLite at first sight but has no readable page behind the
    // header.
    writeFile(live, QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\x7f'));
    // The current file cannot be read as a database here, so keeping it must not depend on opening
    // it.
    const QString kept = velmora::data::restoreFrom(sqliteAt(live), backup, dir.filePath(u"backup"_s));
    EXPECT_EQ(readAll(kept).size(), 16 + 8192); // the damaged file is kept as it was
    EXPECT_EQ(customersNamed(*Database::open(sqliteAt(live)), u"甲"_s), 1);
    EXPECT_EQ(permissionBits(live), 0600);
}

TEST(BackupTest, AutomaticCopiesRotateOverDaysAndMonths)
{
    TestDatabase store(Engine::Sqlite);
    const QString folder = QDir(store.folder()).filePath(u"backup"_s);
    QDate today(2025, 1, 1);
    // The clock is a lambda that captures the variable by reference, so assigning to today moves
    // the date that the object sees.
    AutoBackup backups(store.settings(), folder, [&] { return today; });

    // The first start of a day writes its copy; later starts that day find it there.
    EXPECT_TRUE(backups.dueToday());
    EXPECT_EQ(backups.run(), QDir(folder).filePath(u"trfp-20250101.db"_s));
    EXPECT_FALSE(backups.dueToday());
    EXPECT_EQ(count(*Database::open(sqliteAt(backups.fileFor(today))), u"usertable"_s), 2);

    // Four hundred days of use, the shop closed on Sundays.
    QDir().mkpath(folder);
    // A file whose name does not follow the pattern of the daily copies must outlast every
    // rotation.
    const QString other = QDir(folder).filePath(u"mine.db"_s);
    writeFile(other, "the operator's own file");
    // The days run from 2025-01-02 to 2026-02-05, a Thursday. The files hold just a word, so the
    // rotation cannot rely on opening them as databases.
    for (int i = 0; i < 400; ++i) {
        today = QDate(2025, 1, 2).addDays(i);
        if (today.dayOfWeek() == Qt::Sunday)
            continue;
        writeFile(backups.fileFor(today), "copy");
        backups.rotate();
    }
    QStringList expected;
    QDate day = today;
    // Walks back from the last day and counts a day only when it is not a Sunday, since no copy
    // was written on Sundays.
    for (int kept = 0; kept < AutoBackup::KeepDaily; day = day.addDays(-1))
        if (day.dayOfWeek() != Qt::Sunday) {
            expected << QFileInfo(backups.fileFor(day)).fileName();
            ++kept;
        }
    // The last working day of each of the twelve months.
    QDate month(today.year(), today.month(), 1);
    // The current month has not ended, so today stands for it. For earlier months the last day is
    // the first of the next month minus one, moved back once if it is a Sunday: 2025-11-30 becomes
    // 2025-11-29.
    for (int m = 0; m < AutoBackup::KeepMonthly; ++m, month = month.addMonths(-1)) {
        QDate last = m == 0 ? today : month.addMonths(1).addDays(-1);
        if (last.dayOfWeek() == Qt::Sunday)
            last = last.addDays(-1);
        expected << QFileInfo(backups.fileFor(last)).fileName();
    }
    expected << u"mine.db"_s;
    // The newest daily copies can also be the last of their month, as today's is, so the two rules
    // name some files twice.
    expected.removeDuplicates();
    expected.sort();
    QStringList present = QDir(folder).entryList(QDir::Files);
    present.sort();
    // Comparing the complete lists catches both a copy deleted too early and one kept too long,
    // such as that of 2025-01-01.
    EXPECT_EQ(present, expected);
}

TEST(BackupTest, AutomaticBackupSettings)
{
    QTemporaryDir home;
    DbSettings s;
    s.path = QDir(home.path()).filePath(u"data/trfp.db"_s);
    const QString ini = QDir(home.path()).filePath(u"velmora.ini"_s);
    // With no ini file the copies go into a backup folder beside the database file. The data
    // folder is not created here, as only the path is worked out.
    EXPECT_EQ(AutoBackup::folderFor(s, home.path()), QDir(home.path()).filePath(u"data/backup"_s));
    writeFile(ini, "[backup]\nfolder=/media/usb/店铺备份\n");
    EXPECT_EQ(AutoBackup::folderFor(s, home.path()), u"/media/usb/店铺备份"_s);
    // A relative folder is resolved against the home folder, not against the folder of the
    // database. The absolute path above was taken as it is.
    writeFile(ini, "[backup]\nfolder=备份\n");
    EXPECT_EQ(AutoBackup::folderFor(s, home.path()), QDir(home.path()).filePath(u"备份"_s));
    // An empty folder name means that no automatic copies are made. PostgreSQL settings give the
    // same answer below.
    writeFile(ini, "[backup]\nauto=false\n");
    EXPECT_EQ(AutoBackup::folderFor(s, home.path()), QString());
    DbSettings pg;
    pg.driver = DbSettings::Driver::Postgres;
    EXPECT_EQ(AutoBackup::folderFor(pg, home.path()), QString());
}

TEST(BackupTest, PostgresPointsToItsOwnTools)
{
    // GTEST_SKIP leaves the test at once, so no PostgreSQL store is set up when there is no server
    // to use.
    if (!velmora::test::postgresAvailable())
        GTEST_SKIP() << "VELMORA_TEST_PG is not set";
    TestDatabase store(Engine::Postgres);
    const QString file = QDir(store.folder()).filePath(u"b.db"_s);
    // The backup is asked for through an open connection and the restore through settings. Each
    // must refuse by naming the PostgreSQL tool for the job.
    EXPECT_TRUE(errorOf([&] { velmora::data::backupTo(store.db(), file); }).contains(u"pg_dump"_s));
    EXPECT_TRUE(errorOf([&] {
                    velmora::data::restoreFrom(store.settings(), file, store.folder());
                }).contains(u"pg_restore"_s));
    // The refusal has to come before the target is created, so that no empty file is left that
    // could pass for a backup.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
