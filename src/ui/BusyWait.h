#pragma once

#include "data/DbError.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

class QEventLoop;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace velmora::ui {

// A window waiting for work that runs elsewhere (a query on a worker's connection, a file being
// written). Work that ends within ShowAfterMs is simply waited for, as if it had run in place
// (nothing else happens meanwhile); from then on a busy indicator covers the window with the
// text and a 取消 button (objectName "busyCancel"), the window keeps painting and takes no input
// of its own, so that no wait goes unshown. 取消, Esc and closing the window cancel: `cancel`
// runs, again every so often while the work has not ended (a cancel may come too early for the
// engine to see it).
class BusyWait : public QObject {
    Q_OBJECT
  public:
    static constexpr int ShowAfterMs = 100;

    // The window must outlive this object.
    BusyWait(QWidget *window, QString text, std::function<void()> cancel);
    ~BusyWait() override;

    // Returns once finish() was called; false when the user cancelled meanwhile.
    bool exec();
    // The work has ended: from any thread, once the work touches nothing of the caller's any more.
    void finish();
    // The text shown, from any thread (an export's count of rows written).
    void postText(const QString &text);
    // Called over and over on the window's thread while the indicator is shown, between the
    // events it handles (to take over what the work hands across as it goes).
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }
    bool cancelled() const { return m_cancelled; }
    // The window's indicator while one is shown (tests), else nullptr.
    static QFrame *indicatorOf(QWidget *window);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void showIndicator();
    void hideIndicator();
    void requestCancel();

    QWidget *m_window;
    QString m_text;
    std::function<void()> m_cancel;
    std::function<void()> m_pump;
    QEventLoop *m_loop = nullptr;
    QPointer<QFrame> m_indicator;
    QLabel *m_label = nullptr;
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_focus;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = false; // under m_mutex
    bool m_cancelled = false;
};

// Runs `job` on `worker` (a data::Worker: post(job, done) and cancel()) and waits for
// it in `window` as BusyWait does. False when the user cancelled (the job's own cancellation is
// not an error); whatever else the job threw is thrown here.
template <typename Worker, typename Job>
bool runBusy(QWidget *window, Worker &worker, const QString &text, Job &&job)
{
    std::exception_ptr failure;
    BusyWait wait(window, text, [&worker] { worker.cancel(); });
    // What the job threw, or why it never ran, is handed over on the worker's thread; finish()
    // is the last use of this frame there.
    worker.post(std::forward<Job>(job), [&failure, &wait](std::exception_ptr e) {
        failure = e;
        wait.finish();
    });
    const bool completed = wait.exec();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const data::DbError &e) {
            if (e.isCancelled())
                return false;
            throw;
        }
    }
    return completed;
}

} // namespace velmora::ui
