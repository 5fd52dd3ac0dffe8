// Backups of a live SQLite database, and the clear refusal on PostgreSQL.
#include "data/Backup.h"
#include "data/Database.h"
#include "data/DemoData.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Database;
using velmora::data::DbError;
using velmora::data::DbSettings;
using velmora::data::SqlText;
using velmora::test::Engine;
using velmora::test::TestDatabase;

namespace {

qint64 count(Database &db, const QString &table)
{
    return db.scalar(SqlText(u"SELECT count(*) FROM "_s + table)).toLongLong();
}

TEST(BackupTest, CopyOfALiveDatabaseRoundTrips)
{
    TestDatabase store(Engine::Sqlite);
    velmora::data::populateDemo(store.db());
    const QString target = QDir(store.folder()).filePath(u"备份/trfp-备份.db"_s);
    QDir().mkpath(QFileInfo(target).absolutePath());
    {
        // An old backup is replaced.
        QFile old(target);
        old.open(QIODevice::WriteOnly);
        old.write("old backup");
    }
    // Another copy of the program is in the middle of a write: the backup holds only
    // what was committed.
    auto other = store.openAnother();
    Database::Transaction pending(*other);
    other->exec(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (0, '未提交')"_s);

    velmora::data::backupTo(store.db(), target);

    DbSettings s;
    s.path = target;
    s.createIfMissing = false;
    auto copy = Database::open(s);
    for (const QString &table : {u"cust"_s, u"sp"_s, u"shd"_s, u"shdsp"_s, u"purM"_s, u"usertable"_s})
        EXPECT_EQ(count(*copy, table), count(store.db(), table)) << table.toStdString();
    EXPECT_EQ(copy->scalar(SqlText(u"SELECT \"中文名称\" FROM \"销货单位\""_s)),
              store.db().scalar(SqlText(u"SELECT \"中文名称\" FROM \"销货单位\""_s)));
    EXPECT_EQ(copy->scalar(SqlText(u"SELECT count(*) FROM cust WHERE \"客户名称\" = '未提交'"_s)).toInt(), 0);
    // No partial file is left beside the backup.
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).size(), 1 + (QFile::exists(target + u"-wal"_s) ? 1 : 0) + (QFile::exists(target + u"-shm"_s) ? 1 : 0));
}

TEST(BackupTest, BadTargetsAreRefusedAndTheOldBackupStays)
{
    TestDatabase store(Engine::Sqlite);
    EXPECT_THROW(velmora::data::backupTo(store.db(), store.settings().path), DbError);
    EXPECT_THROW(velmora::data::backupTo(store.db(), QDir(store.folder()).filePath(u"no/such/dir/b.db"_s)), DbError);
    // Inside a transaction the copy cannot be taken; the previous backup is untouched.
    const QString target = QDir(store.folder()).filePath(u"b.db"_s);
    velmora::data::backupTo(store.db(), target);
    const qint64 size = QFileInfo(target).size();
    {
        Database::Transaction tx(store.db());
        EXPECT_THROW(velmora::data::backupTo(store.db(), target), DbError);
    }
    EXPECT_EQ(QFileInfo(target).size(), size);
}

TEST(BackupTest, PostgresPointsToPgDump)
{
    if (!velmora::test::postgresAvailable())
        GTEST_SKIP() << "VELMORA_TEST_PG is not set";
    TestDatabase store(Engine::Postgres);
    try {
        velmora::data::backupTo(store.db(), QDir(store.folder()).filePath(u"b.db"_s));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"pg_dump"_s)) << e.message().toStdString();
    }
}

} // namespace
