#pragma once

// A fresh, seeded database per test, on SQLite or on the PostgreSQL test server.
//
//   class MyTest : public velmora::test::DbTest {};          // one engine (see defaultEngine)
//   TEST_F(MyTest, Works) { db().exec(...); }
//
//   class MyBothTest : public velmora::test::DbEngineTest {}; // both engines
//   TEST_P(MyBothTest, Works) { db().exec(...); }
//   VELMORA_INSTANTIATE_ENGINES(MyBothTest);
//
// PostgreSQL is used when VELMORA_TEST_PG holds a libpq key-value connection text
// ("host=127.0.0.1 port=55432 dbname=velmora_test user=postgres"); each test then gets a
// schema of its own (search_path), dropped at its end, so tests may run in parallel.

#include "data/Database.h"
#include "data/Session.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace velmora::test {

enum class Engine { Sqlite, Postgres };

// The connection text of the PostgreSQL test server, empty when VELMORA_TEST_PG is unset.
QString postgresConnection();
bool postgresAvailable();
// The engine of DbTest: PostgreSQL when VELMORA_TEST_PG is set, SQLite otherwise.
Engine defaultEngine();

class TestDatabase {
  public:
    // Creates and seeds the store; throws DbError when it cannot (a PostgreSQL engine without
    // VELMORA_TEST_PG included).
    explicit TestDatabase(Engine engine = Engine::Sqlite);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    data::Database &db() { return *m_db; }
    Engine engine() const { return m_engine; }
    // Settings that reach the same store: open them for a second connection, as another copy
    // of the program would.
    const data::DbSettings &settings() const { return m_settings; }
    std::unique_ptr<data::Database> openAnother() const;
    // A scratch folder that lives as long as this object (also for PostgreSQL).
    QString folder() const { return m_dir.path(); }
    // Closes the connection early (files can then be inspected or removed).
    void close() { m_db.reset(); }

  private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_schema;
    QString m_adminConnection;
    data::DbSettings m_settings;
    std::unique_ptr<data::Database> m_db;
};

// Fixture: a fresh database on defaultEngine() per test. A fixture's own set-up goes into
// SetUpStore(), which runs only once the store exists: a store that could not be made (a
// failure, or PostgreSQL skipped for want of a server) never reaches it, so no fixture can
// build on a store that is not there. SetUp() and TearDown() are final for that reason.
class DbTest : public ::testing::Test {
  protected:
    void SetUp() final;
    void TearDown() final;
    virtual void SetUpStore() {}
    // Runs before the store goes, when SetUpStore() ran.
    virtual void TearDownStore() {}
    data::Database &db() { return m_store->db(); }
    TestDatabase &store() { return *m_store; }

  private:
    std::unique_ptr<TestDatabase> m_store;
    bool m_storeSetUp = false;
};

// Fixture with the engine as parameter; PostgreSQL cases are skipped when VELMORA_TEST_PG is
// unset. SetUpStore() and TearDownStore() as in DbTest.
class DbEngineTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() final;
    void TearDown() final;
    virtual void SetUpStore() {}
    virtual void TearDownStore() {}
    data::Database &db() { return m_store->db(); }
    TestDatabase &store() { return *m_store; }
    Engine engine() const { return GetParam(); }

  private:
    std::unique_ptr<TestDatabase> m_store;
    bool m_storeSetUp = false;
};

// Readable engine names in test output.
void PrintTo(Engine engine, std::ostream *os);

// "Sqlite" / "Postgres", for test names.
std::string engineName(const ::testing::TestParamInfo<Engine> &info);

// A logged-in session of the given role ("管理", "财务", "操作" or empty). The login name
// defaults to the seeded user of that role ("A" for 管理, "B" otherwise).
data::Session sessionFor(const QString &role, const QString &loginName = {});

} // namespace velmora::test

#define VELMORA_INSTANTIATE_ENGINES(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Engines, Suite,                                                                                      \
        ::testing::Values(::velmora::test::Engine::Sqlite, ::velmora::test::Engine::Postgres),               \
        ::velmora::test::engineName)
