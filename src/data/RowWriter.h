#pragma once

#include "data/Schema.h"
#include "data/SqlText.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace velmora::data {

class Database;

// One row of a stored table written by INSERT or UPDATE: the statement is built from the fields
// set, in the order they were set, each name as Schema spells it in SQL and each value bound.
// A field is written as its stored type wants it (set) or exactly as given (setAsIs).
//
//     data::RowWriter row(db, u"cust_sp"_s);
//     row.set(DeliveryList::rowFields(), listRow);
//     const qint64 id = row.insert().toLongLong();
class RowWriter {
  public:
    // `table` is a table of Schema::tables(), matched without case. The writer keeps a reference
    // to `db` and must not outlive it.
    RowWriter(Database &db, const QString &table);

    // A field with its value as the field is stored (Schema::storedValue): whole numbers as
    // integers, money rounded to four decimals, empty texts and numbers as nulls. Setting a
    // field again replaces its value and keeps its place.
    RowWriter &set(const QString &field, const QVariant &value);
    // Every one of `fields` with its value in `row`; a field the row lacks is written as null.
    RowWriter &set(const QStringList &fields, const QVariantMap &row);
    // A field bound exactly as given: a value the dialect has made already (a date, a truth
    // value) or one the caller stores as typed.
    RowWriter &setAsIs(const QString &field, const QVariant &value);

    bool isEmpty() const { return m_fields.isEmpty(); }

    // Runs the INSERT (DEFAULT VALUES when no field is set) and returns the key the database gave
    // the row: the value of the table's AutoNumber column, an invalid QVariant when it has none.
    // Throws DbError.
    QVariant insert();
    // Runs UPDATE ... SET the fields set, WHERE `condition` (every row when it is empty), with
    // the condition's own values bound by name (":id"; names of the form ":vN" are the writer's).
    // Returns the number of rows changed; runs nothing and returns 0 when no field is set.
    // Throws DbError.
    int update(const QString &condition = QString(), const QVariantMap &params = {});

    // The statements the two run, without the key's RETURNING clause.
    SqlText insertStatement() const;
    SqlText updateStatement(const QString &condition = QString(), const QVariantMap &params = {}) const;

    // Many rows of the same fields, written by multi-row INSERTs with values bound as given, in
    // the order of the columns: for bulk loads (the demo and synthetic shops, an imported old
    // database). The INSERT of a full batch is prepared once; the rest goes through one
    // prepared for its count at flush(). With no column, each row is written empty (DEFAULT
    // VALUES). Runs on the connection directly, so the statement observer does not see it.
    class Batch {
      public:
        struct Options {
            // Rows one INSERT holds.
            int rowsPerStatement = 100;
            // Pending rows holding more bytes than this (texts at two bytes a character) are
            // written at once, so large pictures keep few rows in memory; 0 for no limit.
            qint64 maxBytes = 0;
            // The message of the DbError thrown when the engine refuses a statement, from the
            // engine's own text.
            std::function<QString(const QString &engineError)> failure;
        };

        Batch(Database &db, const QString &table, const QStringList &columns, Options options);
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

        // One row, a value for each column. Throws DbError.
        void add(const QVariantList &row);
        // Writes the rows still pending. Throws DbError.
        void flush();

      private:
        void prepare(QSqlQuery &query, int rows);
        void run(QSqlQuery &query);
        [[noreturn]] void fail(const QSqlQuery &query) const;

        Database &m_db;
        QString m_table;
        QString m_head;
        int m_columns;
        Options m_options;
        QSqlQuery m_full;
        QVariantList m_pending;
        qint64 m_bytes = 0;
    };

  private:
    struct Field {
        QString name;
        QVariant value;
    };
    void bindValues(SqlText &sql) const;

    Database &m_db;
    const Schema::Table *m_table = nullptr;
    QString m_key;
    QList<Field> m_fields;
};

} // namespace velmora::data
