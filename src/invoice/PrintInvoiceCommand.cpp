/*
 * Prints one stored invoice into a PDF file from the command line. Two entry points differ only in
 * how they build the Shop that printInvoice works on. The read, fill and done steps given to
 * print::PdfCommand pass values on through captured locals: read leaves the cid, the layout and
 * the words, and fill leaves the line count that done needs for its note.
 */
#include "invoice/PrintInvoiceCommand.h"

#include "core/UserError.h"
#include "invoice/CommandKey.h"
#include "invoice/InvoicePrint.h"
#include "invoice/InvoiceTexts.h"
#include "print/PdfCommand.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

int printInvoice(const QStringList &args, QTextStream &out, QTextStream &err, print::PdfCommand::Shop &where)
{
    qint64 cid = 0;
    QString layout;
    core::CommandArgs words;
    // Set by fill and read by done: the invoice data itself is local to fill and is gone by then.
    int lineCount = 0;
    print::PdfCommand::Steps steps;
    steps.read = [&](const core::CommandArgs &w) -> QString {
        words = w;
        if (const QString problem = readCommandKey(w.value, u"发票的 cid"_s, cid); !problem.isEmpty())
            return problem;
        layout = w.option(u"--layout"_s, layouts::A4).trimmed();
        if (const QString problem = print::PdfCommand::outputProblem(w); !problem.isEmpty())
            return problem;
        // Called with an empty folder just for its check of the layout name; the path is dropped.
        // Catching the refusal here returns it as a text like the other argument problems, before
        // fill reads the database.
        try {
            InvoicePrint::templatePath(QString(), layout);
        } catch (const core::UserError &e) {
            return e.message();
        }
        return QString();
    };
    steps.fill = [&](print::PdfCommand::Shop &shop) {
        InvoicePrint service(shop.db(), shop.templatesDir());
        const QString path = InvoicePrint::templatePath(shop.templatesDir(), layout);
        const InvoicePrintData data = service.read(cid);
        lineCount = int(data.lines.size());
        print::Report report = service.report(layout, data, fillInvoiceTexts(data.lines));
        // The preview would open empty; a file with no page is of no use to anyone.
        if (report.isEmpty())
            throw core::UserError(texts::templateMissing(QDir::toNativeSeparators(path)));
        return report;
    };
    steps.done = [&](const print::Report &report) -> QString {
        QString said;
        // The note about too many lines is added just for these two layouts; with the others the
        // count is ignored.
        const bool invoiceForm = layout == layouts::A4 || layout == layouts::PrePrinted;
        // Line breaks inside the note become blanks, so "a\nb" is put out as "a b" on one line,
        // with the result on the next.
        if (const QString note = InvoicePrint::tooManyLinesMessage(lineCount); invoiceForm && !note.isEmpty())
            said = QString(note).replace(u'\n', u' ') + u'\n';
        return said + u"发票 %1 已打印到 %2（%3 页）"_s.arg(cid)
                          .arg(QDir::toNativeSeparators(print::PdfCommand::output(words)))
                          .arg(report.pageCount());
    };
    return print::PdfCommand(u"print-invoice"_s, {u"--layout"_s}, printInvoiceCommandUsage())
        .run(args, out, err, steps, where);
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
    print::PdfCommand::Shop shop(resolveHome);
    return printInvoice(args, out, err, shop);
}

int runPrintInvoiceCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                           const QString &templatesDir)
{
    // The caller supplies both the database and the templates folder, so no resolver is needed.
    print::PdfCommand::Shop shop(db, templatesDir);
    return printInvoice(args, out, err, shop);
}

} // namespace velmora::invoice
