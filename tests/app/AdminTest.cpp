// The command line tool and the choice of the application folder.
#include "Printers.h"
#include "app/AdminCommands.h"
#include "app/AppHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::AdminCommands;
using velmora::app::AppHome;

namespace {

struct AdminRun {
    int code;
    QString out;
    QString err;
};

AdminRun admin(const QStringList &args)
{
    AdminRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    AdminCommands commands(out, err);
    r.code = commands.run(args);
    out.flush();
    err.flush();
    return r;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Admin, Capitals)
{
    const AdminRun r = admin({u"capitals"_s, u"123456789.12"_s, u"0"_s, u"1.05"_s});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, u"壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分\n零圆整\n壹圆零伍分\n"_s);
    EXPECT_TRUE(r.err.isEmpty());
}

TEST(Admin, UsageErrors)
{
    struct Case {
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {{u"frobnicate"_s}, u"未知的命令：frobnicate"_s},
        {{}, QString()},
        {{u"capitals"_s}, u"capitals 需要至少一个金额"_s},
        {{u"capitals"_s, u"12"_s, u"abc"_s}, u"无效的金额：abc"_s},
        {{u"--bogus"_s, u"init"_s}, u"未知的选项：--bogus"_s},
        {{u"--home"_s}, u"选项 --home 后面缺少文件夹"_s},
        {{u"--home="_s, u"init"_s}, u"选项 --home 后面缺少文件夹"_s},
        // Beyond what the capitals can say (sixteen digits of yuan), and what is no amount.
        {{u"capitals"_s, u"99999999999999999999"_s}, u"金额 99999999999999999999 太大"_s},
        {{u"capitals"_s, u"1e308"_s}, u"金额 1e308 太大"_s},
        {{u"capitals"_s, u"-1e16"_s}, u"金额 -1e16 太大"_s},
        {{u"capitals"_s, u"inf"_s}, u"无效的金额：inf"_s},
        {{u"restore"_s}, u"restore 需要一个备份文件名"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const AdminRun r = admin(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString(); // nothing half-printed
        EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"用法：velmora-admin"_s));
    }
    const AdminRun help = admin({u"--help"_s});
    EXPECT_EQ(help.code, 0);
    for (const QString &name :
         {u"init"_s, u"capitals"_s, u"backup"_s, u"print-labels"_s, u"report"_s, u"print-invoice"_s})
        EXPECT_TRUE(help.out.contains(u"  "_s + name)) << name.toStdString();
}

TEST(Admin, CapitalsUpToTheLargestAmountTheRulesCover)
{
    // Sixteen digits of yuan are still written in full.
    const AdminRun r = admin({u"capitals"_s, u"1234567890123456"_s});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(u"壹仟贰佰叁拾肆万伍仟陆佰柒拾捌亿"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(u"伍拾陆圆整\n"_s)) << r.out.toStdString();
}

TEST(Admin, TheCommandWordIsTheFirstArgumentThatIsNoOption)
{
    const QList<std::pair<QStringList, QString>> cases = {
        {{u"print-note"_s, u"--number"_s, u"5"_s}, u"print-note"_s},
        {{u"--home"_s, u"print-note"_s, u"backup"_s, u"x.db"_s}, u"backup"_s}, // a folder named print-note
        {{u"backup"_s, u"print-note"_s}, u"backup"_s},                         // a file named print-note
        {{u"capitals"_s, u"1"_s, u"print-note"_s}, u"capitals"_s},
        {{u"--home=/x"_s, u"init"_s}, u"init"_s},
        {{u"--home"_s}, QString()},
    };
    for (const auto &[args, word] : cases)
        EXPECT_EQ(AdminCommands::commandWord(args), word) << args.join(u' ').toStdString();
}

TEST(Admin, BackupAndRestoreInTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_EQ(admin({u"--home"_s, home.path(), u"init"_s}).code, 0);
    const QString copy = home.filePath(u"copy.db"_s);
    ASSERT_EQ(admin({u"--home"_s, home.path(), u"backup"_s, copy}).code, 0);
    const AdminRun restore = admin({u"--home"_s, home.path(), u"restore"_s, copy});
    ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.contains(u"恢复前的数据库已保存为："_s)) << restore.out.toStdString();
    EXPECT_EQ(QDir(home.filePath(u"backup"_s)).entryList(QDir::Files).size(), 1);
    // A file that is no backup is refused with the reason.
    writeFile(home.filePath(u"notes.txt"_s), "文字");
    const AdminRun refused = admin({u"--home"_s, home.path(), u"restore"_s, home.filePath(u"notes.txt"_s)});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(u"不是数据库文件"_s)) << refused.err.toStdString();
    // The backup target is the live database through another path.
    const AdminRun self =
        admin({u"--home"_s, home.path(), u"backup"_s, home.path() + u"/backup/../trfp.db"_s});
    EXPECT_EQ(self.code, 1);
    EXPECT_TRUE(self.err.contains(u"备份文件不能是正在使用的数据库文件本身"_s)) << self.err.toStdString();
}

TEST(Admin, InitAndBackupInTheHomeFolder)
{
    QTemporaryDir home;
    const AdminRun init = admin({u"--home"_s, home.path(), u"init"_s});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(u"trfp.db"_s)));
    const QString copy = home.filePath(u"copy.db"_s);
    const AdminRun backup = admin({u"--home"_s, home.path(), u"backup"_s, copy});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    EXPECT_TRUE(QFile::exists(copy));
    // Backing up a folder without a database fails and creates none.
    QTemporaryDir empty;
    const AdminRun missing = admin({u"--home"_s, empty.path(), u"backup"_s, empty.filePath(u"x.db"_s)});
    EXPECT_EQ(missing.code, 1);
    EXPECT_FALSE(missing.err.isEmpty());
    EXPECT_FALSE(QFile::exists(empty.filePath(u"trfp.db"_s)));
}

TEST(AppHomeTest, ChoiceAndSeeding)
{
    QTemporaryDir root;
    const QString exe = root.filePath(u"exe"_s);
    writeFile(exe + u"/templates/a.fr3"_s, "shipped a");
    writeFile(exe + u"/templates/sub/b.fr3"_s, "shipped b");
    const QString option = root.filePath(u"opt"_s);
    const QString env = root.filePath(u"env"_s);
    const QString data = root.filePath(u"data"_s);

    EXPECT_EQ(AppHome::resolve(option, env, exe, data), option);
    EXPECT_EQ(AppHome::resolve(QString(), env, exe, data), env);
    EXPECT_EQ(AppHome::resolve(QString(), QString(), exe, data), exe); // writable: portable
    EXPECT_FALSE(QFile::exists(data));

    // A fresh folder gets the shipped templates.
    EXPECT_EQ(readFile(option + u"/templates/a.fr3"_s), "shipped a");
    EXPECT_EQ(readFile(option + u"/templates/sub/b.fr3"_s), "shipped b");
    // The shop's own edits are never overwritten, and missing files come back only by hand.
    writeFile(env + u"/templates/a.fr3"_s, "edited");
    QFile::remove(env + u"/templates/sub/b.fr3"_s);
    AppHome::resolve(QString(), env, exe, data);
    EXPECT_EQ(readFile(env + u"/templates/a.fr3"_s), "edited");
    EXPECT_FALSE(QFile::exists(env + u"/templates/sub/b.fr3"_s));
    AppHome::seedTemplates(exe + u"/templates"_s, env);
    EXPECT_EQ(readFile(env + u"/templates/a.fr3"_s), "edited");
    EXPECT_EQ(readFile(env + u"/templates/sub/b.fr3"_s), "shipped b");
}
