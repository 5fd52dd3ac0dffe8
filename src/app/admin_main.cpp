// velmora-admin: set-up and maintenance from the command line, no display needed.
#include "app/AdminCommands.h"
#include "app/AppHome.h"
#include "app/Log.h"
#include "delivery/PrintNoteCommand.h"
#include "invoice/PrintChequeCommand.h"
#include "invoice/PrintInvoiceCommand.h"
#include "reports/ReportCommand.h"
#include "stock/PrintLabelsCommand.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using velmora::app::Log;

namespace {

using HomeResolver = std::function<QString(const QString &homeOption)>;
using LibraryCommand = int (*)(const QStringList &, QTextStream &, QTextStream &, const HomeResolver &);

// The application folder of the printing and report commands, whose work (exports, the data
// layer's warnings) goes to the shop's log as the desktop program's does.
QString resolveHome(const QString &option)
{
    const QString home = velmora::app::AppHome::resolve(option);
    Log::install(home);
    Log::setWindow(u"velmora-admin"_s);
    Log::note(QtInfoMsg, u"velmora-admin %1 开始，系统用户 %2"_s.arg(
                             velmora::app::AdminCommands::commandWord(QCoreApplication::arguments().mid(1)),
                             Log::systemUser()));
    return home;
}

} // namespace

int main(int argc, char **argv)
{
    // Rendering reports needs fonts and painting, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The same name as the desktop program, so both find the same user data folder.
    QCoreApplication::setApplicationName(u"Velmora"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Run by the feature libraries: print-note (saved delivery notes to PDF, for batch printing and
    // archiving), print-labels (barcode labels to PDF), report (a report to a workbook, CSV or PDF,
    // for month-end runs and scheduled jobs), print-invoice and print-cheque (to PDF).
    static const std::pair<QString, LibraryCommand> library[] = {
        {u"print-note"_s, &velmora::delivery::runPrintNoteCommand},
        {u"print-labels"_s, &velmora::stock::runPrintLabelsCommand},
        {u"report"_s, &velmora::reports::runReportCommand},
        {u"print-invoice"_s, &velmora::invoice::runPrintInvoiceCommand},
        {u"print-cheque"_s, &velmora::invoice::runPrintChequeCommand},
    };
    const QString word = velmora::app::AdminCommands::commandWord(args);
    for (const auto &[name, run] : library) {
        if (word != name)
            continue;
        // What the command says on failure goes to the log too.
        QString failure;
        QTextStream errText(&failure);
        const int code = run(args, out, errText, resolveHome);
        errText.flush();
        out.flush();
        err << failure;
        err.flush();
        if (code == 1)
            Log::note(QtCriticalMsg, u"velmora-admin %1 没有完成：%2"_s.arg(name, failure.trimmed()));
        else if (code == 0)
            Log::note(QtInfoMsg, u"velmora-admin %1 结束"_s.arg(name));
        return code;
    }
    velmora::app::AdminCommands admin(out, err);
    return admin.run(args);
}
