// A copy that fails while the program closes is told at the next start, and logged.
#include "app/AutoBackupTask.h"
#include "app/Log.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::AutoBackupTask;
using velmora::test::Engine;
using velmora::test::TestDatabase;

TEST(BackupRecord, AFailedCopyOnClosingIsToldAtTheNextStartAndLogged)
{
    TestDatabase store(Engine::Sqlite);
    QTemporaryDir home;
    velmora::app::Log::install(home.path());
    const QString record = home.filePath(u"velmora-backup-failed.txt"_s);
    // A file stands where the backup folder would be made.
    const QString blocked = home.filePath(u"backup"_s);
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        AutoBackupTask closing(store.settings(), blocked);
        closing.setFailureRecord(record);
        EXPECT_TRUE(closing.runNow().startsWith(u"自动备份没有完成"_s));
    }
    AutoBackupTask next(store.settings(), home.filePath(u"copies"_s));
    next.setFailureRecord(record);
    const QString told = next.takeRecordedFailure();
    EXPECT_TRUE(told.startsWith(u"上次关闭程序时"_s) && told.contains(u"自动备份没有完成"_s) &&
                told.contains(QDir::toNativeSeparators(blocked)))
        << told.toStdString();
    EXPECT_EQ(next.takeRecordedFailure(), QString()) << "told once";

    // A closing copy that is written leaves nothing to tell.
    {
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2027-01-01 18:00 自动备份没有完成：旧的");
    }
    EXPECT_TRUE(next.runNow().startsWith(u"数据库已自动备份到"_s));
    EXPECT_FALSE(QFile::exists(record));

    QFile log(velmora::app::Log::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(u"警告 上次关闭程序时"_s)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"信息 数据库已自动备份到"_s));
}
