// The worker's connection: a job runs on a thread and connection of its own, sees what others
// committed and hands its statements to the origin's observer; a cancel stops a long statement
// (SQLite's interrupt, PostgreSQL's cancel) and the jobs not started yet, and the connection
// serves the next job; on both engines.
#include "data/Worker.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <mutex>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Database;
using velmora::data::DbError;
using velmora::data::SqlText;
using velmora::data::Worker;

namespace {

// Posts a job and waits for it; what it threw, as a message ("" when it finished).
struct Waiter {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;

    Worker::Done done_()
    {
        return [this](std::exception_ptr e) {
            std::lock_guard lock(mutex);
            failure = e;
            done = true;
            ended.notify_all();
        };
    }
    bool wait(int ms = 10000)
    {
        std::unique_lock lock(mutex);
        return ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done; });
    }
    bool cancelled() const
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const DbError &e) {
            return e.isCancelled();
        }
        return false;
    }
};

class WorkerTest : public velmora::test::DbEngineTest {
  protected:
    // A statement that runs for many seconds.
    QString longStatement() const
    {
        if (engine() == velmora::test::Engine::Postgres)
            return u"SELECT pg_sleep(60)"_s;
        return u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
               u"SELECT count(*) FROM c"_s;
    }
};

TEST_P(WorkerTest, AJobRunsOnAConnectionOfItsOwnAndIsObserved)
{
    db().exec(SqlText(u"INSERT INTO shd (\"送货单号\") VALUES ('N1')"_s));
    QStringList seen;
    db().setStatementObserver([&](const QString &text, const QVariantMap &) { seen << text; });
    Worker worker(db());
    Waiter w;
    Qt::HANDLE thread = nullptr;
    qint64 notes = 0;
    worker.post(
        [&](Database &other) {
            thread = QThread::currentThreadId();
            EXPECT_NE(&other, &db());
            notes = other.scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toLongLong();
        },
        w.done_());
    ASSERT_TRUE(w.wait());
    EXPECT_FALSE(w.failure);
    EXPECT_NE(thread, QThread::currentThreadId());
    EXPECT_EQ(notes, 1) << "what the other connection committed";
    EXPECT_EQ(seen, QStringList{u"SELECT count(*) FROM shd"_s});
    db().setStatementObserver({});
}

TEST_P(WorkerTest, ACancelStopsALongStatementAndTheConnectionServesOn)
{
    Worker worker(db());
    Waiter first;
    std::atomic<bool> started{false};
    worker.post(
        [&](Database &other) {
            started = true;
            other.scalar(SqlText(longStatement()));
        },
        first.done_());
    Waiter second; // queued behind it: cancelled too, never run
    bool secondRan = false;
    worker.post([&](Database &) { secondRan = true; }, second.done_());
    while (!started)
        QThread::msleep(5);
    QThread::msleep(200);
    QElapsedTimer timer;
    timer.start();
    // Again while it has not ended, as the windows do: a PostgreSQL cancel can come too early.
    while (!first.wait(100))
        worker.cancel();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(first.cancelled());
    ASSERT_TRUE(second.wait());
    EXPECT_TRUE(second.cancelled());
    EXPECT_FALSE(secondRan);

    Waiter next;
    QVariant one;
    worker.post([&](Database &other) { one = other.scalar(SqlText(u"SELECT 1"_s)); }, next.done_());
    ASSERT_TRUE(next.wait());
    EXPECT_FALSE(next.failure);
    EXPECT_EQ(one.toInt(), 1);
}

VELMORA_INSTANTIATE_ENGINES(WorkerTest);

} // namespace
