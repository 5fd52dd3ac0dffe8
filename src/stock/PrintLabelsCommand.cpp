#include "stock/PrintLabelsCommand.h"

#include "core/CommandArgs.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "print/Report.h"
#include "stock/LabelSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

QString printLabelsCommandUsage()
{
    return u"用法: velmora-admin print-labels 商品编号 --count 数量 --pdf 输出.pdf [--layout 条码格式] "
           u"[--dpi 分辨率] [--home 文件夹]\n"
           "  按条码格式（默认 sptm：A4 每页 60 个；sptm40x30：40×30mm 热敏标签）把商品条码打印到 PDF "
           "文件。\n"
           "  --dpi 是标签要送去的打印机的分辨率，用来检查条码能否扫描（默认：A4 标签纸 300，热敏标签 203）。\n"_s;
}

int runPrintLabelsCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                          const std::function<QString(const QString &homeOption)> &resolveHome)
{
    auto usage = [&](const QString &problem) {
        return core::usageExit(out, err, problem, printLabelsCommandUsage());
    };
    const core::CommandArgs words = core::parseCommandArgs(
        args, u"print-labels"_s, {u"--home"_s, u"--pdf"_s, u"--count"_s, u"--layout"_s, u"--dpi"_s});
    if (words.help || !words.problem.isEmpty())
        return usage(words.problem);
    const QString code = words.value;
    const QString count = words.option(u"--count"_s);
    const QString layout = words.option(u"--layout"_s, LabelSheet::DefaultLayout);
    const QString pdf = words.option(u"--pdf"_s);
    const QString home = words.option(u"--home"_s);
    if (code.isEmpty())
        return usage(u"缺少商品编号"_s);
    if (!words.has(u"--count"_s))
        return usage(u"请用 --count 指定打印条码数量"_s);
    if (pdf.isEmpty())
        return usage(u"请用 --pdf 指定输出文件"_s);
    int dpi = 0;
    if (words.has(u"--dpi"_s)) {
        bool ok = false;
        dpi = words.option(u"--dpi"_s).toInt(&ok);
        if (!ok || dpi < 72 || dpi > 4800)
            return usage(u"--dpi 应为 72~4800 的整数"_s);
    }

    auto fail = [&](const QString &message) { return core::failureExit(out, err, message); };
    try {
        const int n = LabelSheet::parseCount(count);
        const QString folder = resolveHome(home);
        const QString path =
            LabelSheet::templatePath(QDir(folder).filePath(u"templates"_s), layout.trimmed());
        // A layout that is not there would print an empty file: say so instead.
        if (!QFileInfo(path).isFile())
            return fail(u"找不到条码格式文件：%1"_s.arg(QDir::toNativeSeparators(path)));
        std::unique_ptr<data::Database> db = data::Database::openExisting(folder);
        const Product product = LabelSheet::productByCode(*db, code);
        print::Report report;
        LabelSheet::fill(report, path, product, n);
        if (!report.prepare())
            return fail(report.errorString());
        LabelSheet::checkBarcodes(report, product);
        const QString warning =
            LabelSheet::scanWarning(report, product, dpi > 0 ? dpi : LabelSheet::defaultDpi(report));
        if (!warning.isEmpty()) {
            err << u"注意："_s << warning << '\n';
            err.flush();
        }
        if (!report.exportPdf(pdf))
            return fail(report.errorString());
        out << u"商品 %1 的条码已打印到 %2（%3 个，%4 页）"_s.arg(code, QDir::toNativeSeparators(pdf))
                   .arg(std::min(n, std::max(LabelSheet::slotCount(report), 1) * int(report.pageCount())))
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

} // namespace velmora::stock
