/*
 * Prints one product's barcode labels to a PDF from the command line by handing PdfCommand four
 * steps: read the arguments, fill the report, check it, and word the closing message. The steps
 * share their results through locals they capture by reference. Reading keeps the words and dpi,
 * filling sets count and product from them, and the last two rely on all of these, so they only
 * make sense in that order. Problems come back as text from the reading step and as exceptions
 * from filling and from the barcode check.
 */
#include "stock/PrintLabelsCommand.h"

#include "core/UserError.h"
#include "print/PdfCommand.h"
#include "stock/LabelSheet.h"

#include <QDir>
#include <QFileInfo>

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
    print::PdfCommand::Shop home(resolveHome);
    core::CommandArgs words;
    // 0 means that no --dpi was given; the check step then takes LabelSheet::defaultDpi for the
    // filled report.
    int dpi = 0;
    int count = 0;
    Product product;
    print::PdfCommand::Steps steps;
    steps.read = [&](const core::CommandArgs &w) -> QString {
        words = w;
        if (w.value.isEmpty())
            return u"缺少商品编号"_s;
        // Only the presence of the option is tested here. Its number is judged in the fill step by
        // parseCount, which throws its refusal instead of returning it.
        if (!w.has(u"--count"_s))
            return u"请用 --count 指定打印条码数量"_s;
        if (const QString problem = print::PdfCommand::outputProblem(w); !problem.isEmpty())
            return problem;
        if (w.has(u"--dpi"_s)) {
            bool ok = false;
            dpi = w.option(u"--dpi"_s).toInt(&ok);
            if (!ok || dpi < 72 || dpi > 4800)
                return u"--dpi 应为 72~4800 的整数"_s;
        }
        return QString();
    };
    steps.fill = [&](print::PdfCommand::Shop &shop) {
        count = LabelSheet::parseCount(words.option(u"--count"_s));
        const QString layout = words.option(u"--layout"_s, LabelSheet::DefaultLayout).trimmed();
        const QString path = LabelSheet::templatePath(shop.templatesDir(), layout);
        // A layout that is not there would print an empty file: say so instead.
        if (!QFileInfo(path).isFile())
            throw core::UserError(u"找不到条码格式文件：%1"_s.arg(QDir::toNativeSeparators(path)));
        product = LabelSheet::productByCode(shop.db(), words.value);
        print::Report report;
        LabelSheet::fill(report, path, product, count);
        return report;
    };
    // A barcode that cannot be printed throws out of checkBarcodes; one that is merely too narrow
    // to scan comes back as a text, so the two outcomes stay apart.
    steps.check = [&](const print::Report &report) -> QString {
        LabelSheet::checkBarcodes(report, product);
        const QString warning =
            LabelSheet::scanWarning(report, product, dpi > 0 ? dpi : LabelSheet::defaultDpi(report));
        return warning.isEmpty() ? QString() : u"注意："_s + warning;
    };
    steps.done = [&](const print::Report &report) -> QString {
        // The number reported is capped by what the pages can hold. With 60 slots, one page and 75
        // asked for, it is min(75, 60 * 1) = 60. A template without numbered slots counts as one
        // label a page, so 5 asked for on 5 pages gives min(5, 1 * 5) = 5.
        return u"商品 %1 的条码已打印到 %2（%3 个，%4 页）"_s
            .arg(words.value, QDir::toNativeSeparators(print::PdfCommand::output(words)))
            .arg(std::min(count, std::max(LabelSheet::slotCount(report), 1) * report.pageCount()))
            .arg(report.pageCount());
    };
    return print::PdfCommand(u"print-labels"_s, {u"--count"_s, u"--layout"_s, u"--dpi"_s},
                             printLabelsCommandUsage())
        .run(args, out, err, steps, home);
}

} // namespace velmora::stock
