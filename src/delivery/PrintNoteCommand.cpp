/*
 * Prints one stored delivery note into a PDF by handing print::PdfCommand three callbacks: read
 * checks the arguments, fill loads the note and fills the report, and done words the success
 * message. The three share the parsed arguments through one local variable, so read has to run
 * before the other two.
 */
#include "delivery/PrintNoteCommand.h"

#include "delivery/DeliveryNotes.h"
#include "delivery/NotePrinter.h"
#include "print/PdfCommand.h"

#include <QDir>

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
    print::PdfCommand::Shop home(resolveHome);
    core::CommandArgs words;
    print::PdfCommand::Steps steps;
    steps.read = [&](const core::CommandArgs &w) -> QString {
        // Neither fill nor done is given the arguments, so they are kept here for both.
        words = w;
        if (w.value.isEmpty())
            return u"缺少送货单号"_s;
        return print::PdfCommand::outputProblem(w);
    };
    steps.fill = [&](print::PdfCommand::Shop &shop) {
        const NotePrintData note = DeliveryNotes(shop.db()).savedNote(words.value);
        // The layouts lie in the templates folder of the application folder.
        NotePrinter printer(shop.db(), shop.templatesDir());
        print::Report report;
        // The name is trimmed here because NotePrinter takes it exactly as given. A blank --format
        // becomes an empty name and is refused, not replaced by the default.
        if (words.has(u"--format"_s))
            printer.fill(report, words.option(u"--format"_s).trimmed(), note);
        else
            printer.fillDefault(report, note);
        return report;
    };
    steps.done = [&](const print::Report &report) -> QString {
        return u"送货单 %1 已打印到 %2（%3 页）"_s
            .arg(words.value, QDir::toNativeSeparators(print::PdfCommand::output(words)))
            .arg(report.pageCount());
    };
    return print::PdfCommand(u"print-note"_s, {u"--format"_s}, printNoteCommandUsage())
        .run(args, out, err, steps, home);
}

} // namespace velmora::delivery
