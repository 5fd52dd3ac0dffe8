#pragma once

#include "office/WorkbookExport.h"
#include "reports/ReportTypes.h"

#include <functional>

class QWidget;

namespace velmora::reports {

// The export of a report window: streams the whole result through exportReport behind a
// progress box the user can cancel (the window keeps painting meanwhile), then says where
// the file is. A cancelled export leaves no file and no message; a failure is shown through
// ui::Dialogs. Returns the written file's path, empty when nothing was written.
QString exportWithProgress(QWidget *parent, const QString &title, const QVector<ReportColumn> &columns,
                           const std::function<qint64(const RowSink &)> &forEach,
                           const office::ExportOptions &options);

} // namespace velmora::reports
