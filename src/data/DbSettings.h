#pragma once

#include <QString>

namespace velmora::data {

// Where the database lives. A PostgreSQL password is never kept here: libpq reads
// it from its own password or service file.
struct DbSettings {
    enum class Driver { Sqlite, Postgres };

    Driver driver = Driver::Sqlite;
    QString path; // SQLite: the database file (trfp.db)
    QString host; // PostgreSQL
    int port = 5432;
    QString databaseName;
    QString user;
    bool createIfMissing = true; // SQLite: create and seed a missing file

    // PostgreSQL: the schema our tables live in (search_path); empty = the server's default.
    QString schema;
    // PostgreSQL: further libpq options passed through unchanged ("sslmode=require;connect_timeout=5").
    QString options;
    // How long a statement waits for another program's lock before it fails (SQLite).
    int busyTimeoutMs = 5000;
    // SQLite: velmora.ini [database] single_workstation=true lets one workstation use a file in a
    // network folder, which is otherwise refused; the file then keeps a rollback journal.
    bool singleWorkstation = false;
    // SQLite: a rollback journal instead of the write-ahead log (set when the file is opened in
    // a network folder under that override).
    bool rollbackJournal = false;

    // "sqlite:/path/trfp.db" or "postgres://user@host:port/db" (also libpq
    // "host=... port=... dbname=... user=..." key-value text). Throws DbError on a malformed text
    // and on a text that carries a password.
    static DbSettings fromConnectionString(const QString &text);
};

// Reads `velmora.ini` in the application folder ([database] driver=sqlite|postgres, path, host,
// port, database, user, schema, options). Without the file, or without a path, the database is
// SQLite `homeDir/trfp.db`; a relative path is taken from homeDir. Throws DbError on an unknown
// driver, a bad port or a password key. [database] single_workstation=true|false (SQLite).
DbSettings loadDbSettings(const QString &homeDir);

} // namespace velmora::data
