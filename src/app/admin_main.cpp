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

using namespace Qt::Literals::StringLiterals;

namespace {

// The application folder of the printing and report commands, whose work (exports, the data
// layer's warnings) goes to the shop's log as the desktop program's does.
QString resolveHome(const QString &option)
{
    const QString home = velmora::app::AppHome::resolve(option);
    velmora::app::Log::install(home);
    velmora::app::Log::setWindow(u"velmora-admin"_s);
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
    // print-note: saved delivery notes to PDF, for batch printing and archiving.
    if (velmora::app::AdminCommands::commandWord(QCoreApplication::arguments().mid(1)) == u"print-note"_s)
        return velmora::delivery::runPrintNoteCommand(QCoreApplication::arguments().mid(1), out, err,
                                                      resolveHome);
    // print-labels: barcode labels of a product to PDF.
    if (velmora::app::AdminCommands::commandWord(QCoreApplication::arguments().mid(1)) == u"print-labels"_s)
        return velmora::stock::runPrintLabelsCommand(QCoreApplication::arguments().mid(1), out, err,
                                                     resolveHome);
    // report: a report to a workbook, CSV or PDF, for month-end runs and scheduled jobs.
    if (velmora::app::AdminCommands::commandWord(QCoreApplication::arguments().mid(1)) == u"report"_s)
        return velmora::reports::runReportCommand(QCoreApplication::arguments().mid(1), out, err,
                                                  resolveHome);
    // print-invoice: a stored invoice on one of its layouts to PDF.
    if (velmora::app::AdminCommands::commandWord(QCoreApplication::arguments().mid(1)) == u"print-invoice"_s)
        return velmora::invoice::runPrintInvoiceCommand(QCoreApplication::arguments().mid(1), out, err,
                                                        resolveHome);
    // print-cheque: a cheque of the register to PDF.
    if (velmora::app::AdminCommands::commandWord(QCoreApplication::arguments().mid(1)) == u"print-cheque"_s)
        return velmora::invoice::runPrintChequeCommand(QCoreApplication::arguments().mid(1), out, err,
                                                       resolveHome);
    velmora::app::AdminCommands admin(out, err);
    return admin.run(QCoreApplication::arguments().mid(1));
}
