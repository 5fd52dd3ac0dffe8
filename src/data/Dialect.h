#pragma once

#include "data/DbSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace velmora::data {

// Everything that differs between the database engines. Services write their SQL once
// and ask the dialect for the few pieces that are not the same on both engines.
class Dialect {
  public:
    // The column types of the schema's type words.
    enum class Type { AutoNumber, Long, Double, Currency, Text, Memo, Picture, YesNo, DateTime };

    virtual ~Dialect() = default;

    virtual DbSettings::Driver driver() const = 0;
    virtual QString qtDriverName() const = 0;

    // The column type for CREATE TABLE; `width` only for Text (characters).
    // AutoNumber includes the primary-key clause.
    virtual QString columnType(Type type, int width = 50) const = 0;

    // The case-insensitive LIKE operator ("LIKE" on SQLite, "ILIKE" on PostgreSQL).
    virtual QString likeOperator() const = 0;
    // "expr LIKE :param" for a column of any type: non-text columns (dates, numbers) are
    // compared through their text on PostgreSQL, as the search boxes expect.
    QString like(const QString &expr, const QString &param) const;
    // The pattern of a search box: the text anywhere ("%text%"), with "%", "_" and the
    // escape character "\" typed by the user matching themselves.
    static QString containsPattern(const QString &text);
    // like() for a containsPattern parameter, with its ESCAPE clause.
    QString likeContains(const QString &expr, const QString &param) const;
    // "expr LIKE :param" for a text column and a pattern the user typed: "%" and "_" are
    // wildcards and nothing else is special, on both engines (PostgreSQL's default escape
    // character "\" is switched off).
    QString likePattern(const QString &expr, const QString &param) const;
    // The values a likePattern() pattern can match when they are few and the engine compares
    // them exactly, so that an index finds them (SQLite: a pattern without wildcards whose
    // characters have no case, which then matches itself alone); empty otherwise.
    QStringList likeValues(const QString &pattern) const;
    // The text of an expression of any type ("CAST(expr AS TEXT)").
    QString textOf(const QString &expr) const;
    // The month (1..12) and year of a Date/Time expression, as integers.
    virtual QString monthOf(const QString &dateExpr) const = 0;
    virtual QString yearOf(const QString &dateExpr) const = 0;
    // The year and month of a date as the text "yyyy-MM", for dates that isPlainDate keeps.
    virtual QString yearMonthOf(const QString &dateExpr) const = 0;
    // True for a stored date that is a plain calendar day, so that comparing it with the bound
    // dates of a filter compares days (SQLite: an ISO text of a real day; PostgreSQL: any
    // DATE that is not null).
    virtual QString isPlainDate(const QString &dateExpr) const = 0;

    // "expr ASC NULLS FIRST" / "expr DESC NULLS LAST": empty values sort as on the
    // original engine (before everything else ascending), the same on both engines.
    static QString orderBy(const QString &expr, Qt::SortOrder order = Qt::AscendingOrder);

    // Values to bind. Booleans and dates always travel as bound values, never as literals.
    QVariant boolValue(bool value) const { return QVariant(value); }
    virtual QVariant dateValue(const QDate &date) const = 0;

    // Takes the write lock for a transaction at once.
    virtual QString beginTransaction() const = 0;
    // Appended to a SELECT inside a transaction to lock the rows read until the commit
    // (PostgreSQL " FOR UPDATE"; SQLite's BEGIN IMMEDIATE already holds the write lock).
    virtual QString forUpdate() const = 0;

    // A statement with the parameter :t that returns a row when the table exists
    // (table names compared case-insensitively, as unquoted ASCII names fold).
    virtual QString tableExistsSql() const = 0;
    // The column names of a table, one per row, with the parameter :t.
    virtual QString columnNamesSql() const = 0;
    // The names of the store's indexes, one per row, as they were created.
    virtual QString indexNamesSql() const = 0;

    // Statements run once on every new connection (pragmas, search path).
    virtual QStringList sessionSetup(const DbSettings &settings) const = 0;
    // A statement counting the tables of the store (all of them, ours or not).
    virtual QString tableCountSql() const = 0;
    // A statement, run first in the transaction that checks and creates the schema, that
    // keeps two first starts from creating it twice (empty when the write lock does that).
    virtual QString schemaLockSql() const = 0;
    // The same lock tried without waiting: one row, true when taken (empty where the
    // transaction's own write lock serves).
    virtual QString schemaTryLockSql() const = 0;
    // Appended to an INSERT to return the new AutoNumber key as a row; empty when the
    // driver reports it as the last insert id instead.
    virtual QString returningKey(const QString &sqlKeyColumn) const = 0;

    // After rows were inserted with explicit AutoNumber values: a statement that moves the
    // column's counter past them (empty when the engine does that by itself).
    virtual QString syncAutoNumberSql(const QString &table, const QString &column) const = 0;
    // The same with a floor: statements, with the parameters :t (the table as the schema names
    // it) and :n, that move the counter so that the next key is above both the highest stored
    // value and :n (the counter of a copied database, which stands past its deleted rows).
    virtual QStringList autoNumberFloorSql(const QString &table, const QString &column) const = 0;

    // Contains-search at index speed over some text columns of a table: an FTS5 trigram
    // table kept current by triggers on SQLite, a pg_trgm GIN index on PostgreSQL. It only
    // narrows: a search ANDs searchFilter() with its exact likeContains() conditions, so the
    // rows found are the same with or without it.
    struct SearchIndex {
        QString table;       // as the schema names it
        QString key;         // its integer key column
        QStringList columns; // text columns, searched together
    };
    // The structure's name ("shd_fts"); SQLite's shadow tables start with it.
    static QString searchName(const SearchIndex &index);
    // A statement run first, on its own savepoint, whose failure leaves the search without its
    // index (PostgreSQL's CREATE EXTENSION); empty when there is none.
    virtual QString searchPrerequisiteSql() const = 0;
    // Whether the structure of searchName() exists: a statement with the parameter :n.
    virtual QString searchExistsSql() const = 0;
    // A statement naming what createSearchSql() needs (PostgreSQL: the schema pg_trgm lives
    // in); no row when the search runs without an index. Empty when nothing is needed.
    virtual QString searchSupportSql() const = 0;
    // Creates the structure and fills it from the rows already stored; `support` is what
    // searchSupportSql() named.
    virtual QStringList createSearchSql(const SearchIndex &index, const QString &support) const = 0;
    virtual QStringList dropSearchSql(const SearchIndex &index) const = 0;
    // A condition that keeps every row one of whose columns contains the text bound to
    // `param` as searchValue(text), and few others.
    virtual QString searchFilter(const SearchIndex &index, const QString &param) const = 0;
    virtual QString searchValue(const QString &text) const = 0;
    // A SELECT of the keys of the rows searchFilter() keeps, read lazily: with a LIMIT it stops
    // early, so it tells cheaply whether few rows or many hold a text.
    virtual QString searchKeysSql(const SearchIndex &index, const QString &param) const = 0;
    // Sums kept by the database whatever writes a table: `statements` run in the same
    // transaction as every change of `table`, given the changed rows as the relation
    // `changed` (each of `columns` under its own name, and sg: 1 for a row as it is now, -1 for
    // a row as it was). An update that changes none of the columns hands over nothing (or
    // the same row with both signs).
    struct RowTrigger {
        QString name;        // ASCII; the triggers and functions are named after it
        QString table;       // as the schema names it
        QStringList columns; // stored names
        std::function<QStringList(const QString &changed)> statements;
    };
    virtual QStringList createRowTriggerSql(const RowTrigger &trigger) const = 0;
    virtual QStringList dropRowTriggerSql(const RowTrigger &trigger) const = 0;
    // A statement with the parameter :n that returns a row when the trigger named so exists
    // (one of the names createRowTriggerSql gives: name + "_ai").
    virtual QString triggerExistsSql() const = 0;
    // Appended to CREATE TABLE (...) of a table read only through its primary key, which
    // then holds the rows in key order (SQLite's WITHOUT ROWID).
    virtual QString keyOrderedTable() const = 0;

    // Whether the engine weighs the index against the other ways to a search's first rows by
    // itself (PostgreSQL's planner keeps statistics of the trigrams); SQLite takes the index
    // whenever it is named, so its callers name it only for texts few rows hold.
    virtual bool searchPlannedByEngine() const = 0;
    // Trigrams narrow a search only for texts of three characters or more.
    static bool searchable(const QString &text);

    // A parameter as the statement writes it: ":name" for "name" or ":name".
    static QString placeholder(const QString &param);

    // A double-quoted identifier (Chinese names are always quoted).
    static QString quote(const QString &identifier);

    // A text expression to ORDER BY in pinyin order, as Chinese names sort for the shop:
    // "expr COLLATE <collation>" when the connection has one (NameCollation), else expr.
    QString byName(const QString &expr) const;
    // The collation byName uses; empty for the engine's own order. Set once when the
    // connection is opened.
    void setNameCollation(const QString &collation) { m_nameCollation = collation; }
    const QString &nameCollation() const { return m_nameCollation; }

  private:
    QString m_nameCollation;
};

} // namespace velmora::data
