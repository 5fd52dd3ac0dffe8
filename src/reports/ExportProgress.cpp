/*
 * Runs an export behind a modal busy box: rows flow from forEach into exportReport, whose progress
 * callback updates the label, handles pending events and turns a press of the cancel button into a
 * stop.
 */
#include "reports/ExportProgress.h"

#include "reports/ReportExport.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

QString exportWithProgress(QWidget *parent, const QString &title, const QVector<ReportColumn> &columns,
                           const std::function<qint64(const RowSink &)> &forEach,
                           const office::ExportOptions &options)
{
    // The number of rows is not known before the end: a busy bar and the count so far.
    QProgressDialog progress(u"正在导出..."_s, u"取消"_s, 0, 0, parent);
    progress.setObjectName(u"exportProgress"_s);
    progress.setWindowTitle(u"导出Excel"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // With a range of 0 to 0 the value 0 already equals the maximum, so auto reset has to be off
    // before setValue(0) or the box would reset at once.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0); // starts the clock of the minimum duration

    QString path;
    ui::Dialogs::guarded(parent, [&] {
        const ReportExportResult result =
            exportReport(title, columns, forEach, options, [&progress](qint64 rows) {
                progress.setLabelText(u"正在导出... 已写 %1 行"_s.arg(rows));
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            });
        progress.close();
        // The outcome is taken from result, since closing a QProgressDialog sets its own cancelled
        // flag too.
        if (result.cancelled)
            return;
        path = result.export_.filePath;
        ui::Dialogs::instance().show(parent, result.export_.notice());
    });
    return path;
}

} // namespace velmora::reports
