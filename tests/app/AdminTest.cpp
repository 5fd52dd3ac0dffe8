// The command line tool and the choice of the application folder.
#include "Printers.h"
#include "app/AdminCommands.h"
#include "app/AppHome.h"
#include "app/BenchDb.h"
#include "core/Money.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "legacy/ExactSum.h"
#include "legacy/JetDate.h"
#include "legacy/MdbFile.h"
#include "office/ZipArchive.h"
#include "office/ZipEntryDevice.h"
#include "reports/ReportCommand.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::AdminCommands;
using velmora::app::AppHome;

namespace {

// What one run of the tool left behind. The tests below rely on three codes: 0 for done, 1 for a
// command that was understood but failed, 2 for a wrong command line.
struct AdminRun {
    int code;
    QString out;
    QString err;
};

AdminRun admin(const QStringList &args)
{
    // The command runs inside the test process with string-backed streams, so both outputs can be
    // examined separately.
    AdminRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    AdminCommands commands(out, err);
    r.code = commands.run(args);
    // Flushed by hand, as the streams are destroyed only after the return value has been made.
    out.flush();
    err.flush();
    return r;
}

void writeFile(const QString &path, const QByteArray &data)
{
    // Creates the missing parent folders, so a test can lay out a whole tree just by writing its
    // files. An existing file is replaced, since WriteOnly truncates it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty. A test that a file is absent therefore asks
    // QFile::exists instead.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A part of a zip file as text; empty when it is missing.
QString zipPart(const QString &zipPath, const QString &name)
{
    // Declared before the archive, which is given a pointer to it, so that it is still there when
    // the archive is destroyed.
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    velmora::office::ZipArchive zip(&file, velmora::office::ReadLimits{});
    if (!zip.contains(name))
        return {};
    return QString::fromUtf8(zip.open(name)->readAll());
}

} // namespace

TEST(Admin, Capitals)
{
    // Three shapes of an amount, each answered on its own line in the order given: one with both
    // decimals, zero, and one with a gap. 1.05 has no 角, so 零 stands before 伍分.
    const AdminRun r = admin({u"capitals"_s, u"123456789.12"_s, u"0"_s, u"1.05"_s});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, u"壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分\n零圆整\n壹圆零伍分\n"_s);
    EXPECT_TRUE(r.err.isEmpty());
}

TEST(Admin, UsageErrors)
{
    // A wrong command line and the start of the message it must give; the usage text follows the
    // message, so only the beginning is compared.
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
        // The years of a synthetic shop: a positive number up to a hundred, and alone.
        {{u"init"_s, u"--synthetic"_s}, u"init --synthetic 后面缺少年数"_s},
        {{u"init"_s, u"--synthetic"_s, u"0"_s}, u"无效的年数：0"_s},
        {{u"init"_s, u"--synthetic"_s, u"-1"_s}, u"无效的年数：-1"_s},
        {{u"init"_s, u"--synthetic"_s, u"nan"_s}, u"无效的年数：nan"_s},
        {{u"init"_s, u"--synthetic"_s, u"101"_s}, u"无效的年数：101"_s},
        {{u"init"_s, u"--synthetic"_s, u"十"_s}, u"无效的年数：十"_s},
        {{u"init"_s, u"--demo"_s, u"--synthetic"_s, u"1"_s}, u"init 的 --demo 和 --synthetic 不能同时使用"_s},
        {{u"bench-db"_s, u"--runs"_s}, u"bench-db --runs 后面应为"_s},
        {{u"bench-db"_s, u"--runs"_s, u"0"_s}, u"bench-db --runs 后面应为"_s},
        {{u"bench-db"_s, u"--quick"_s}, u"bench-db 不认识的参数：--quick"_s},
        {{u"import-mdb"_s}, u"import-mdb 需要旧版的数据库文件"_s},
        {{u"import-mdb"_s, u"trfp.mdb"_s, u"--charset"_s, u"utf8"_s}, u"不认识的文字编码：utf8"_s},
        {{u"import-mdb"_s, u"trfp.mdb"_s, u"--charset"_s}, u"import-mdb --charset 后面缺少文字编码"_s},
        {{u"import-mdb"_s, u"trfp.mdb"_s, u"old.mdb"_s}, u"import-mdb 不认识的参数：old.mdb"_s},
    };
    for (const Case &c : cases) {
        // Names the arguments in a failure, as all cases share the same checks.
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const AdminRun r = admin(c.args);
        // The case "capitals 12 abc" has a good amount before the bad one. Together with the empty
        // output checked next, it shows that the arguments are examined before the first result is
        // written.
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString(); // nothing half-printed
        EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"用法：velmora-admin"_s));
    }
    // Help that was asked for is a success and goes to the normal output, unlike the usage text
    // after an error.
    const AdminRun help = admin({u"--help"_s});
    EXPECT_EQ(help.code, 0);
    // The two leading spaces tie the match to an indented entry of the command list, not to a
    // mention inside a sentence.
    for (const QString &name : {u"init"_s, u"capitals"_s, u"backup"_s, u"print-labels"_s, u"report"_s,
                                u"print-invoice"_s, u"bench-db"_s, u"import-mdb"_s})
        EXPECT_TRUE(help.out.contains(u"  "_s + name)) << name.toStdString();
}

TEST(Admin, CapitalsUpToTheLargestAmountTheRulesCover)
{
    // Sixteen digits of yuan are still written in full.
    const AdminRun r = admin({u"capitals"_s, u"1234567890123456"_s});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The digits group as 1234 5678 9012 3456. This line checks the upper eight, which count 亿,
    // and the next one the final 56; -1e16 in the cases above has one digit more and is refused.
    EXPECT_TRUE(r.out.startsWith(u"壹仟贰佰叁拾肆万伍仟陆佰柒拾捌亿"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(u"伍拾陆圆整\n"_s)) << r.out.toStdString();
}

TEST(Admin, TheCommandWordIsTheFirstArgumentThatIsNoOption)
{
    // --home takes the next argument as its value, so in "--home print-note backup x.db" the first
    // word left over is backup. --home=/x carries its value with it, and a bare --home leaves no
    // command at all.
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
    // Each step needs the one before: init makes the store, backup copies it, and restore puts
    // that copy back.
    ASSERT_EQ(admin({u"--home"_s, home.path(), u"init"_s}).code, 0);
    const QString copy = home.filePath(u"copy.db"_s);
    ASSERT_EQ(admin({u"--home"_s, home.path(), u"backup"_s, copy}).code, 0);
    const AdminRun restore = admin({u"--home"_s, home.path(), u"restore"_s, copy});
    ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.contains(u"恢复前的数据库已保存为："_s)) << restore.out.toStdString();
    // Restoring first sets the current database aside. The copy made above went to the path it was
    // given, so that one saved file is all the backup folder holds.
    EXPECT_EQ(QDir(home.filePath(u"backup"_s)).entryList(QDir::Files).size(), 1);
    // A file that is no backup is refused with the reason.
    writeFile(home.filePath(u"notes.txt"_s), "文字");
    const AdminRun refused = admin({u"--home"_s, home.path(), u"restore"_s, home.filePath(u"notes.txt"_s)});
    // The command line was correct and the file was not, hence 1 and not 2.
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(u"不是数据库文件"_s)) << refused.err.toStdString();
    // The backup target is the live database through another path.
    const AdminRun self =
        admin({u"--home"_s, home.path(), u"backup"_s, home.path() + u"/backup/../trfp.db"_s});
    // The backup folder is there by now, so the path leads to the live file although it differs
    // from it as text. Comparing the two strings would not notice that they are the same file.
    EXPECT_EQ(self.code, 1);
    EXPECT_TRUE(self.err.contains(u"备份文件不能是正在使用的数据库文件本身"_s)) << self.err.toStdString();
}

TEST(Admin, InitAndBackupInTheHomeFolder)
{
    QTemporaryDir home;
    const AdminRun init = admin({u"--home"_s, home.path(), u"init"_s});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    // Later commands find the shop by this file name inside the home folder.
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
    // SQLite by default creates a database file on opening, so a command that opened first and
    // looked later would leave an empty shop here.
    EXPECT_FALSE(QFile::exists(empty.filePath(u"trfp.db"_s)));
}

namespace {

// The amount of the delivery statistics as the old file gives it: the lines of the notes
// saved in [from, to] (and of one customer), joined by number as the statistics join them.
QString oldDeliveredAmount(const QDate &from, const QDate &to, const QString &customer)
{
    using velmora::legacy::LegacyTable;
    velmora::legacy::MdbFile file(QStringLiteral(VELMORA_SOURCE_DIR "/tests/legacy/fixtures/shop-a.mdb"),
                                  u"auto"_s, {});
    // A number can belong to more than one note, so each keeps its own flag. A line whose number
    // has two counted notes is added twice; with one note inside the period and one outside, it is
    // added once.
    QMultiHash<QString, bool> headers; // number → whether the note is counted
    {
        std::unique_ptr<LegacyTable> shd = file.table(u"shd"_s);
        // The columns of shd are read by position: 0 is the number, 2 the moment of saving, 3 the
        // customer.
        QVariantList row;
        while (shd->next(row)) {
            const QDate saved = velmora::legacy::jetDateTime(row.at(2).toDouble())->date;
            // An empty customer means no filter. Both ends of the period count, as only the date
            // part of the moment is compared.
            headers.insert(row.at(0).toString(),
                           saved >= from && saved <= to &&
                               (customer.isEmpty() || row.at(3).toString() == customer));
        }
    }
    velmora::legacy::ExactSum sum;
    std::unique_ptr<LegacyTable> lines = file.table(u"shdsp"_s);
    // The columns of the lines are looked up by name, whatever their order in the file.
    int number = -1;
    int amount = -1;
    for (int i = 0; i < lines->columns().size(); ++i) {
        if (lines->columns().at(i).name == u"送货单号"_s)
            number = i;
        if (lines->columns().at(i).name == u"金额"_s)
            amount = i;
    }
    QVariantList row;
    // A line whose number has no note gets an empty list of flags and adds nothing, as an inner
    // join would have it. A null amount is passed over too.
    while (lines->next(row))
        for (const bool counted : headers.values(row.at(number).toString()))
            if (counted && !row.at(amount).isNull())
                sum.add(row.at(amount).toDouble());
    // Rounded once after adding, not line by line, and written with two decimals exactly as
    // reportedAmount writes its figure, so the two can be compared as strings.
    return QString::number(velmora::core::round2(sum.shown().toDouble()), 'f', 2);
}

QString reportedAmount(const QString &home, const QStringList &args)
{
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    // The figure is taken from the CSV output, which carries plain numbers and needs no parsing of
    // a page layout.
    const QString csv = home + u"/report.csv"_s;
    const int code =
        velmora::reports::runReportCommand(QStringList{u"report"_s} + args + QStringList{u"--csv"_s, csv},
                                           out, err, [&](const QString &) { return home; });
    // Not an ASSERT, which would need a function returning void; after a failure the comparison in
    // the caller still runs.
    EXPECT_EQ(code, 0) << errText.toStdString();
    // Empty parts are skipped because a file ending in a newline would otherwise have an empty
    // last line in place of the last row.
    const QStringList lines = QString::fromUtf8(readFile(csv)).split(u'\n', Qt::SkipEmptyParts);
    // The last field of the last row is the amount: "合计,3,45.6" gives 45.6, which leaves as
    // "45.60". Trimming also takes off a "\r" from a CRLF line end.
    const QString value = lines.isEmpty() ? QString() : lines.last().section(u',', -1).trimmed();
    return QString::number(velmora::core::round2(value.toDouble()), 'f', 2);
}

} // namespace

// An old shop's Access file brought in from the command line: the report printed and kept
// beside the store, the shop's figures as the old file's, a second import refused.
TEST(Admin, ImportMdbAndTheFiguresOfTheOldFile)
{
    QTemporaryDir home;
    const QString old = QStringLiteral(VELMORA_SOURCE_DIR "/tests/legacy/fixtures/shop-a.mdb");
    const AdminRun r = admin({u"--home"_s, home.path(), u"import-mdb"_s, old});
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    // The count belongs to this fixture: it is the number of shdsp rows the import announces, so
    // it changes if the file is replaced.
    EXPECT_TRUE(r.out.contains(u"正在导入 shdsp（15248 行）……"_s));
    EXPECT_TRUE(r.out.contains(u"结果：导入成功"_s));
    const QStringList reports = QDir(home.path()).entryList({u"旧版数据导入报告-*.txt"_s}, QDir::Files);
    // The report's name has a variable part, so it is found by pattern; exactly one shows that a
    // single run leaves a single report.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(
        r.out.contains(u"报告已保存到："_s + QDir::toNativeSeparators(home.filePath(reports.first()))));
    QString kept = QString::fromUtf8(readFile(home.filePath(reports.first())));
    kept.remove(0, 1); // the byte order mark
    // Line ends are made equal before the kept report is looked for inside the printed output,
    // which also holds the progress lines.
    kept.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_TRUE(r.out.contains(kept));

    // Both sides are computed independently: the left through the import and the report, the right
    // straight from the old file.
    EXPECT_EQ(reportedAmount(home.path(), {u"送货统计报表(月份)"_s, u"--from"_s, u"2007-03-01"_s, u"--to"_s,
                                           u"2007-03-31"_s}),
              oldDeliveredAmount(QDate(2007, 3, 1), QDate(2007, 3, 31), {}));
    // This report has no period, so the old file is summed from year 1 to 9999, which lets the
    // date test pass and leaves the customer as the only filter.
    EXPECT_EQ(reportedAmount(home.path(), {u"送货统计报表(客户)"_s, u"--customer"_s, u"市口腔医院"_s}),
              oldDeliveredAmount(QDate(1, 1, 1), QDate(9999, 12, 31), u"市口腔医院"_s));
    // The month with the two notes of one number: their lines count under both, as before.
    EXPECT_EQ(reportedAmount(home.path(), {u"送货统计报表(月份)"_s, u"--from"_s, u"2007-09-01"_s, u"--to"_s,
                                           u"2007-09-30"_s}),
              oldDeliveredAmount(QDate(2007, 9, 1), QDate(2007, 9, 30), {}));

    // Repeating the import on the same home must fail on the notes the first one stored; otherwise
    // each of them would be there twice.
    const AdminRun again = admin({u"--home"_s, home.path(), u"import-mdb"_s, old});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(u"已经有送货单"_s)) << again.err.toStdString();
    const AdminRun text =
        admin({u"--home"_s, home.path(), u"import-mdb"_s,
               QStringLiteral(VELMORA_SOURCE_DIR "/tests/legacy/fixtures/shop-c-text.mdb")});
    EXPECT_EQ(text.code, 1);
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

    // From strongest to weakest: the option, the environment, then the program's own folder. Each
    // call drops the strongest one left. The calls also create the folders and copy templates into
    // them, which the checks below rely on.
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
    // The templates folder exists already, so resolving leaves it as it is: the deleted file stays
    // deleted.
    AppHome::resolve(QString(), env, exe, data);
    EXPECT_EQ(readFile(env + u"/templates/a.fr3"_s), "edited");
    EXPECT_FALSE(QFile::exists(env + u"/templates/sub/b.fr3"_s));
    // Called directly, seeding fills in what is missing, sub/b.fr3 here, and still leaves the
    // edited a.fr3 alone.
    AppHome::seedTemplates(exe + u"/templates"_s, env);
    EXPECT_EQ(readFile(env + u"/templates/a.fr3"_s), "edited");
    EXPECT_EQ(readFile(env + u"/templates/sub/b.fr3"_s), "shipped b");
}

TEST(AppHomeTest, AnInstalledProgramSeedsTheUsersShopFromTheDataFolder)
{
    // The standard layout: prefix/bin and prefix/share/velmora/templates. The bin folder is
    // writable here, as /usr/bin is for root: still never the shop.
    QTemporaryDir root;
    const QString bin = root.filePath(u"usr/bin"_s);
    QDir().mkpath(bin);
    writeFile(root.filePath(u"usr/share/velmora/templates/三联送货单.fr3"_s), "installed");
    const QString data = root.filePath(u"home/.local/share/Velmora"_s);

    // There are no templates beside the executable, only in the share folder next to bin, and that
    // makes it an installation.
    EXPECT_TRUE(AppHome::isInstalled(bin));
    EXPECT_EQ(AppHome::resolve(QString(), QString(), bin, data), data);
    EXPECT_EQ(readFile(data + u"/templates/三联送货单.fr3"_s), "installed");
    EXPECT_FALSE(QFile::exists(bin + u"/trfp.db"_s));
    const QString option = root.filePath(u"shop"_s);
    // An explicit option wins over the user's data folder here too, and the new folder is seeded
    // from the same installed templates.
    EXPECT_EQ(AppHome::resolve(option, QString(), bin, data), option);
    EXPECT_EQ(readFile(option + u"/templates/三联送货单.fr3"_s), "installed");

    // Templates beside the executable make it a portable copy, whatever else is installed.
    writeFile(bin + u"/templates/三联送货单.fr3"_s, "portable");
    // One file is enough to turn the answer round: the same bin folder, refused as a shop a moment
    // ago, is now the shop itself.
    EXPECT_FALSE(AppHome::isInstalled(bin));
    EXPECT_EQ(AppHome::resolve(QString(), QString(), bin, data), QDir::cleanPath(bin));
}

TEST(Admin, SyntheticYearsScaleTheTenYearShop)
{
    struct Case {
        double years;
        int customers, catalogue, notes, lines, purchases, spread;
    };
    // Counts grow in proportion to the years, taking the ten-year shop as the unit: half a year is
    // a twentieth, so 5000 customers become 250 and 500000 notes 25000. The spread is in whole
    // years, at least 1, and 2.5 becomes 3. At 0.0001 years the share is 1/100000: 5 notes and 20
    // lines remain, while customers and catalogue stop at their floors of 10 and 20.
    const Case cases[] = {
        {10, 5000, 20000, 500000, 2000000, 50000, 10},
        {0.5, 250, 1000, 25000, 100000, 2500, 1},
        {2.5, 1250, 5000, 125000, 500000, 12500, 3},
        // A tiny shop still has a tree, a catalogue, notes with lines and a purchase.
        {0.0001, 10, 20, 5, 20, 1, 1},
        {1e-9, 10, 20, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.years);
        const velmora::data::SyntheticSize size = velmora::app::syntheticSizeForYears(c.years);
        EXPECT_EQ(size.customers, c.customers);
        EXPECT_EQ(size.catalogue, c.catalogue);
        EXPECT_EQ(size.notes, c.notes);
        EXPECT_EQ(size.lines, c.lines);
        EXPECT_EQ(size.purchases, c.purchases);
        EXPECT_EQ(size.years, c.spread);
    }
}

namespace {

// The admin commands on the store of a test database: its SQLite file is trfp.db in its
// folder; a PostgreSQL store is named by velmora.ini there. The test's own connection is
// closed, as a shop is filled while no program has it open.
class AdminShopTest : public velmora::test::DbEngineTest {
  protected:
    // Called anew for each command. Closing again and writing the same settings again changes
    // nothing, so the order of commands within a test is free.
    QString home()
    {
        store().close();
        const velmora::data::DbSettings &s = store().settings();
        if (s.driver == velmora::data::DbSettings::Driver::Postgres)
            writeFile(QDir(store().folder()).filePath(u"velmora.ini"_s),
                      u"[database]\ndriver=postgres\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\nschema=%5\n"_s
                          .arg(s.host)
                          .arg(s.port)
                          .arg(s.databaseName, s.user, s.schema)
                          .toUtf8());
        return store().folder();
    }

    // What the shop holds: rows of the tables a bench run touches, and the note counter.
    QStringList snapshot()
    {
        // A connection of its own, because home() has closed the one the test database holds.
        const std::unique_ptr<velmora::data::Database> db = store().openAnother();
        QStringList out;
        // The six counts come first and in this order, then the counter rows; the test below picks
        // the counts by position.
        for (const QString &table : {u"shd"_s, u"shdsp"_s, u"cust"_s, u"cust_sp"_s, u"sp"_s, u"purM"_s})
            out << table + u' ' +
                       db->scalar(velmora::data::SqlText(u"SELECT count(*) FROM "_s + table)).toString();
        QSqlQuery q = db->exec(velmora::data::SqlText(u"SELECT \"送货单日期\", \"送货单号\" FROM djno"_s));
        while (q.next())
            out << u"djno "_s + q.value(0).toString() + u' ' + q.value(1).toString();
        // Ends the read before the connection goes away with the function.
        q.finish();
        return out;
    }
};

} // namespace

TEST_P(AdminShopTest, SyntheticShopIsMeasuredAndLeftAsItWas)
{
    // 0.01 years is a thousandth of the ten-year shop: 500 notes, 2000 lines, 50 purchases and 20
    // products. Its 5 customers are raised to the floor of 10.
    const AdminRun init = admin({u"--home"_s, home(), u"init"_s, u"--synthetic"_s, u"0.01"_s});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains(u"客户 10，商品 20，送货单 500，明细 2000，进货单 50"_s))
        << init.out.toStdString();
    EXPECT_TRUE(init.out.contains(u"合成数据已写入，用时"_s)) << init.out.toStdString();
    const QStringList filled = snapshot();
    // Only the six counts are compared with fixed values. The counter rows take part in the later
    // comparisons, where the whole snapshot must be unchanged.
    EXPECT_EQ(filled.mid(0, 6), (QStringList{u"shd 500"_s, u"shdsp 2000"_s, u"cust 10"_s, u"cust_sp 4"_s,
                                             u"sp 20"_s, u"purM 50"_s}));

    // A shop with notes is never filled again.
    const AdminRun again = admin({u"--home"_s, home(), u"init"_s, u"--synthetic"_s, u"0.01"_s});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(u"已经有送货单，合成数据只能放进新建的空数据库"_s))
        << again.err.toStdString();
    // The refusal has to come before the first write, or the counts would have grown.
    EXPECT_EQ(snapshot(), filled);

    // One run for each operation keeps the test short; what matters here is that every operation
    // reports, not how fast it is.
    const AdminRun bench = admin({u"--home"_s, home(), u"bench-db"_s, u"--runs"_s, u"1"_s});
    ASSERT_EQ(bench.code, 0) << bench.err.toStdString();
    EXPECT_TRUE(bench.err.isEmpty()) << bench.err.toStdString();
    // Every operation has its row of figures: program ms, SQL ms, ratio.
    const QRegularExpression row(uR"(^\| (\S.*\S) +\| +\d+\.\d\d \| +\d+\.\d\d \| +(\d+\.\d|-) \|$)"_s);
    QStringList operations;
    // Only lines with a name and three figures match, so headings and rules of the table fall
    // away. "| 客户点击 | 1.23 | 0.98 | 1.3 |" gives 客户点击; the ratio may also be a dash.
    for (const QString &line : bench.out.split(u'\n'))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
            operations << m.captured(1);
    // The order counts too: each printed name must begin with the entry at the same place. Names
    // are compared as prefixes, so the tool may add details after them.
    const QStringList expected = {
        u"登录读取"_s,
        u"客户点击"_s,
        u"记录首页"_s,
        u"记录合计"_s,
        u"记录按键：一个字"_s,
        u"按键后合计：一个字"_s,
        u"记录按键：两个字"_s,
        u"按键后合计：两个字"_s,
        u"记录按键：客户名称片段"_s,
        u"按键后合计：客户名称片段"_s,
        u"记录按键：单号片段"_s,
        u"按键后合计：单号片段"_s,
        u"记录按键：无匹配"_s,
        u"按键后合计：无匹配"_s,
        u"记录按键：%"_s,
        u"按键后合计：%"_s,
        u"记录按键：_"_s,
        u"按键后合计：_"_s,
        u"商品查找：空白"_s,
        u"商品查找：词"_s,
        u"商品查找：编号"_s,
        u"商品编号框：完整编号"_s,
        u"商品编号框：片段"_s,
        u"保存100行送货单"_s,
    };
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(operations.size(), expected.size()) << bench.out.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(operations.at(i).startsWith(expected.at(i))) << operations.at(i).toStdString();
    // The save and the login's number check wrote nothing that stayed.
    EXPECT_EQ(snapshot(), filled);
}

TEST_P(AdminShopTest, VerifyComparesTheKeptSumsWithTheLinesAndRepairsThem)
{
    ASSERT_EQ(admin({u"--home"_s, home(), u"init"_s, u"--synthetic"_s, u"0.01"_s}).code, 0);
    const AdminRun sound = admin({u"--home"_s, home(), u"verify"_s});
    EXPECT_EQ(sound.code, 0) << sound.err.toStdString();
    EXPECT_TRUE(sound.out.startsWith(u"统计汇总与送货单明细一致"_s)) << sound.out.toStdString();

    // Changes a kept sum behind the program's back and leaves the lines alone, so the two disagree
    // by exactly 1. The temporary connection is gone at the end of the statement, before the next
    // command opens the store.
    store().openAnother()->exec(velmora::data::SqlText(u"UPDATE sums_total SET am = am + 1 WHERE k = 2"_s));
    const AdminRun off = admin({u"--home"_s, home(), u"verify"_s});
    // Without --repair a difference is only reported, and the code lets a script notice it.
    EXPECT_EQ(off.code, 1);
    EXPECT_TRUE(off.out.contains(u"统计汇总与送货单明细不一致"_s)) << off.out.toStdString();
    EXPECT_TRUE(off.out.contains(u"车牌 "_s) && off.out.contains(u"的金额"_s)) << off.out.toStdString();
    EXPECT_TRUE(off.out.contains(u"verify --repair"_s));

    const AdminRun repaired = admin({u"--home"_s, home(), u"verify"_s, u"--repair"_s});
    EXPECT_EQ(repaired.code, 0) << repaired.out.toStdString();
    EXPECT_TRUE(repaired.out.contains(u"现在一致"_s)) << repaired.out.toStdString();
    // A second plain check reads the store again, which shows that the repair was saved and not
    // just announced.
    EXPECT_EQ(admin({u"--home"_s, home(), u"verify"_s}).code, 0);
    // An argument the command does not know is a usage error, even on a sound shop.
    EXPECT_EQ(admin({u"--home"_s, home(), u"verify"_s, u"--all"_s}).code, 2);
}

TEST_P(AdminShopTest, BenchNeedsAShopWithNotes)
{
    // No init with data has run here, so the store has its tables but no note to measure with.
    const AdminRun bench = admin({u"--home"_s, home(), u"bench-db"_s});
    EXPECT_EQ(bench.code, 1);
    EXPECT_TRUE(bench.err.contains(u"没有客户的送货单，无法测量"_s)) << bench.err.toStdString();
}

// Covers the AdminShopTest case further down as well: GoogleTest pairs tests with their parameters
// when the run starts, after all of them have been registered.
VELMORA_INSTANTIATE_ENGINES(AdminShopTest);

TEST(Admin, BenchCreatesNoDatabase)
{
    QTemporaryDir empty;
    // The folder has neither a velmora.ini nor a database file. Measuring must not make a new shop
    // out of it, unlike init.
    const AdminRun bench = admin({u"--home"_s, empty.path(), u"bench-db"_s});
    EXPECT_EQ(bench.code, 1);
    EXPECT_TRUE(bench.err.contains(u"找不到数据库文件"_s)) << bench.err.toStdString();
    EXPECT_FALSE(QFile::exists(empty.filePath(u"trfp.db"_s)));
}

TEST_P(AdminShopTest, SupportBundleGathersWhatSupportNeeds)
{
    // Kept in a variable because the bundle's path is built from it too. The demo data gives the
    // table counts below something to show.
    const QString shop = home();
    ASSERT_EQ(admin({u"--home"_s, shop, u"init"_s, u"--demo"_s}).code, 0);

    const QString zip = QDir(shop).filePath(u"support.zip"_s);
    const AdminRun run = admin({u"--home"_s, shop, u"support-bundle"_s, zip});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u"支持资料已写入"_s));
    // The bundle describes a shop, so neither the group nor others may read it; the mask leaves
    // the owner's rights out of the check.
    EXPECT_EQ(QFileInfo(zip).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    const QString versions = zipPart(zip, u"versions.txt"_s);
    EXPECT_TRUE(versions.contains(u"Qt：运行 "_s)) << versions.toStdString();
    EXPECT_TRUE(versions.contains(u"数据库结构版本：%1"_s.arg(velmora::data::Schema::currentVersion)));
    EXPECT_TRUE(versions.contains(GetParam() == velmora::test::Engine::Sqlite ? u"数据库软件：SQLite 3."_s
                                                                              : u"数据库软件：PostgreSQL "_s))
        << versions.toStdString();
    const QString settings = zipPart(zip, u"settings.txt"_s);
    EXPECT_TRUE(settings.contains(u"velmora.ini"_s) && settings.contains(u"velmora-memory.ini"_s))
        << settings.toStdString();
    // For PostgreSQL home() has written a velmora.ini, whose content must reappear here. With
    // SQLite it writes none, so only the file names above are expected.
    if (GetParam() == velmora::test::Engine::Postgres) {
        EXPECT_TRUE(settings.contains(u"driver=postgres"_s)) << settings.toStdString();
    }
    const QString tables = zipPart(zip, u"tables.txt"_s);
    // Each row is a table name, a tab and a count. The newline in front keeps a longer name ending
    // in shd from matching, and the first digit from 1 to 9 demands a count above zero.
    EXPECT_TRUE(QRegularExpression(u"\nshd\t[1-9]\\d*\\n"_s).match(tables).hasMatch())
        << tables.toStdString();
    EXPECT_TRUE(zipPart(zip, u"printers.txt"_s).contains(u"默认打印机："_s));
    // The init ran as a separate command before this one, so its closing entry shows that the
    // bundle takes in the shop's earlier log.
    EXPECT_TRUE(zipPart(zip, u"logs/velmora.log"_s).contains(u"velmora-admin init 结束"_s));
}

TEST(Admin, SupportBundleOfAShopThatWillNotOpen)
{
    QTemporaryDir home;
    // The password entry alone makes the settings unacceptable, and that is the error the bundle
    // must quote, so the test needs no server behind the host name.
    writeFile(home.filePath(u"velmora.ini"_s),
              "[database]\ndriver=postgres\nhost=db1\ndatabase=v\npassword=geheim\n");
    const QString zip = home.filePath(u"support.zip"_s);
    const AdminRun run = admin({u"--home"_s, home.path(), u"support-bundle"_s, zip});
    // A store that will not open is noted inside the bundle and does not fail the command: this is
    // just when support needs the file.
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(zipPart(zip, u"versions.txt"_s).contains(u"数据库：不能打开：数据库连接设置中不能写密码"_s));
    // The line stays, with its value masked, so that support can see that an entry was there.
    EXPECT_TRUE(zipPart(zip, u"settings.txt"_s).contains(u"password=***"_s));
    EXPECT_FALSE(readFile(zip).contains("geheim"));

    // A target that is no regular file is refused and nothing is left behind.
    const QString folder = home.filePath(u"folder.zip"_s);
    // A folder takes the place of the output file, so the write cannot succeed.
    QDir().mkpath(folder);
    const AdminRun refused = admin({u"--home"_s, home.path(), u"support-bundle"_s, folder});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(u"是文件夹，不能用作输出文件"_s)) << refused.err.toStdString();
    // Hidden files are listed as well, so a temporary file named after the target would show up.
    // The folder itself does not, since only files are asked for.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter(u"folder.zip"_s), QStringList());
    // Without a target the command line is incomplete, which is reported as such whatever state
    // the shop is in.
    EXPECT_EQ(admin({u"--home"_s, home.path(), u"support-bundle"_s}).code, 2);
}
