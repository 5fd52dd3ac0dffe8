#include "delivery/PrintNoteCommand.h"

#include "core/UserError.h"
#include "data/Database.h"
#include "data/DbSettings.h"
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
    QString number, format, pdf, home;
    bool hasNumber = false, hasFormat = false;
    auto usage = [&](const QString &problem) {
        out.flush();
        if (!problem.isEmpty())
            err << problem << '\n';
        err << printNoteCommandUsage();
        err.flush();
        return 2;
    };
    bool commandSeen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString *target) {
            if (i + 1 >= args.size())
                return false;
            *target = args[++i];
            return true;
        };
        bool ok = true;
        if (a == u"print-note"_s && !commandSeen)
            commandSeen = true;
        else if (a == u"--home"_s)
            ok = value(&home);
        else if (a.startsWith(u"--home="_s))
            home = a.mid(7);
        else if (a == u"--pdf"_s)
            ok = value(&pdf);
        else if (a == u"--format"_s)
            ok = hasFormat = value(&format);
        else if (a == u"--help"_s || a == u"-h"_s)
            return usage({});
        else if (a.startsWith(u"--"_s) || hasNumber)
            return usage(u"无法识别的参数：%1"_s.arg(a));
        else {
            number = a;
            hasNumber = true;
        }
        if (!ok)
            return usage(u"参数 %1 缺少值"_s.arg(a));
    }
    if (!hasNumber || number.isEmpty())
        return usage(u"缺少送货单号"_s);
    if (pdf.isEmpty())
        return usage(u"请用 --pdf 指定输出文件"_s);

    auto fail = [&](const QString &message) {
        out.flush();
        err << message << '\n';
        err.flush();
        return 1;
    };
    try {
        const QString folder = resolveHome(home);
        data::DbSettings settings = data::loadDbSettings(folder);
        settings.createIfMissing = false;
        std::unique_ptr<data::Database> db = data::Database::open(settings);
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
                   .arg(report.pages().size())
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
