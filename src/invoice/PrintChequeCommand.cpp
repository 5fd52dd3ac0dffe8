/*
 * Prints one stored cheque into a PDF file from the command line. Both public entry points build a
 * Shop, one from a home resolver and one from an open database, and pass it to printCheque. There,
 * three lambdas handed to print::PdfCommand share the locals number, kind and words: read sets
 * them from the arguments, fill finds the record and builds the report, and done words the closing
 * message. Both fill and done therefore rely on read having succeeded.
 */
#include "invoice/PrintChequeCommand.h"

#include "core/UserError.h"
#include "invoice/Cheques.h"
#include "invoice/CommandKey.h"
#include "invoice/InvoiceTexts.h"
#include "print/PdfCommand.h"

#include <QDir>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

int printCheque(const QStringList &args, QTextStream &out, QTextStream &err, print::PdfCommand::Shop &where)
{
    qint64 number = 0;
    ChequeKind kind;
    core::CommandArgs words;
    print::PdfCommand::Steps steps;
    steps.read = [&](const core::CommandArgs &w) -> QString {
        words = w;
        if (const QString problem = readCommandKey(w.value, u"支票的编号"_s, number); !problem.isEmpty())
            return problem;
        const QString name = w.option(u"--kind"_s, u"横打"_s).trimmed();
        bool known = false;
        for (const ChequeKind &k : Cheques::kinds())
            known = known || k.name == name;
        if (!known)
            return u"打印方式应为 横打、纵打、无存根横打 或 无存根纵打：%1"_s.arg(name);
        // The lookup comes after the check against Cheques::kinds(), so it is made only with a
        // listed name. The kind then gives fill its layout and done its name.
        kind = Cheques::kind(name);
        return print::PdfCommand::outputProblem(w);
    };
    steps.fill = [&](print::PdfCommand::Shop &shop) {
        const std::optional<QVariantMap> record = Cheques(shop.db()).find(number);
        if (!record)
            throw core::UserError(u"没有编号为 %1 的支票记录。"_s.arg(number));
        const QString templates = shop.templatesDir();
        print::Report report =
            Cheques::report(templates, kind.layout, Cheques::objectTexts(*record, QString(), kind));
        // An empty report becomes an error naming the template path, so it is not returned for
        // printing.
        if (report.isEmpty())
            throw core::UserError(texts::templateMissing(
                QDir::toNativeSeparators(Cheques::templatePath(templates, kind.layout))));
        return report;
    };
    steps.done = [&](const print::Report &) -> QString {
        // The number is filled in first; the two-argument arg() then replaces %2 and %3 in one
        // pass, so a "%3" inside the kind's name would stay plain text.
        return u"支票 %1 已按%2打印到 %3"_s.arg(number).arg(
            kind.name, QDir::toNativeSeparators(print::PdfCommand::output(words)));
    };
    return print::PdfCommand(u"print-cheque"_s, {u"--kind"_s}, printChequeCommandUsage())
        .run(args, out, err, steps, where);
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
    print::PdfCommand::Shop shop(resolveHome);
    return printCheque(args, out, err, shop);
}

int runPrintChequeCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                          const QString &templatesDir)
{
    print::PdfCommand::Shop shop(db, templatesDir);
    return printCheque(args, out, err, shop);
}

} // namespace velmora::invoice
