/*
 * Runs queued jobs one after another on a single thread that opens, uses and closes its own
 * database connection. Other threads reach it through post() and cancel(), and the mutex guards
 * the queue, the counters and the m_db pointer they share with the loop. Jobs are numbered from 1
 * as they are posted, which lets one threshold cancel all of those posted so far.
 */
#include "data/Worker.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

Worker::Worker(Database &origin) : m_origin(origin), m_settings(origin.settings())
{
    m_settings.createIfMissing = false;
    // Started last, because loop() uses the mutex, the queue and the adjusted settings at once.
    m_thread = std::thread([this] { loop(); });
}

Worker::~Worker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_cancelBelow = m_posted + 1;
        if (m_db && m_running)
            m_db->cancel();
    }
    m_wake.notify_all();
    m_thread.join();
}

void Worker::post(Job job, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({++m_posted, std::move(job), std::move(done)});
    }
    m_wake.notify_all();
}

void Worker::cancel()
{
    std::lock_guard lock(m_mutex);
    // With three jobs posted the threshold becomes 4: jobs 1 to 3 are cancelled, while a later job
    // 4 still runs.
    m_cancelBelow = m_posted + 1;
    if (m_db && m_running)
        m_db->cancel();
}

void Worker::loop()
{
    std::unique_ptr<Database> db;
    while (true) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // The queue is empty here only when stopping. Entries still waiting at that point are
            // taken out first, so each one's callback is told of its failure.
            if (m_queue.empty())
                break;
            entry = std::move(m_queue.front());
            m_queue.pop_front();
        }
        std::exception_ptr failure;
        try {
            if (!db) {
                auto opened = Database::open(m_settings);
                Database *origin = &m_origin;
                opened->setStatementObserver([origin](const QString &text, const QVariantMap &bound) {
                    origin->observe(text, bound);
                });
                std::lock_guard lock(m_mutex);
                db = std::move(opened);
                m_db = db.get();
            }
            {
                std::lock_guard lock(m_mutex);
                if (entry.number < m_cancelBelow)
                    throw DbError(u"操作已取消。"_s, DbError::Kind::Cancelled);
                // Under the lock: a cancel that comes from now on reaches this job.
                db->resetCancel();
                m_running = entry.number;
            }
            // The lock is not held here, so cancel() can get in while the job runs.
            entry.job(*db);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_running = 0;
        }
        if (entry.done)
            entry.done(failure);
    }
    // The pointer is cleared under the lock before the connection closes, and the closing happens
    // on the thread that opened it.
    std::lock_guard lock(m_mutex);
    m_db = nullptr;
    db.reset();
}

} // namespace velmora::data
