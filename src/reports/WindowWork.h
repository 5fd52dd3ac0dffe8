#pragma once

#include "office/WorkbookExport.h"
#include "reports/ReportTypes.h"

#include <functional>
#include <memory>

class QWidget;

namespace velmora::data {
class Database;
class Worker;
} // namespace velmora::data

namespace velmora::reports {

// What a report window reads without waiting on its own thread: the jobs run on a connection of
// the window's own (data::Worker, opened at the first job with the settings of the window's
// database), while the window shows ui::BusyWait's indicator, whose 取消 stops them.
class WindowWork {
  public:
    // The database and the window must outlive this object.
    WindowWork(data::Database &db, QWidget *window);
    ~WindowWork();
    WindowWork(const WindowWork &) = delete;
    WindowWork &operator=(const WindowWork &) = delete;

    // Runs `job` there and waits for it; false when the user cancelled (nothing is to be shown
    // then). What the job throws (core::UserError, data::DbError) is thrown here.
    bool run(const QString &text, const std::function<void(data::Database &db)> &job);

    // The values of the given fields for every row, read on the window's connection.
    using Rows = std::function<qint64(data::Database &db, const QStringList &fields, const ValuesSink &sink)>;
    using Count = std::function<qint64(data::Database &db, qint64 limit)>;
    // A window's export: more rows than a sheet holds (countUpTo) are refused at once; else
    // the rows stream into a new workbook there, the count written shown meanwhile; then the
    // file is opened and where it is told. A cancelled export leaves no file and no message;
    // a failure is shown through ui::Dialogs. The written file's path, empty when none.
    QString exportRows(const QString &title, const QVector<ReportColumn> &columns, const Rows &rows,
                       const Count &countUpTo, const office::ExportOptions &options);

    // Hands the rows `read` gives on the window's connection to `sink` on this thread as they
    // come, the window waiting as run() does (a print laying out its pages as the rows arrive).
    // The reading stops when the sink returns false; the user's 取消 stops it too (then false).
    // What the reading throws is thrown here.
    bool stream(const QString &text,
                const std::function<qint64(data::Database &db, const RowSink &sink)> &read,
                const RowSink &sink);

    data::Worker &worker();

  private:
    data::Database &m_db;
    QWidget *m_window;
    std::unique_ptr<data::Worker> m_worker;
};

} // namespace velmora::reports
