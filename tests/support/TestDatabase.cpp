/*
 * Builds a separate store for each test and removes it afterwards. On SQLite the store is a file
 * in the temporary folder; on PostgreSQL a named admin connection creates a schema, and the
 * Database is then opened with settings that carry its name. Both fixtures go through
 * setUpStore(), whose flag tells TearDown() whether the derived hook may run. Removal goes in
 * reverse: hook, store connection, schema, admin connection.
 */
#include "support/TestDatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

namespace {

// Gives a text such as "4711_1_90210": the process id separates test processes running in
// parallel, the counter separates stores within one process. Only digits and underscores come out,
// so the schema name made from it needs no quoting in SQL.
QString uniqueSuffix()
{
    static QAtomicInteger<quint32> counter;
    return u"%1_%2_%3"_s.arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1) + 1)
        .arg(QRandomGenerator::global()->generate() % 100000);
}

// A plain connection to the test server, outside Database: it must not create our tables
// in the server's default schema.
QSqlDatabase adminConnection(const data::DbSettings &s, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setDatabaseName(s.databaseName);
    db.setUserName(s.user);
    db.setConnectOptions(s.options);
    if (!db.open())
        throw data::DbError(u"测试数据库服务器连不上：%1"_s.arg(db.lastError().text()));
    // Keeps notices, such as the list of objects a DROP ... CASCADE takes along, out of the test
    // output.
    QSqlQuery(u"SET client_min_messages TO warning"_s, db);
    return db;
}

void adminExec(const QString &connection, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(sql))
        throw data::DbError(u"测试数据库语句失败：%1（%2）"_s.arg(q.lastError().text(), sql));
}

} // namespace

QString postgresConnection()
{
    return qEnvironmentVariable("VELMORA_TEST_PG").trimmed();
}

bool postgresAvailable()
{
    return !postgresConnection().isEmpty();
}

Engine defaultEngine()
{
    return postgresAvailable() ? Engine::Postgres : Engine::Sqlite;
}

TestDatabase::TestDatabase(Engine engine) : m_engine(engine)
{
    if (!m_dir.isValid())
        throw data::DbError(u"不能建立临时文件夹。"_s);
    if (engine == Engine::Sqlite) {
        m_settings.driver = data::DbSettings::Driver::Sqlite;
        m_settings.path = QDir(m_dir.path()).filePath(u"trfp.db"_s);
    } else {
        if (!postgresAvailable())
            throw data::DbError(u"没有设置 VELMORA_TEST_PG，不能使用PostgreSQL测试数据库。"_s);
        m_settings = data::DbSettings::fromConnectionString(postgresConnection());
        m_schema = u"vt_"_s + uniqueSuffix();
        m_adminConnection = u"velmora_test_admin_"_s + m_schema;
        adminConnection(m_settings, m_adminConnection);
        adminExec(m_adminConnection, u"CREATE SCHEMA "_s + m_schema);
        m_settings.schema = m_schema;
    }
    // A constructor that throws gets no destructor call, so the schema and the admin connection
    // made above must be removed here before the error goes on.
    try {
        m_db = data::Database::open(m_settings);
    } catch (...) {
        if (!m_adminConnection.isEmpty()) {
            adminExec(m_adminConnection, u"DROP SCHEMA IF EXISTS "_s + m_schema + u" CASCADE"_s);
            QSqlDatabase::removeDatabase(m_adminConnection);
        }
        throw;
    }
}

TestDatabase::~TestDatabase()
{
    // The store's connection goes first: locks it still held would make DROP SCHEMA wait.
    m_db.reset();
    if (m_adminConnection.isEmpty())
        return;
    // An exception leaving a destructor would end the whole test run, so a failed drop is only
    // logged.
    try {
        adminExec(m_adminConnection, u"DROP SCHEMA IF EXISTS "_s + m_schema + u" CASCADE"_s);
    } catch (const data::DbError &e) {
        qWarning("%s", qUtf8Printable(e.message()));
    }
    // The handle is a temporary that is gone by the next statement; removeDatabase() warns when a
    // handle is still in use.
    QSqlDatabase::database(m_adminConnection, false).close();
    QSqlDatabase::removeDatabase(m_adminConnection);
}

std::unique_ptr<data::Database> TestDatabase::openAnother() const
{
    return data::Database::open(m_settings);
}

namespace {

// FAIL() returns from this function, so after a failed open neither the flag nor the hook is
// reached. The flag is set before the hook runs, so a hook that fails halfway is still torn down.
template <typename Made>
void setUpStore(std::unique_ptr<TestDatabase> &store, Engine engine, Made &&setUp, bool *ran)
{
    try {
        store = std::make_unique<TestDatabase>(engine);
    } catch (const data::DbError &e) {
        FAIL() << e.message().toStdString();
    }
    *ran = true;
    setUp();
}

} // namespace

void DbTest::SetUp()
{
    setUpStore(
        m_store, defaultEngine(), [this] { SetUpStore(); }, &m_storeSetUp);
}

void DbTest::TearDown()
{
    // GoogleTest calls TearDown() even after SetUp() failed or skipped, when there may be no
    // store.
    if (m_storeSetUp)
        TearDownStore();
    m_store.reset();
}

void DbEngineTest::SetUp()
{
    if (GetParam() == Engine::Postgres && !postgresAvailable())
        GTEST_SKIP() << "VELMORA_TEST_PG is not set";
    setUpStore(
        m_store, GetParam(), [this] { SetUpStore(); }, &m_storeSetUp);
}

void DbEngineTest::TearDown()
{
    if (m_storeSetUp)
        TearDownStore();
    m_store.reset();
}

void PrintTo(Engine engine, std::ostream *os)
{
    *os << (engine == Engine::Sqlite ? "Sqlite" : "Postgres");
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

data::Session sessionFor(const QString &role, const QString &loginName)
{
    data::Session s;
    s.loginName = loginName.isEmpty() ? (role == u"管理"_s ? u"A"_s : u"B"_s) : loginName;
    s.userName = s.loginName;
    s.role = role;
    return s;
}

} // namespace velmora::test
