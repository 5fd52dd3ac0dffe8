/*
 * Gives the SQL wording and value forms that SQLite needs, partly as fixed text inline and partly
 * through methods declared here and defined elsewhere. An empty result stands for a piece of SQL
 * that is left out, so a caller can join it to its statement without asking which engine is in
 * use. CustomerTree does this when it adds forUpdate() to the end of a SELECT.
 */
#pragma once

#include "data/Dialect.h"

namespace velmora::data {

// SQLite: dates as ISO text (yyyy-MM-dd), booleans as 0/1, money as REAL.
class SqliteDialect final : public Dialect {
  public:
    DbSettings::Driver driver() const override { return DbSettings::Driver::Sqlite; }
    QString qtDriverName() const override { return QStringLiteral("QSQLITE"); }
    QString columnType(Type type, int width = 50) const override;
    QString likeOperator() const override { return QStringLiteral("LIKE"); }
    QString monthOf(const QString &dateExpr) const override;
    QString yearOf(const QString &dateExpr) const override;
    QString yearMonthOf(const QString &dateExpr) const override;
    QString isPlainDate(const QString &dateExpr) const override;
    QStringList createRowTriggerSql(const RowTrigger &trigger) const override;
    QStringList dropRowTriggerSql(const RowTrigger &trigger) const override;
    QString triggerExistsSql() const override;
    // SQLite accepts this clause after the closing bracket of CREATE TABLE, and only for a table
    // that declares a PRIMARY KEY, whose order the rows are then stored in.
    QString keyOrderedTable() const override { return QStringLiteral(" WITHOUT ROWID"); }
    QVariant dateValue(const QDate &date) const override;
    // IMMEDIATE takes SQLite's write lock at once, not at the first write. A transaction that
    // checks and then writes, such as CustomerTree::move, therefore keeps other writers out from
    // its first check on.
    QString beginTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // SQLite has no FOR UPDATE clause; the write lock covers the whole database.
    QString forUpdate() const override { return {}; }
    QString tableExistsSql() const override;
    QString columnNamesSql() const override;
    QString indexNamesSql() const override;
    QStringList sessionSetup(const DbSettings &settings) const override;
    QString tableCountSql() const override;
    QString schemaLockSql() const override { return {}; }
    QString schemaTryLockSql() const override { return {}; }
    QString returningKey(const QString &) const override { return {}; }
    QString syncAutoNumberSql(const QString &, const QString &) const override { return {}; }
    QStringList autoNumberFloorSql(const QString &table, const QString &column) const override;
    QString searchPrerequisiteSql() const override;
    QString searchExistsSql() const override;
    QString searchSupportSql() const override;
    QStringList createSearchSql(const SearchIndex &index, const QString &support) const override;
    QStringList dropSearchSql(const SearchIndex &index) const override;
    QString searchFilter(const SearchIndex &index, const QString &param) const override;
    QString searchValue(const QString &text) const override;
    bool searchPlannedByEngine() const override { return false; }
    QString searchKeysSql(const SearchIndex &index, const QString &param) const override;
};

} // namespace velmora::data
