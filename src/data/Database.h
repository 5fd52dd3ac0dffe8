#pragma once

#include "data/DbSettings.h"
#include "data/Dialect.h"
#include "data/SqlText.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <stdexcept>

namespace velmora::data {

// A database failure with a Chinese message naming the problem and the file or
// server. Shown to the user as the data layer's error box.
class DbError : public std::runtime_error {
public:
    explicit DbError(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The one connection of a process (cnn). Not copyable; owns its QSqlDatabase.
class Database {
public:
    // Opens the database, creating and seeding the schema when it is new.
    // Throws DbError for a missing/unreadable/locked/non-database file or a refused server.
    static std::unique_ptr<Database> open(const DbSettings &settings);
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
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const SqlText &sql);

    bool tableExists(const QString &table) const;

    // RAII transaction: rolls back unless commit() was called. On SQLite it takes the
    // write lock at once (BEGIN IMMEDIATE), so read-modify-write sequences never interleave.
    class Transaction {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &m_db;
        bool m_done = false;
    };

private:
    Database(DbSettings settings, QString connectionName, std::unique_ptr<Dialect> dialect);

    DbSettings m_settings;
    QString m_connectionName;
    std::unique_ptr<Dialect> m_dialect;
};

} // namespace velmora::data
