#include "delivery/PrintNoteCommand.h"

#include "core/CommandArgs.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "delivery/DeliveryNotes.h"
#include "delivery/NotePrinter.h"
#include "print/Report.h"

#include <QDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

QString printNoteCommandUsage()
{
    return u"用法: velmora-admin print-note 送货单号 --pdf 输出.pdf [--format 报表名称] [--home 文件夹]\n"
           "  按报表格式（默认为公司资料中的默认送货单格式）把已保存的送货单打印到 PDF 文件。\n"_s;
}

int runPrintNoteCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                        const std::function<QString(const QString &homeOption)> &resolveHome)
{
    auto usage = [&](const QString &problem) {
        return core::usageExit(out, err, problem, printNoteCommandUsage());
    };
    const core::CommandArgs words =
        core::parseCommandArgs(args, u"print-note"_s, {u"--home"_s, u"--pdf"_s, u"--format"_s});
    if (words.help || !words.problem.isEmpty())
        return usage(words.problem);
    const QString number = words.value;
    const bool hasFormat = words.has(u"--format"_s);
    const QString format = words.option(u"--format"_s);
    const QString pdf = words.option(u"--pdf"_s);
    const QString home = words.option(u"--home"_s);
    if (number.isEmpty())
        return usage(u"缺少送货单号"_s);
    if (pdf.isEmpty())
        return usage(u"请用 --pdf 指定输出文件"_s);

    auto fail = [&](const QString &message) { return core::failureExit(out, err, message); };
    try {
        const QString folder = resolveHome(home);
        std::unique_ptr<data::Database> db = data::Database::openExisting(folder);
        const NotePrintData note = DeliveryNotes(*db).savedNote(number);
        // The layouts lie in the templates folder of the application folder.
        NotePrinter printer(*db, QDir(folder).filePath(u"templates"_s));
        print::Report report;
        if (hasFormat)
            printer.fill(report, format.trimmed(), note);
        else
            printer.fillDefault(report, note);
        if (!report.prepare() || !report.exportPdf(pdf))
            return fail(report.errorString());
        out << u"送货单 %1 已打印到 %2（%3 页）"_s.arg(number, QDir::toNativeSeparators(pdf))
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

} // namespace velmora::delivery
