#pragma once

// Another workstation's transaction that writes rows and keeps them uncommitted for a moment:
// the constructor returns once they are written, so what the test does next meets rows it
// cannot see yet, and the commit comes while it waits for them.
//
//   velmora::test::HeldWrite other(store(), {u"INSERT INTO purM ..."_s});
//   purchases().saveHeader(h); // waits for the other transaction, then is refused
//   other.join();              // EXPECT_EQ(other.error(), std::string())
#include "support/TestDatabase.h"

#include <QStringList>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace velmora::test {

class HeldWrite {
  public:
    HeldWrite(const TestDatabase &store, const QStringList &statements,
              std::chrono::milliseconds hold = std::chrono::milliseconds(300))
    {
        std::promise<void> written;
        std::future<void> ready = written.get_future();
        m_thread = std::thread([this, &store, statements, hold, written = std::move(written)]() mutable {
            bool signalled = false;
            try {
                auto other = store.openAnother();
                data::Database::Transaction tx(*other);
                for (const QString &statement : statements)
                    other->exec(statement);
                written.set_value();
                signalled = true;
                std::this_thread::sleep_for(hold);
                tx.commit();
            } catch (const data::DbError &e) {
                m_error = e.message().toStdString();
                if (!signalled)
                    written.set_value();
            }
        });
        ready.wait();
    }
    ~HeldWrite() { join(); }
    HeldWrite(const HeldWrite &) = delete;
    HeldWrite &operator=(const HeldWrite &) = delete;

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Empty when the other transaction wrote and committed.
    const std::string &error() const { return m_error; }

  private:
    std::string m_error;
    std::thread m_thread;
};

} // namespace velmora::test
