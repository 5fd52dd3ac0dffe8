/*
 * Runs database jobs on a worker while the window's thread waits behind a busy indicator, and
 * brings rows, results and exceptions back to the caller. run() covers plain jobs, stream() passes
 * rows across threads through a bounded queue, and exportRows() lets the worker write a workbook
 * directly. All three share one lazily created worker, and cancelling the wait in stream() or
 * exportRows() cancels that worker.
 */
#include "reports/WindowWork.h"

#include "data/Database.h"
#include "data/Worker.h"
#include "reports/ReportExport.h"
#include "ui/BusyWait.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <condition_variable>
#include <deque>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

WindowWork::WindowWork(data::Database &db, QWidget *window) : m_db(db), m_window(window) {}

// Defined here because the header only forward-declares Worker, and unique_ptr needs the complete
// type to destroy it.
WindowWork::~WindowWork() = default;

data::Worker &WindowWork::worker()
{
    if (!m_worker)
        m_worker = std::make_unique<data::Worker>(m_db);
    return *m_worker;
}

bool WindowWork::run(const QString &text, const std::function<void(data::Database &)> &job)
{
    return ui::runBusy(m_window, worker(), text, job);
}

bool WindowWork::stream(const QString &text,
                        const std::function<qint64(data::Database &, const RowSink &)> &read,
                        const RowSink &sink)
{
    // The rows cross from the worker's thread in a queue of a bounded length.
    constexpr size_t Waiting = 2000;
    // The job and its completion callback hold these locals by reference, so this frame must
    // outlast both.
    std::mutex mutex;
    std::condition_variable room;
    std::deque<QVariantMap> rows;
    bool stop = false;
    std::exception_ptr failure;
    ui::BusyWait wait(m_window, text, [this] { worker().cancel(); });
    worker().post(
        [&](data::Database &db) {
            read(db, [&](const QVariantMap &row) {
                std::unique_lock lock(mutex);
                // With 2000 rows queued the reader sleeps until take() empties the queue. Testing
                // stop as well lets a sleeping reader leave once the sink has declined.
                room.wait(lock, [&] { return stop || rows.size() < Waiting; });
                if (stop)
                    return false;
                rows.push_back(row);
                return true;
            });
        },
        [&](std::exception_ptr e) {
            // Stored before finish() ends the wait, so the code after exec() finds it.
            failure = e;
            wait.finish();
        });
    // Takes what has come so far into the sink; false once it wants no more.
    bool wanted = true;
    const auto take = [&] {
        std::deque<QVariantMap> taken;
        {
            std::lock_guard lock(mutex);
            // Swapping under the lock keeps it short: the sink works on its own batch while the
            // reader refills the queue.
            taken.swap(rows);
        }
        room.notify_all();
        // Once the sink declines, wanted stays false across calls and the remaining rows are
        // dropped without reaching it.
        for (const QVariantMap &row : taken)
            if (wanted && !sink(row))
                wanted = false;
        if (!wanted) {
            // stop is set under the mutex so that a reader between its test and its sleep cannot
            // miss the wake-up.
            std::lock_guard lock(mutex);
            stop = true;
            room.notify_all();
        }
    };
    wait.setPump(take);
    // While the indicator shows, the pump takes the rows as they come; what came before the
    // reading ended within the first moment is taken here.
    const bool completed = wait.exec();
    // Runs after a cancel or failure too, so the sink may have received rows even when this
    // function returns false or throws.
    take();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const data::DbError &e) {
            // A cancel arrives as a DbError and becomes a plain false; other errors travel on with
            // their original type.
            if (!e.isCancelled())
                throw;
            return false;
        }
    }
    return completed;
}

QString WindowWork::exportRows(const QString &title, const QVector<ReportColumn> &columns, const Rows &rows,
                               const Count &countUpTo, const office::ExportOptions &options)
{
    QString written;
    ui::Dialogs::guarded(m_window, [&] {
        // Every exit below that leaves no workbook gives this path back through releaseFilePath().
        const QString path = office::WorkbookExport::newFilePath(options.folder, title);
        std::optional<qint64> records;
        std::exception_ptr failure;
        ui::BusyWait wait(m_window, u"正在导出……"_s, [this] { worker().cancel(); });
        worker().post(
            [&](data::Database &db) {
                // Counted before any writing; an empty countUpTo skips the check.
                if (countUpTo)
                    checkSheetRows([&](qint64 limit) { return countUpTo(db, limit); });
                records = writeWorkbook(
                    path, title, columns,
                    [&](const QStringList &fields, const ValuesSink &sink) { return rows(db, fields, sink); },
                    options.sheetName,
                    [&](qint64 n) {
                        // This callback runs within the worker's job, so the text is posted to the
                        // indicator; returning false tells the writer to stop.
                        wait.postText(u"正在导出……已写 %1 行"_s.arg(n));
                        return !db.cancelled();
                    });
            },
            [&](std::exception_ptr e) {
                failure = e;
                wait.finish();
            });
        const bool completed = wait.exec();
        // An export without a record count is treated as cancelled, which also makes the later
        // *records valid.
        bool cancelled = !completed || !records;
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const data::DbError &e) {
                office::WorkbookExport::releaseFilePath(path);
                if (!e.isCancelled())
                    throw;
                cancelled = true;
            } catch (...) {
                office::WorkbookExport::releaseFilePath(path);
                throw;
            }
        }
        if (cancelled) {
            // A file finished just as the user cancelled is not kept either.
            QFile::remove(path);
            office::WorkbookExport::releaseFilePath(path);
            return;
        }
        office::ExportResult result;
        result.filePath = path;
        result.records = *records;
        result.opened = office::WorkbookExport::openFile(path, options);
        // Set only after the file has been opened, so a cancel or an earlier error returns an
        // empty path.
        written = path;
        ui::Dialogs::instance().show(m_window, result.notice());
    });
    return written;
}

} // namespace velmora::reports
