#pragma once

#include "data/Database.h"
#include "data/DbSettings.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora::data {

// A connection of its own on a thread of its own, for the reading a window must not wait on
// (QtSql connections belong to the thread that opened them). The connection is opened with the
// settings of `origin`, never creating a store, on the thread before its first job; it sees what
// the other connections have committed, and hands its statements to origin's observer.
class Worker {
  public:
    // `origin` must outlive the Worker.
    explicit Worker(Database &origin);
    // Stops the job running now, lets the thread end and closes the connection.
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    using Job = std::function<void(Database &db)>;
    // Called with what the job threw, or null when it finished.
    using Done = std::function<void(std::exception_ptr failure)>;

    // Queues `job`; `done` then runs on the worker's thread, right after it, or in its place
    // with the reason it could not run: the connection could not be opened, or the job was
    // cancelled before it started (DbError Kind::Cancelled). Hand results to the window's thread
    // from `done`.
    void post(Job job, Done done);
    // Cancels every job posted so far: the one running is stopped (Database::cancel), those
    // waiting do not start. Any thread; may be called again while the job has not ended (a
    // PostgreSQL cancel that came before the statement is lost on the server).
    void cancel();

  private:
    struct Entry {
        quint64 number = 0;
        Job job;
        Done done;
    };
    void loop();

    Database &m_origin;
    DbSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_queue;
    bool m_stop = false;
    quint64 m_posted = 0;      // the number of the last job posted
    quint64 m_cancelBelow = 0; // jobs numbered below this are cancelled
    quint64 m_running = 0;     // the job running now (0: none)
    Database *m_db = nullptr;  // the thread's connection, while it is open
    std::thread m_thread;
};

} // namespace velmora::data
