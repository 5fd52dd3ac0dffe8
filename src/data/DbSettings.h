#pragma once

#include <QString>

namespace velmora::data {

// Where the database lives. A PostgreSQL password is never kept here: libpq reads
// it from its own password or service file.
struct DbSettings {
    enum class Driver { Sqlite, Postgres };

    Driver driver = Driver::Sqlite;
    QString path;              // SQLite: the database file (trfp.db)
    QString host;              // PostgreSQL
    int port = 5432;
    QString databaseName;
    QString user;
    bool createIfMissing = true; // SQLite: create and seed a missing file

    // "sqlite:/path/trfp.db" or "postgres://user@host:port/db" (also libpq
    // "host=... port=... dbname=... user=..." key-value text). Throws DbError on a malformed text.
    static DbSettings fromConnectionString(const QString &text);
};

} // namespace velmora::data
