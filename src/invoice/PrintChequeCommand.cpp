/*
 * Prints one stored cheque to a PDF from the command line, in two stages. The arguments are read
 * into a Request or refused with the usage text, so nothing is looked up for a bad command line.
 * Then the record is found by number, laid on the template of its kind, prepared and exported.
 * Both entry points share these stages and differ in where the database and the template folder
 * come from.
 */
#include "invoice/PrintChequeCommand.h"

#include "core/CommandArgs.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "invoice/Cheques.h"
#include "print/Report.h"

#include <QDir>
#include <QTextStream>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

const QString Command = u"print-cheque"_s;

struct Request {
    qint64 number = 0;
    ChequeKind kind;
    QString pdf;
    QString home;
};

std::optional<Request> parse(const QStringList &args, QTextStream &out, QTextStream &err, int *exitCode)
{
    auto usage = [&](const QString &problem) {
        *exitCode = core::usageExit(out, err, problem, printChequeCommandUsage());
        // The exit code is already set through the pointer, so a refusal is one return statement;
        // callers read the code only when the optional is empty.
        return std::nullopt;
    };
    const core::CommandArgs words =
        core::parseCommandArgs(args, Command, {u"--home"_s, u"--pdf"_s, u"--kind"_s});
    if (words.help || !words.problem.isEmpty())
        return usage(words.problem);
    Request r;
    if (words.value.isEmpty())
        return usage(u"缺少支票的编号"_s);
    bool ok = false;
    // Text such as 12a, or a number too large for 64 bits, clears ok, and the range test then
    // refuses 0 and negatives, so print is given 1 or more.
    r.number = words.value.trimmed().toLongLong(&ok);
    if (!ok || r.number <= 0)
        return usage(u"支票的编号应为正整数：%1"_s.arg(words.value));
    const QString kind = words.option(u"--kind"_s, u"横打"_s).trimmed();
    bool known = false;
    // The name is matched against the known kinds before Cheques::kind is asked for it, so a
    // mistyped kind ends as a usage message.
    for (const ChequeKind &k : Cheques::kinds())
        known = known || k.name == kind;
    if (!known)
        return usage(u"打印方式应为 横打、纵打、无存根横打 或 无存根纵打：%1"_s.arg(kind));
    r.kind = Cheques::kind(kind);
    r.pdf = words.option(u"--pdf"_s);
    r.home = words.option(u"--home"_s);
    if (r.pdf.trimmed().isEmpty())
        return usage(u"请用 --pdf 指定输出文件"_s);
    return r;
}

int print(const Request &r, QTextStream &out, QTextStream &err, data::Database &db,
          const QString &templatesDir)
{
    auto fail = [&](const QString &message) { return core::failureExit(out, err, message); };
    try {
        const std::optional<QVariantMap> record = Cheques(db).find(r.number);
        if (!record)
            return fail(u"没有编号为 %1 的支票记录。"_s.arg(r.number));
        print::Report report =
            Cheques::report(templatesDir, r.kind.layout, Cheques::objectTexts(*record, QString(), r.kind));
        if (report.isEmpty())
            return fail(u"找不到模板文件“%1”"_s.arg(
                QDir::toNativeSeparators(Cheques::templatePath(templatesDir, r.kind.layout))));
        if (!report.prepare() || !report.exportPdf(r.pdf))
            return fail(report.errorString());
        // The number goes in first, then the two-argument arg fills both other places in one pass,
        // so a percent sign in the path is not taken for a placeholder.
        out << u"支票 %1 已按%2打印到 %3"_s.arg(r.number).arg(r.kind.name, QDir::toNativeSeparators(r.pdf))
            << '\n';
        out.flush();
        return 0;
    } catch (const core::UserError &e) {
        return fail(e.message());
    } catch (const data::DbError &e) {
        return fail(e.message());
    }
}

} // namespace

QString printChequeCommandUsage()
{
    return u"用法: velmora-admin print-cheque 支票编号 --kind 横打|纵打|无存根横打|无存根纵打 --pdf 输出.pdf "
           u"[--home 文件夹]\n"
           "  把支票记录按打印方式的模板（gsxjhd、gsxjzd、wcgzphd、wcgzpzd）打印到 PDF 文件；默认横打。\n"_s;
}

int runPrintChequeCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                          const std::function<QString(const QString &homeOption)> &resolveHome)
{
    int code = 0;
    const std::optional<Request> r = parse(args, out, err, &code);
    if (!r)
        return code;
    try {
        const QString folder = resolveHome(r->home);
        std::unique_ptr<data::Database> db = data::Database::openExisting(folder);
        // print turns its own errors into an exit code; the catch below serves the steps before
        // it.
        return print(*r, out, err, *db, QDir(folder).filePath(u"templates"_s));
    } catch (const data::DbError &e) {
        return core::failureExit(out, err, e.message());
    }
}

int runPrintChequeCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                          const QString &templatesDir)
{
    int code = 0;
    const std::optional<Request> r = parse(args, out, err, &code);
    if (!r)
        return code;
    return print(*r, out, err, db, templatesDir);
}

} // namespace velmora::invoice
