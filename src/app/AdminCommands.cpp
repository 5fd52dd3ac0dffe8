/*
 * Carries out one maintenance command per run: run() strips the global options, finds the
 * command's row in commands() and calls its handler with the remaining arguments. Handlers that
 * read their own arguments check them before they ask for the application folder or the database,
 * which home() and database() look up on first use and keep for the rest of the run. An ordinary
 * C++ exception that leaves a handler ends in run(), which turns it into a message on stderr, a
 * log entry and exit code 1. Results go to out(); messages about trouble go to err().
 */
#include "app/AdminCommands.h"

#include "app/AppHome.h"
#include "app/AppInfo.h"
#include "app/BenchDb.h"
#include "app/Log.h"
#include "app/SupportBundle.h"
#include "core/Capitals.h"
#include "core/TerminalCells.h"
#include "core/UserError.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "data/DemoData.h"
#include "data/NoteSums.h"
#include "legacy/LegacyImport.h"
#include "print/RenderCommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

// Columns of the usage line up in a terminal, where a Chinese character takes two cells.
QString padded(const QString &text, int cells)
{
    // At least one space follows the text, so one that fills its column still stays apart from the
    // summary. With 22 cells, "backup 文件" takes 6 + 1 + 4 = 11 and gets 11 spaces; "bench-db
    // [--runs 次数]" takes all 22 and gets one.
    return text + QString(std::max(1, cells - core::terminalCells(text)), u' ');
}

// The most years of a synthetic shop: ten times the ten-year shop is already more than
// any shop keeps.
constexpr double MaxSyntheticYears = 100;

// Fills the database with a synthetic shop, telling every ten seconds how long it has been
// at it: a ten-year shop takes minutes.
void fillSynthetic(AdminCommands &self, data::Database &db, double years)
{
    // Checked before anything is generated, so synthetic notes are not mixed with notes already in
    // the database.
    if (db.scalar(data::SqlText(u"SELECT count(*) FROM shd"_s)).toLongLong() > 0)
        throw core::UserError(
            u"数据库 %1 里已经有送货单，合成数据只能放进新建的空数据库。"_s.arg(db.displayName()));
    const data::SyntheticSize size = syntheticSizeForYears(years);
    self.out() << u"正在生成 %1 年的合成数据：客户 %2，商品 %3，送货单 %4，明细 %5，进货单 %6……"_s.arg(
                      QLocale::c().toString(years, 'g', 6), QString::number(size.customers),
                      QString::number(size.catalogue), QString::number(size.notes),
                      QString::number(size.lines), QString::number(size.purchases))
               << Qt::endl;

    QElapsedTimer timer;
    timer.start();
    // The mutex guards only the finished flag. out() needs no lock of its own because this thread
    // writes to it before the ticker starts and again only after it is joined; output added in
    // between would have to be locked.
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread ticker([&] {
        std::unique_lock lock(mutex);
        // wait_for() gives false when ten seconds pass with finished still unset, which prints a
        // line, and true once it is set, which ends the thread. A run of 25 seconds prints two
        // lines. The predicate is also tested before waiting, so a finish that comes before the
        // first wait is not missed.
        while (!wake.wait_for(lock, std::chrono::seconds(10), [&] { return finished; }))
            self.out() << u"  已用 %1 秒"_s.arg(timer.elapsed() / 1000) << Qt::endl;
    });
    // Has to run on both ways out of the generation: destroying a std::thread that was not joined
    // ends the program, and the ticker uses locals of this function by reference. Setting the flag
    // and notifying means join() does not have to sit out the rest of a ten-second wait.
    const auto stopTicker = [&] {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        wake.notify_one();
        ticker.join();
    };
    try {
        data::generateSynthetic(db, size);
    } catch (...) {
        stopTicker();
        throw;
    }
    stopTicker();
    self.out() << u"合成数据已写入，用时 %1 秒。"_s.arg(QString::number(timer.elapsed() / 1000.0, 'f', 1))
               << '\n';
}

int cmdInit(AdminCommands &self, const QStringList &args)
{
    // All arguments are read before the database is opened, so a mistyped option leaves no new
    // database file behind.
    bool demo = false;
    std::optional<double> synthetic;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--demo"_s) {
            demo = true;
        } else if (a == u"--synthetic"_s) {
            if (i + 1 >= args.size())
                return self.usageError(u"init --synthetic 后面缺少年数"_s);
            bool ok = false;
            const QString text = args.at(++i);
            // The C locale keeps the decimal point a point whatever the system's language, so 0.5
            // is read the same everywhere. The isfinite() test is needed for "nan", which parses
            // and would pass both range comparisons.
            const double years = QLocale::c().toDouble(text.trimmed(), &ok);
            if (!ok || !std::isfinite(years) || years <= 0 || years > MaxSyntheticYears)
                return self.usageError(
                    u"无效的年数：%1（应为大于 0、不超过 %2 的数，例如 10 或 0.5）"_s.arg(text).arg(
                        MaxSyntheticYears));
            synthetic = years;
        } else {
            return self.usageError(u"init 不认识的参数：%1"_s.arg(a));
        }
    }
    if (demo && synthetic)
        return self.usageError(u"init 的 --demo 和 --synthetic 不能同时使用"_s);
    // Creates the database when there is none. Without --demo or --synthetic this call is the
    // whole of the command's work.
    data::Database &db = self.database(true);
    if (demo) {
        data::populateDemo(db);
        self.out() << u"演示数据已写入。"_s << '\n';
    }
    if (synthetic)
        fillSynthetic(self, db, *synthetic);
    self.out() << u"数据库已就绪：%1"_s.arg(db.displayName()) << '\n';
    return 0;
}

int cmdBenchDb(AdminCommands &self, const QStringList &args)
{
    int runs = 5;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a != u"--runs"_s)
            return self.usageError(u"bench-db 不认识的参数：%1"_s.arg(a));
        bool ok = false;
        // A missing number leaves ok false, so it ends in the same message as a word, 0 or 1001.
        // When --runs is given twice the last one counts.
        runs = i + 1 < args.size() ? args.at(++i).trimmed().toInt(&ok) : 0;
        if (!ok || runs < 1 || runs > 1000)
            return self.usageError(u"bench-db --runs 后面应为 1 到 1000 之间的次数"_s);
    }
    // Measuring an empty file would only measure nothing: the shop must exist.
    data::Database &db = self.database(false);
    self.out() << u"数据库：%1"_s.arg(db.displayName()) << '\n'
               << u"每项运行 %1 次，取中位数；SQL ms 是同样的语句在本进程里直接执行、逐行读完结果的时间。"_s
                      .arg(runs)
               << "\n\n"
               << BenchDb::tableHeading() << Qt::endl;
    // Each row is written and flushed as soon as its measurement is in, so a long run shows where
    // it has got to.
    BenchDb(db).run(runs,
                    [&self](const BenchDb::Result &r) { self.out() << BenchDb::tableRow(r) << Qt::endl; });
    return 0;
}

int cmdCapitals(AdminCommands &self, const QStringList &args)
{
    if (args.isEmpty())
        return self.usageError(u"capitals 需要至少一个金额"_s);
    // The capitals write at most sixteen digits of yuan (up to 玖仟玖佰玖拾玖万亿); a larger
    // amount would come out short of its top digits.
    constexpr double Limit = 1e16;
    // Parsed in full before anything is printed: if the third amount is bad, the first two do not
    // appear on stdout either.
    QList<double> amounts;
    for (const QString &a : args) {
        bool ok = false;
        const double value = QLocale::c().toDouble(a.trimmed(), &ok);
        if (!ok || !std::isfinite(value))
            return self.usageError(u"无效的金额：%1"_s.arg(a));
        // The limit applies to the size of the amount whatever its sign, and 1e16 itself, with its
        // seventeen digits, is already refused.
        if (std::abs(value) >= Limit)
            return self.usageError(
                u"金额 %1 太大，超出了大写金额能写的范围（整数部分最多十六位）。"_s.arg(a));
        amounts << value;
    }
    for (double value : std::as_const(amounts))
        self.out() << core::amountToCapitals(value) << '\n';
    return 0;
}

int cmdBackup(AdminCommands &self, const QStringList &args)
{
    if (args.size() != 1)
        return self.usageError(u"backup 需要一个备份文件名"_s);
    // A relative name is taken from the folder the command was started in, not from the
    // application folder.
    const QString target = QDir::current().absoluteFilePath(args.first());
    // A backup only reads: the database is not opened for writing (a read-only file can be
    // backed up, a workstation that is saving does not hold it up).
    data::backupTo(data::loadDbSettings(self.home()), target);
    self.out() << u"已备份到：%1"_s.arg(QDir::toNativeSeparators(target)) << '\n';
    return 0;
}

int cmdRestore(AdminCommands &self, const QStringList &args)
{
    if (args.size() != 1)
        return self.usageError(u"restore 需要一个备份文件名"_s);
    const QString file = QDir::current().absoluteFilePath(args.first());
    // Works from the settings alone and does not call database(), so this command holds no
    // connection of its own to the database it is about to replace.
    const data::DbSettings settings = data::loadDbSettings(self.home());
    QString keep;
    if (settings.driver == data::DbSettings::Driver::Sqlite) {
        // The copy of the current database goes to the folder of the automatic backups or, when
        // that is empty, to a backup folder beside the database file: /shop/trfp.db gives
        // /shop/backup. For a driver other than SQLite keep stays empty.
        keep = data::AutoBackup::folderFor(settings, self.home());
        if (keep.isEmpty())
            keep = QDir(QFileInfo(settings.path).absolutePath()).filePath(u"backup"_s);
    }
    const QString kept = data::restoreFrom(settings, file, keep);
    if (!kept.isEmpty())
        self.out() << u"恢复前的数据库已保存为：%1"_s.arg(QDir::toNativeSeparators(kept)) << '\n';
    self.out() << u"已从 %1 恢复数据库：%2"_s.arg(
                      QDir::toNativeSeparators(file),
                      QDir::toNativeSeparators(QFileInfo(settings.path).absoluteFilePath()))
               << '\n';
    return 0;
}

QString shownValue(const QVariant &v)
{
    if (!v.isValid())
        return u"（没有）"_s;
    // Fixed notation with four decimals shows the kept and the recomputed sum in the same form,
    // 12.5 as 12.5000, and keeps large sums out of exponent notation.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'f', 4);
    return v.toString();
}

// Recomputes the kept sums of the reports from the notes and their lines and says where they
// differ; --repair then computes them again in place.
int cmdVerify(AdminCommands &self, const QStringList &args)
{
    bool repair = false;
    for (const QString &a : args) {
        if (a != u"--repair"_s)
            return self.usageError(u"verify 不认识的参数：%1"_s.arg(a));
        repair = true;
    }
    data::Database &db = self.database(false);
    // Without the triggers there are no maintained sums to compare. The command stops here with
    // exit code 1, even with --repair.
    if (!data::NoteSums::kept(db)) {
        self.err() << u"数据库 %1 的统计汇总现在没有维护（触发器不在），报表直接读明细。"_s.arg(
                          db.displayName())
                   << '\n';
        return 1;
    }
    constexpr int Listed = 50;
    qint64 total = 0;
    // The list is cut at Listed while total counts every difference, so the number in the heading
    // can be larger than the lines below it. With 120 differences, 50 are listed and the closing
    // line says so.
    const QVector<data::NoteSums::Difference> found = data::NoteSums::verify(db, Listed, &total);
    if (total == 0) {
        self.out() << u"统计汇总与送货单明细一致：%1"_s.arg(db.displayName()) << '\n';
        return 0;
    }
    self.out() << u"统计汇总与送货单明细不一致，共 %1 处："_s.arg(total) << '\n';
    for (const data::NoteSums::Difference &d : found)
        self.out() << u"  %1 的%2：汇总 %3，按明细 %4"_s.arg(d.where, d.measure, shownValue(d.kept),
                                                             shownValue(d.computed))
                   << '\n';
    if (total > found.size())
        self.out() << u"  ……（只列出前 %1 处）"_s.arg(found.size()) << '\n';
    if (!repair) {
        self.out() << u"可以用 verify --repair 按明细重新计算统计汇总。"_s << '\n';
        return 1;
    }
    {
        // The block ends the transaction before the sums are checked again. If rebuild() throws,
        // commit() is not reached and the error goes up to run().
        data::Database::Transaction tx(db);
        data::NoteSums::rebuild(db);
        tx.commit();
    }
    // Asked for no entries, only for the count. The call stands left of the && so that total has
    // been written again before it is compared; until then it still holds the count from the first
    // check.
    const bool fixed = data::NoteSums::verify(db, 0, &total).isEmpty() && total == 0;
    self.out() << (fixed ? u"已按明细重新计算统计汇总，现在一致。"_s
                         : u"重新计算后仍有 %1 处不一致。"_s.arg(total))
               << '\n';
    return fixed ? 0 : 1;
}

int cmdImportMdb(AdminCommands &self, const QStringList &args)
{
    QString file;
    QString charset = u"auto"_s;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--charset"_s || a.startsWith(u"--charset="_s)) {
            QString value;
            if (a == u"--charset"_s) {
                if (i + 1 >= args.size())
                    return self.usageError(u"import-mdb --charset 后面缺少文字编码"_s);
                value = args.at(++i);
            } else {
                // Skips the ten characters of "--charset=", so "--charset=GBK" leaves "GBK".
                value = a.mid(10);
            }
            charset = legacy::LegacyImport::charsetOption(value);
            if (charset.isEmpty())
                return self.usageError(
                    u"不认识的文字编码：%1（可以是 auto、GBK、BIG5 或 CP1252）"_s.arg(value));
        } else if (a.startsWith(u"--"_s) || !file.isEmpty()) {
            // Any other option is refused, and so is a second file name: one import reads one
            // file.
            return self.usageError(u"import-mdb 不认识的参数：%1"_s.arg(a));
        } else {
            file = a;
        }
    }
    if (file.isEmpty())
        return self.usageError(u"import-mdb 需要旧版的数据库文件（trfp.mdb）"_s);
    const QString path = QDir::current().absoluteFilePath(file);
    data::Database &db = self.database(true);

    legacy::LegacyImport import(db);
    import.setTemplatesFolder(AppHome::templatesDir(self.home()));
    // A line per table, and one every ten seconds within a long one.
    QString lastTable;
    // Started when a table is announced. The first call comes with lastTable still empty, so a
    // named table goes through the first branch and the timer is running before elapsed() is
    // asked.
    QElapsedTimer sinceLine;
    import.setProgress([&](const legacy::LegacyImport::Progress &p) {
        if (p.table != lastTable) {
            lastTable = p.table;
    sinceLine.start();
    self.out() << (p.rows > 0 ? u"正在导入 %1（%2 行）……"_s.arg(p.table).arg(p.rows) : u"%1……"_s.arg(p.table))
               << Qt::endl;
}
else if (sinceLine.elapsed() >= 10000)
{
    // Restarted at every line printed, so the ten seconds count from the last line and not from
    // the start of the table.
    sinceLine.start();
    self.out() << u"  %1：%2 / %3 行"_s.arg(p.table).arg(p.row).arg(p.rows) << Qt::endl;
}
} // namespace
);
self.out() << u"正在把旧版数据库 %1 导入 %2"_s.arg(QDir::toNativeSeparators(path), db.displayName())
           << Qt::endl;
const legacy::ImportReport report = import.run(path, charset);
self.out() << '\n' << report.text();
// The report is already on stdout, so a UserError while saving it is only told on stderr and does
// not change the exit code. Other exceptions go on to run().
try {
    const QString written =
        legacy::LegacyImport::writeReport(report, legacy::LegacyImport::reportFolder(db, self.home()));
    self.out() << u"\n报告已保存到：%1"_s.arg(QDir::toNativeSeparators(written)) << '\n';
} catch (const core::UserError &e) {
    self.err() << e.message() << '\n';
}
// A failed import comes back as a report and not as an exception, so what was done up to then is
// printed and saved before the reason is given. Flushing out() first keeps the reason below the
// report on a terminal.
if (!report.succeeded) {
    self.out().flush();
    self.err() << report.failure << '\n';
    return 1;
}
return 0;
} // namespace velmora::app

int cmdRender(AdminCommands &self, const QStringList &args)
{
    return print::runRenderCommand(args, self.out(), self.err());
}

int cmdSupportBundle(AdminCommands &self, const QStringList &args)
{
    if (args.size() != 1)
        return self.usageError(u"support-bundle 需要一个输出文件名（.zip）"_s);
    const QString target = QDir::current().absoluteFilePath(args.first());
    // A shop whose database will not open is the one that most needs help: what it says
    // goes into the bundle with everything else.
    data::Database *db = nullptr;
    QString why;
    // When opening fails, db stays null and why holds the message; gather() is handed both. Only
    // these two kinds of error are taken this way, others end the command.
    try {
        db = &self.database(false);
    } catch (const data::DbError &e) {
        why = e.message();
    } catch (const core::UserError &e) {
        why = e.message();
    }
    SupportBundle::write(target, SupportBundle::gather(self.home(), db, why));
    self.out() << u"支持资料已写入：%1"_s.arg(QDir::toNativeSeparators(target)) << '\n';
    return 0;
}

} // namespace

// For "--home /shop verify" the answer is "verify". The form "--home=/shop" is a single argument
// and is skipped like any other option. An option of run() that takes a separate value must be
// added here too, or its value would be taken for the command.
QString AdminCommands::commandWord(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--home"_s) {
            ++i; // its value
            continue;
        }
        if (a.startsWith(u"--"_s))
            continue;
        return a;
    }
    return {};
}

// run() looks commands up in this table and usage() prints it, so one row both enables a command
// and documents it. The static list is built on the first call, and the reference stays valid
// afterwards.
const QList<AdminCommands::Command> &AdminCommands::commands()
{
    // One row per command.
    static const QList<Command> table{
        {u"init"_s, u"[--demo | --synthetic 年数]"_s,
         u"建立并初始化数据库（已有时不变）；--demo 再写入演示数据；--synthetic 再写入指定年数的合成数据"
         u"（一年是十年规模的十分之一，可以是小数，如 0.5）"_s,
         &cmdInit},
        {u"bench-db"_s, u"[--runs 次数]"_s,
         u"在数据库上测量主要操作（登录、点击客户、送货单记录、商品查找、保存送货单等）的时间，"
         u"与同样的 SQL 直接执行的时间对比（每项默认运行 5 次取中位数，不改变数据库）"_s,
         &cmdBenchDb},
        {u"capitals"_s, u"金额..."_s, u"每个金额的中文大写，一行一个"_s, &cmdCapitals},
        {u"backup"_s, u"文件"_s, u"把数据库备份到文件（程序运行时也可以）"_s, &cmdBackup},
        {u"restore"_s, u"文件"_s, u"检查备份文件后用它恢复数据库（先保留当前数据库的副本）"_s, &cmdRestore},
        {u"verify"_s, u"[--repair]"_s,
         u"按送货单明细重新计算报表用的统计汇总，与保存的比较并列出不一致之处（--repair 再按明细重算）"_s,
         &cmdVerify},

        {u"import-mdb"_s, u"旧版数据库.mdb [--charset auto|GBK|BIG5|CP1252]"_s,
         u"把旧版程序的 Access 数据库（trfp.mdb）导入还没有送货单的数据库，打印并保存导入报告"
         u"（--charset 只用于 Access 97 的文件，默认按字段名自动选择）"_s,
         &cmdImportMdb},
        {u"render"_s, u"模板 --data 数据.json --pdf 输出.pdf [--text 名称=内容]... [--png 文件夹]"_s,
         u"用数据试印一个报表模板，输出PDF（和每页的图片）"_s, &cmdRender},
        {u"support-bundle"_s, u"输出.zip"_s,
         u"把版本、设置（不含密码）、日志、各表行数和打印机写进一个zip文件，发给技术支持"_s,
         &cmdSupportBundle},
    };
    return table;
}

QString AdminCommands::usage()
{
    QString text = u"%1 管理工具\n\n用法：velmora-admin [--home 文件夹] 命令 [参数...]\n\n命令：\n"_s.arg(
        applicationTitle());
    for (const Command &c : commands()) {
        text += u"  "_s + padded(c.name + u' ' + c.arguments, 22) + c.summary + u'\n';
    }
    // Run by the delivery and stock libraries (admin_main), listed here with the others.
    text += u"  "_s + padded(u"print-note 单号 [--format 格式] --pdf 输出.pdf"_s, 22) +
            u"把已保存的送货单按默认格式或指定格式打印到PDF（不改变送货单状态）\n"_s;
    // Like the other rows written out here, this one is text only: the command is not in
    // commands(), and run() would answer that it is unknown.
    text += u"  "_s + padded(u"print-labels 商品编号 --count 数量 [--layout 条码格式] --pdf 输出.pdf"_s, 22) +
            u"把商品条码标签打印到PDF（条码格式 sptm：A4 每页 60 个；sptm40x30：40×30mm 热敏标签）\n"_s;
    text +=
        u"  "_s + padded(u"report 报表种类 [条件...] (--xlsx|--csv|--pdf) 输出文件"_s, 22) +
        u"把送货统计、利润统计或进货对账表写成Excel、CSV或PDF（velmora-admin report --help 列出种类和条件）\n"_s;
    text += u"  "_s + padded(u"print-invoice 发票cid [--layout 模板名称] --pdf 输出.pdf"_s, 22) +
            u"把发票按模板（默认 zzsfpa4：A4 发票）打印到PDF\n"_s;
    text += u"  "_s +
            padded(u"print-cheque 支票编号 --kind 横打|纵打|无存根横打|无存根纵打 --pdf 输出.pdf"_s, 22) +
            u"把支票记录按打印方式（默认横打）打印到PDF\n"_s;
    text += u"\n选项：\n"
            "  --home 文件夹         程序文件夹（数据库 trfp.db、设置 velmora.ini、模板）；\n"
            "                        也可以用环境变量 VELMORA_HOME\n"
            "  --help                显示本说明\n"_s;
    return text;
}

// Both streams are kept by reference and must outlive this object.
AdminCommands::AdminCommands(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

// Defined here because the header only forward-declares data::Database, and the unique_ptr needs
// the complete type to delete it.
AdminCommands::~AdminCommands() = default;

int AdminCommands::usageError(const QString &message)
{
    // Flushed first so that earlier output stands above the message. An empty message prints the
    // usage alone, as when no command was given.
    m_out.flush();
    if (!message.isEmpty())
        m_err << message << u"\n\n"_s;
    m_err << usage();
    m_err.flush();
    return 2;
}

QString AdminCommands::home()
{
    // Depends on m_homeOption and m_command, which run() sets before it calls the handler. The log
    // is installed here because its place is not known until the folder is. If resolve() throws,
    // m_home stays empty and the next call tries again.
    if (m_home.isEmpty()) {
        m_home = AppHome::resolve(m_homeOption);
        // The command line's work goes to the same log as the desktop program's.
        Log::install(m_home);
        Log::setWindow(u"velmora-admin"_s);
        Log::note(QtInfoMsg, u"velmora-admin %1 开始，系统用户 %2"_s.arg(m_command, Log::systemUser()));
    }
    return m_home;
}

data::Database &AdminCommands::database(bool createIfMissing)
{
    // Only the call that opens the database looks at createIfMissing; later calls return the open
    // one whatever they pass.
    if (!m_db) {
        data::DbSettings settings = data::loadDbSettings(home());
        settings.createIfMissing = createIfMissing;
        // Another workstation may be upgrading the store: said once, then waited for.
        bool told = false;
        // The handler is static and holds a reference to the local told, so it must be removed
        // before this function is left. That is why it is cleared both after a successful open and
        // before the exception is passed on.
        data::Database::setWaitHandler([this, &told](const QString &text) {
            if (!told)
                err() << text << Qt::endl;
            told = true;
            return true;
        });
        try {
            m_db = data::Database::open(settings);
        } catch (...) {
            data::Database::setWaitHandler({});
            throw;
        }
        data::Database::setWaitHandler({});
        // Notices go to stderr, which keeps them out of results that are piped or saved from
        // stdout.
        for (const QString &notice : m_db->takeNotices())
            err() << notice << Qt::endl;
    }
    return *m_db;
}

int AdminCommands::run(const QStringList &arguments)
{
    QStringList rest = arguments;
    // Global options come before the command; what follows belongs to the command.
    while (!rest.isEmpty() && rest.first().startsWith(u"--"_s)) {
        const QString opt = rest.takeFirst();
        // Answered before the application folder is looked up, so asking for help creates no
        // folder and opens no database.
        if (opt == u"--help"_s) {
            m_out << usage();
            m_out.flush();
            return 0;
        }
        if (opt == u"--home"_s || opt == u"--home="_s) {
            // "--home=" with nothing after it is an error like a bare --home, and does not fall
            // back to the default folder.
            if (opt == u"--home="_s || rest.isEmpty() || rest.first().trimmed().isEmpty())
                return usageError(u"选项 --home 后面缺少文件夹"_s);
            m_homeOption = rest.takeFirst();
        } else if (opt.startsWith(u"--home="_s)) {
            // Seven is the length of "--home=", so "--home=/shop" gives "/shop".
            m_homeOption = opt.mid(7);
        } else
            return usageError(u"未知的选项：%1"_s.arg(opt));
    }
    if (rest.isEmpty())
        return usageError(QString());
    const QString name = rest.takeFirst();
    for (const Command &c : commands()) {
        if (c.name != name)
            continue;
        // Stays 1 when the handler throws, which makes every caught exception a failed command.
        int code = 1;
        QString failure;
        // Set before the handler runs, since home() writes it into the log's opening entry.
        m_command = name;
        QElapsedTimer timer;
        timer.start();
        try {
            code = c.run(*this, rest);
        } catch (const data::DbError &e) {
            failure = e.message();
        } catch (const core::UserError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        // The results written so far come out before the failure message.
        m_out.flush();
        if (!failure.isEmpty())
            m_err << failure << '\n';
        const QString took = QString::number(timer.elapsed() / 1000.0, 'f', 1);
        // Only a thrown failure is logged as critical. A handler that returns 1 or 2 by itself,
        // such as verify with differences, is logged as an ordinary end with its exit code.
        if (!failure.isEmpty())
            Log::note(QtCriticalMsg,
                      u"velmora-admin %1 没有完成（用时 %2 秒）：%3"_s.arg(name, took, failure));
        else
            Log::note(QtInfoMsg,
                      u"velmora-admin %1 结束，退出码 %2，用时 %3 秒"_s.arg(name).arg(code).arg(took));
        m_out.flush();
        m_err.flush();
        return code;
    }
    return usageError(u"未知的命令：%1"_s.arg(name));
}

} // namespace velmora::app
