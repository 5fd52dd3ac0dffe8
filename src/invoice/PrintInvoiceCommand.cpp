#include "invoice/PrintInvoiceCommand.h"

#include "core/CommandArgs.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "invoice/InvoicePrint.h"
#include "print/Report.h"

#include <QDir>
#include <QTextStream>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

const QString Command = u"print-invoice"_s;

struct Request {
    qint64 cid = 0;
    QString layout;
    QString pdf;
    QString home;
};

// The words read into a request; otherwise the exit code of the refusal.
std::optional<Request> parse(const QStringList &args, QTextStream &out, QTextStream &err, int *exitCode)
{
    auto usage = [&](const QString &problem) {
        *exitCode = core::usageExit(out, err, problem, printInvoiceCommandUsage());
        return std::nullopt;
    };
    const core::CommandArgs words =
        core::parseCommandArgs(args, Command, {u"--home"_s, u"--pdf"_s, u"--layout"_s});
    if (words.help || !words.problem.isEmpty())
        return usage(words.problem);
    Request r;
    if (words.value.isEmpty())
        return usage(u"缺少发票的 cid"_s);
    bool ok = false;
    r.cid = words.value.trimmed().toLongLong(&ok);
    if (!ok || r.cid <= 0)
        return usage(u"发票的 cid 应为正整数：%1"_s.arg(words.value));
    r.layout = words.option(u"--layout"_s, layouts::A4).trimmed();
    r.pdf = words.option(u"--pdf"_s);
    r.home = words.option(u"--home"_s);
    if (r.pdf.trimmed().isEmpty())
        return usage(u"请用 --pdf 指定输出文件"_s);
    try {
        InvoicePrint::templatePath(QString(), r.layout);
    } catch (const core::UserError &e) {
        return usage(e.message());
    }
    return r;
}

int print(const Request &r, QTextStream &out, QTextStream &err, data::Database &db,
          const QString &templatesDir)
{
    auto fail = [&](const QString &message) { return core::failureExit(out, err, message); };
    try {
        InvoicePrint service(db, templatesDir);
        const QString path = InvoicePrint::templatePath(templatesDir, r.layout);
        const InvoicePrintData data = service.read(r.cid);
        print::Report report = service.report(r.layout, data, fillInvoiceTexts(data.lines));
        // The preview would open empty; a file with no page is of no use to anyone.
        if (report.isEmpty())
            return fail(u"找不到模板文件“%1”"_s.arg(QDir::toNativeSeparators(path)));
        if (!report.prepare() || !report.exportPdf(r.pdf))
            return fail(report.errorString());
        const bool invoiceForm = r.layout == layouts::A4 || r.layout == layouts::PrePrinted;
        if (const QString note = InvoicePrint::tooManyLinesMessage(int(data.lines.size()));
            invoiceForm && !note.isEmpty())
            out << QString(note).replace(u'\n', u' ') << '\n';
        out << u"发票 %1 已打印到 %2（%3 页）"_s.arg(r.cid)
                   .arg(QDir::toNativeSeparators(r.pdf))
                   .arg(report.pageCount())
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

QString printInvoiceCommandUsage()
{
    return u"用法: velmora-admin print-invoice 发票cid [--layout 模板名称] --pdf 输出.pdf [--home 文件夹]\n"
           "  把发票按模板打印到 PDF 文件。模板名称不带 .fr3：zzsfpa4（默认，A4 发票）、zzsfp（套打发票）、\n"
           "  fpqd01、fpqdA4、fpqd02、zyfpqd（销货清单）、fp（发票预览）。\n"_s;
}

int runPrintInvoiceCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                           const std::function<QString(const QString &homeOption)> &resolveHome)
{
    int code = 0;
    const std::optional<Request> r = parse(args, out, err, &code);
    if (!r)
        return code;
    try {
        const QString folder = resolveHome(r->home);
        std::unique_ptr<data::Database> db = data::Database::openExisting(folder);
        return print(*r, out, err, *db, QDir(folder).filePath(u"templates"_s));
    } catch (const data::DbError &e) {
        return core::failureExit(out, err, e.message());
    }
}

int runPrintInvoiceCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                           const QString &templatesDir)
{
    int code = 0;
    const std::optional<Request> r = parse(args, out, err, &code);
    if (!r)
        return code;
    return print(*r, out, err, db, templatesDir);
}

} // namespace velmora::invoice
