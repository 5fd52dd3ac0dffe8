// A transaction the server aborted for a conflict runs again from the top, and what it wrote
// is stored once; other errors, and conflicts inside an open transaction, go up at once. On
// PostgreSQL a real deadlock is reported as such a conflict.
#include "data/Retry.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <latch>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Database;
using velmora::data::DbError;
using velmora::data::SqlText;

namespace {

class RetryTest : public velmora::test::DbEngineTest {
  protected:
    int layouts() { return db().scalar(SqlText(u"SELECT count(*) FROM bbmc"_s)).toInt(); }
    // One attempt: a layout row written, then `failures` conflicts before one commits.
    std::function<int()> writer(int failures, DbError::Kind kind = DbError::Kind::Conflict)
    {
        return [this, failures, kind] {
            ++m_attempts;
            Database::Transaction tx(db());
            db().exec(u"INSERT INTO bbmc (\"报表名称\") VALUES ('重试')"_s);
            if (m_attempts <= failures)
                throw DbError(u"deadlock detected"_s, kind);
            tx.commit();
            return m_attempts;
        };
    }
    int m_attempts = 0;
};

TEST_P(RetryTest, AConflictRunsTheWholeTransactionAgainAndStoresItOnce)
{
    const int before = layouts();
    EXPECT_EQ(velmora::data::retryOnConflict(db(), writer(2)), 3);
    EXPECT_EQ(layouts(), before + 1);
}

TEST_P(RetryTest, WhatIsNotRetriedGoesUpAtOnce)
{
    const int before = layouts();
    struct Case {
        const char *what;
        int failures;
        DbError::Kind kind;
        bool nested;
        int attempts;
    };
    const Case cases[] = {
        {"another error", 1, DbError::Kind::Other, false, 1},
        {"a duplicate", 1, DbError::Kind::Duplicate, false, 1},
        {"a conflict inside a transaction", 1, DbError::Kind::Conflict, true, 1},
        {"conflicts every time", 100, DbError::Kind::Conflict, false, velmora::data::ConflictAttempts},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_attempts = 0;
        std::optional<Database::Transaction> outer;
        if (c.nested)
            outer.emplace(db());
        try {
            velmora::data::retryOnConflict(db(), writer(c.failures, c.kind));
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_EQ(m_attempts, c.attempts);
        outer.reset();
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(layouts(), before);
}

TEST_P(RetryTest, TwoTransactionsLockingInOppositeOrderAreAConflict)
{
    if (engine() != velmora::test::Engine::Postgres)
        GTEST_SKIP() << "SQLite takes the write lock when a transaction begins";
    db().exec(u"INSERT INTO bbmc (\"报表名称\") VALUES ('甲'), ('乙')"_s);
    std::latch firstLocked(2);
    std::vector<std::string> errors(2);
    std::vector<bool> conflicts(2, false);
    const auto lockBoth = [&](int who) {
        try {
            auto mine = store().openAnother();
            // The server looks for deadlocks after this wait (a second by default).
            mine->exec(u"SET deadlock_timeout = '100ms'"_s);
            Database::Transaction tx(*mine);
            const QStringList order =
                who == 0 ? QStringList{u"甲"_s, u"乙"_s} : QStringList{u"乙"_s, u"甲"_s};
            const SqlText update(u"UPDATE bbmc SET \"报表名称\" = \"报表名称\" WHERE \"报表名称\" = :n"_s);
            mine->exec(SqlText(update).bind(u"n"_s, order.at(0)));
            firstLocked.arrive_and_wait();
            mine->exec(SqlText(update).bind(u"n"_s, order.at(1)));
            tx.commit();
        } catch (const DbError &e) {
            errors[who] = e.message().toStdString();
            conflicts[who] = e.isConflict();
        }
    };
    std::thread a(lockBoth, 0), b(lockBoth, 1);
    a.join();
    b.join();
    // The server aborts one of the two; the other commits.
    EXPECT_NE(errors[0].empty(), errors[1].empty()) << errors[0] << " / " << errors[1];
    EXPECT_TRUE(conflicts[0] || conflicts[1]) << errors[0] << errors[1];
}

VELMORA_INSTANTIATE_ENGINES(RetryTest);

} // namespace
