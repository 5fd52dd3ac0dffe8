#pragma once

#include "data/DbError.h"
#include "data/DbSettings.h"
#include "data/Dialect.h"
#include "data/SqlText.h"

#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmora::data {

// The one connection of a process (cnn). Not copyable; owns its QSqlDatabase, under a
// connection name unique to this instance. Use it only from the thread that opened it.
class Database {
  public:
    // Opens the database, creating and seeding the schema when it is new. Closing it (the
    // destructor) brings the engine's statistics up to date where the queries run needed them.
    // Throws DbError for a missing/unwritable/read-only/locked/non-database file, a database
    // without our schema version, or a refused server; nothing is left half-written.
    static std::unique_ptr<Database> open(const DbSettings &settings);
    // Opens the database an application folder's settings name, never creating one: the
    // commands that read a shop stop with DbError where there is none.
    static std::unique_ptr<Database> openExisting(const QString &appFolder);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QSqlDatabase connection() const;
    const Dialect &dialect() const { return *m_dialect; }
    const DbSettings &settings() const { return m_settings; }
    // A human-readable name of the store: the file path or host:port/db.
    QString displayName() const;

    // Prepares, binds and runs; throws DbError on failure. The query is positioned before the first row.
    QSqlQuery exec(const SqlText &sql);
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {});
    // The same for a long result read once from first to last: rows are not kept after
    // they are read (no seek back, no size), so memory stays flat.
    QSqlQuery execForwardOnly(const SqlText &sql);
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const SqlText &sql);
    // Runs an INSERT into a table with an AutoNumber column and returns the key the
    // database gave the new row.
    QVariant insert(const SqlText &sql, const QString &keyColumn);

    // Sees every statement this connection runs through exec, scalar, insert and the
    // transactions, after it ran without error: its final text and the values bound to it;
    // and those of the Workers made from it, on their threads (one at a time).
    // For measuring and tracing only; an empty observer (the default) costs nothing.
    using StatementObserver = std::function<void(const QString &text, const QVariantMap &bound)>;
    void setStatementObserver(StatementObserver observer);
    // Hands a statement to the observer, from any thread.
    void observe(const QString &text, const QVariantMap &bound);

    // Who works on this connection (the logged-in user's name), for the history of the
    // documents; empty for the command line.
    void setActor(const QString &userName) { m_actor = userName; }
    const QString &actor() const { return m_actor; }

    // What opening or upgrading found that the shop should know of without being stopped (a
    // check that could not be applied, with the rows in the way). Each is logged when added;
    // the main window shows what is taken after login.
    void addNotice(const QString &text);
    QStringList takeNotices();

    // Called about four times a second while this program waits for another workstation's
    // upgrade of the store, with the text to show ("正在升级数据库，请稍候……"); returning false
    // gives up (the opening fails with DbError). Without one, the wait is only logged.
    static void setWaitHandler(std::function<bool(const QString &)> handler);
    static QString upgradeWaitMessage();
    // True when a Database of this process has the SQLite file at `path` open (by file identity),
    // or `path` is one of its journals.
    static bool isOpenInThisProcess(const QString &path);
    // Whether a transaction of this connection is open (a Transaction not yet ended).
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Stops the statement running on this connection, from any thread: SQLite's interrupt,
    // PostgreSQL's cancel request. It and every statement after it fail with DbError
    // Kind::Cancelled until resetCancel() (from the connection's own thread). A cancel that
    // reaches the server before its statement may be lost there: call it again while the work
    // has not ended.
    void cancel();
    void resetCancel();
    bool cancelled() const { return m_cancelled.load(); }

    bool tableExists(const QString &table) const;
    // The stored column names of a table, in table order (empty when there is no such table).
    QStringList columnNames(const QString &table) const;

    // RAII transaction: rolls back unless commit() was called. On SQLite it takes the
    // write lock at once (BEGIN IMMEDIATE), so read-modify-write sequences never interleave.
    // Transactions nest: an inner one is a savepoint of the outer.
    class Transaction {
      public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

      private:
        Database &m_db;
        int m_level = 0;
        bool m_done = false;
    };

  private:
    Database(DbSettings settings, QString connectionName, std::unique_ptr<Dialect> dialect);
    static std::unique_ptr<Database> openStore(const DbSettings &settings, std::unique_ptr<Dialect> dialect);
    void prepareStore();
    void keepStatistics(QSqlDatabase &db);
    void prepareCancel(QSqlDatabase &db);
    void waitForUpgradeLock(std::optional<Transaction> &tx);
    // cancellable false: runs after a cancel too (a rollback).
    QSqlQuery run(const QString &text, const QVariantMap &params, bool forwardOnly = false,
                  bool cancellable = true);
    [[noreturn]] void fail(const QSqlError &error, const QString &what) const;
    // The catalogue statement `sql` of the dialect run for one table (bound as :t). Throws DbError.
    QSqlQuery aboutTable(const QString &sql, const QString &table) const;

    DbSettings m_settings;
    QString m_connectionName;
    std::unique_ptr<Dialect> m_dialect;
    int m_transactionDepth = 0;
    StatementObserver m_observer;
    std::atomic<bool> m_observed{false};
    std::mutex m_observerMutex;
    QStringList m_notices;
    QString m_actor;
    mutable bool m_busyFailure = false;
    std::atomic<bool> m_cancelled{false};
    // The engine's handle for the cancel: sqlite3* or PGcancel*, set when the connection opened.
    void *m_cancelHandle = nullptr;
    std::optional<QPair<quint64, quint64>> m_openFile;
};

} // namespace velmora::data
