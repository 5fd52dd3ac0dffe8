/*
 * Supplies the PostgreSQL wording for the SQL that the database layer builds, such as column
 * types, date parts, triggers, locks, catalogue queries and the text search. The class keeps no
 * state: its methods are const and hand back text, a value or a flag. Schema uses it when creating
 * tables and indexes, and asks the search methods in a fixed order: existence, prerequisite,
 * support, then the create statements.
 */
#pragma once

#include "data/Dialect.h"

namespace velmora::data {

// PostgreSQL: DATE, BOOLEAN, NUMERIC(19,4) for money, VARCHAR(n) for Text(n), ILIKE.
class PostgresDialect final : public Dialect {
  public:
    DbSettings::Driver driver() const override { return DbSettings::Driver::Postgres; }
    QString qtDriverName() const override { return QStringLiteral("QPSQL"); }
    QString columnType(Type type, int width = 50) const override;
    // PostgreSQL's LIKE tells upper from lower case, so a filter for "abc" would miss "ABC"; ILIKE
    // finds both.
    QString likeOperator() const override { return QStringLiteral("ILIKE"); }
    QString monthOf(const QString &dateExpr) const override;
    QString yearOf(const QString &dateExpr) const override;
    QString yearMonthOf(const QString &dateExpr) const override;
    QString isPlainDate(const QString &dateExpr) const override;
    QStringList createRowTriggerSql(const RowTrigger &trigger) const override;
    QStringList dropRowTriggerSql(const RowTrigger &trigger) const override;
    QString triggerExistsSql() const override;
    QString keyOrderedTable() const override { return {}; }
    QVariant dateValue(const QDate &date) const override;
    QString beginTransaction() const override { return QStringLiteral("BEGIN"); }
    // The leading space lets this be appended directly to a SELECT. The rows read stay locked
    // until the transaction ends.
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    QString tableExistsSql() const override;
    QString columnNamesSql() const override;
    QString indexNamesSql() const override;
    QStringList sessionSetup(const DbSettings &settings) const override;
    QString tableCountSql() const override;
    QString schemaLockSql() const override;
    QString schemaTryLockSql() const override;
    QString returningKey(const QString &sqlKeyColumn) const override;
    QString syncAutoNumberSql(const QString &table, const QString &column) const override;
    QStringList autoNumberFloorSql(const QString &table, const QString &column) const override;
    QString searchPrerequisiteSql() const override;
    QString searchExistsSql() const override;
    // Schema::createSearch hands the text this query yields to createSearchSql as `support`; an
    // empty result makes it leave the search indexes uncreated.
    QString searchSupportSql() const override;
    QStringList createSearchSql(const SearchIndex &index, const QString &support) const override;
    QStringList dropSearchSql(const SearchIndex &index) const override;
    QString searchFilter(const SearchIndex &index, const QString &param) const override;
    QString searchValue(const QString &text) const override;
    bool searchPlannedByEngine() const override { return true; }
    QString searchKeysSql(const SearchIndex &index, const QString &param) const override;
};

} // namespace velmora::data
