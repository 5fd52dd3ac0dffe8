// The log for support: what each line names, what it never holds, and how big it grows.
#include "app/Log.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::Log;

namespace {

QStringList lines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Log, ALineNamesTheUserAndTheActiveWindowAndNoSecret)
{
    QTemporaryDir home;
    Log::install(home.path());
    Log::setUser(u"A"_s);
    QWidget window;
    window.setObjectName(u"TJhForm"_s);
    window.setWindowTitle(u"进货入库"_s);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    qWarning("%s", qUtf8Printable(u"不能连接服务器 host=db1 user=shop password='a b' sslmode=require"_s));
    Log::setUser(QString());
    Log::note(QtCriticalMsg, u"第一行\n第二行"_s);

    const QStringList logged = lines(Log::path());
    ASSERT_GE(logged.size(), 2);
    const QString warning = logged.at(logged.size() - 2);
    EXPECT_TRUE(
        QRegularExpression(
            u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[用户 A\\] \\[窗口 TJhForm 进货入库\\] 警告 "_s)
            .match(warning)
            .hasMatch())
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(u"host=db1 user=shop password=*** sslmode=require"_s))
        << warning.toStdString();
    // One message is one line, whoever wrote it.
    EXPECT_TRUE(logged.last().contains(u"[用户 -] [窗口 TJhForm 进货入库] 错误 第一行 第二行"_s))
        << logged.last().toStdString();
}

TEST(Log, SecretsAreMaskedInEverySpelling)
{
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {u"password=geheim"_s, u"password=***"_s},
        {u"options=sslmode=require;PASSWORD = geheim;connect_timeout=5"_s,
         u"options=sslmode=require;PASSWORD = ***;connect_timeout=5"_s},
        {u"passwd='with \\' quote' next"_s, u"passwd=*** next"_s},
        {u"pwd:geheim"_s, u"pwd:***"_s},
        {u"连接 postgres://shop:geheim@10.0.0.5:5432/velmora 失败"_s,
         u"连接 postgres://shop:***@10.0.0.5:5432/velmora 失败"_s},
        {u"api_token=abc&x=1"_s, u"api_token=***&x=1"_s},
        // What is no secret stays as it was.
        {u"postgres://shop@db1/velmora 密码不正确"_s, u"postgres://shop@db1/velmora 密码不正确"_s},
        {u"数据库已自动备份到 /home/a/backup/trfp-20270103.db"_s,
         u"数据库已自动备份到 /home/a/backup/trfp-20270103.db"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Log::withoutSecrets(c.text), c.expected) << c.text.toStdString();
}

TEST(Log, RotatesThroughAFewFilesOfBoundedSize)
{
    QTemporaryDir home;
    Log::install(home.path());
    // Enough for every file to fill and the oldest to be dropped.
    const QString filler(4000, u'x');
    const int count = int((Log::KeptFiles + 2) * Log::MaxBytes / 4000);
    for (int i = 0; i < count; ++i)
        Log::note(QtInfoMsg, u"第%1行 "_s.arg(i) + filler);

    const QStringList files = Log::files(home.path());
    ASSERT_EQ(files.size(), Log::KeptFiles + 1);
    EXPECT_EQ(files.first(), Log::path());
    for (const QString &file : files)
        EXPECT_LE(QFileInfo(file).size(), Log::MaxBytes) << file.toStdString();
    EXPECT_TRUE(lines(files.first()).last().contains(u"第%1行 "_s.arg(count - 1)));
    // Newest first: each file ends where the next newer one begins.
    for (int n = 1; n < files.size(); ++n) {
        const QString older = lines(files.at(n)).last();
        const QString newer = lines(files.at(n - 1)).first();
        const int olderLine = older.section(u"第"_s, 1).section(u"行"_s, 0, 0).toInt();
        EXPECT_EQ(newer.section(u"第"_s, 1).section(u"行"_s, 0, 0).toInt(), olderLine + 1);
    }
    EXPECT_FALSE(lines(files.last()).first().contains(u"第0行 "_s)) << "the oldest lines are gone";
}
