#pragma once

#include "data/Dialect.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace velmora::data {

class Database;

// The stored tables and fields, their indexes, the schema version and the seed of a
// new database. ASCII table and column names are created unquoted (so purM and purm
// name the same table on both engines); Chinese names are always double-quoted.
class Schema {
  public:
    // The version this program writes into velmora_schema. A database with a higher
    // version is refused; a lower one is migrated step by step.
    static constexpr int currentVersion = 4;

    struct Column {
        QString name;
        Dialect::Type type;
        int width = 50; // Text only
    };
    struct Table {
        QString name;
        QList<Column> columns;
    };
    struct Index {
        QString table;
        QStringList columns;
        // Every column DESC NULLS LAST, the order the lists read newest first. Only PostgreSQL
        // needs it (its backward scan gives the nulls first); SQLite reads its ascending index
        // backward in that order and makes none.
        bool descending = false;
        // No two rows hold the same value (nulls aside). A store whose rows repeat a value
        // keeps a plain index of the same columns instead, and its opening says which
        // values repeat (Database::addNotice), until they are mended.
        bool unique = false;
    };

    static const QList<Table> &tables();
    static const QList<Index> &indexes();
    // The contains-search indexes (Dialect::SearchIndex): the record query's smart search over
    // the notes and the catalogue's find.
    static const QList<Dialect::SearchIndex> &searchIndexes();
    static const Dialect::SearchIndex &searchIndex(const QString &table);
    // Whether a table of the store belongs to a search index (SQLite's FTS5 table and its
    // shadow tables): copies of the data pass it, the triggers rebuild it.
    static bool isSearchTable(const QString &name);
    // A stored table by its name (matched without case), or nullptr.
    static const Table *table(const QString &name);
    // The width in characters of a Text field; 0 for any other field or an unknown one.
    static int textWidth(const QString &table, const QString &field);
    // A stored field, or nullptr when the table (matched without case) has no such field.
    static const Column *column(const QString &table, const QString &field);

    // The value a field is written with, by its stored type: whole-number fields as integers,
    // numbers as doubles, money rounded to four decimals (core::round4, so that REAL on SQLite
    // holds what NUMERIC(19,4) holds on PostgreSQL), empty texts and numbers as typed nulls;
    // pictures, truth values and dates unchanged.
    static QVariant storedValue(const Column &column, const QVariant &value);

    // A name as it is written in SQL: Chinese (non-ASCII) names double-quoted, ASCII names bare.
    static QString sqlName(const QString &name);

    // The version stored in the database, or -1 when it has no version table.
    static int storedVersion(Database &db);
    // Creates every table and index, writes the version and seeds the one-row tables.
    // Runs inside the caller's transaction.
    static void create(Database &db);
    // The indexes, search indexes and kept sums (NoteSums) alone: dropped before a bulk load
    // and built again after it (the sums then computed from the rows loaded).
    static void createIndexes(Database &db);
    static void dropIndexes(Database &db);
    // The search indexes that are missing, built from the rows stored.
    static void createSearch(Database &db);
    // A store at the current version made by an earlier build: drops the indexes that are
    // no longer used and creates the missing ones, so the queries find the indexes they were
    // planned for. Does nothing when they are in place; a unique index its rows do not allow
    // yet is looked for again (one grouping query) at every opening. Runs inside the
    // caller's transaction.
    static void updateIndexes(Database &db);
    // The unique indexes alone, with the plain ones that stand in for them: dropped before
    // rows that may repeat a value are copied in (a restored backup); updateIndexes builds
    // them again, or names the repeated values.
    static void dropUniqueIndexes(Database &db);
    // Brings an older schema up to currentVersion. Runs inside the caller's transaction.
    static void migrate(Database &db, int fromVersion);
    // The initial rows of a new database: users A and B, the djno, setlm and 销货单位 rows
    // and the shipped delivery layouts.
    static void seed(Database &db);
};

// A stored name as the statements write it (Schema::sqlName), short for the services' SQL:
// u"SELECT "_s + q(u"客户名称"_s) + u" FROM cust"_s.
inline QString q(const QString &name)
{
    return Schema::sqlName(name);
}

} // namespace velmora::data
