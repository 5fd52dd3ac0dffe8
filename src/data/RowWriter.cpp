/*
 * Turns a list of fields into a bound INSERT or UPDATE for one row, and loads many rows through
 * multi-row INSERTs. The setters convert values by the column's stored type and collect them in
 * m_fields; a field's position there gives its mark, so the statement text and the bindings must
 * come from the same unchanged list. Single rows run through Database, while Batch executes its
 * own queries on the connection. Batch gathers values in m_pending until a statement is full, and
 * its caller ends with flush().
 */
#include "data/RowWriter.h"

#include "data/Database.h"
#include "data/DbError.h"

#include <QSqlError>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

// Marks are numbered by position, so column names, many of them Chinese, never serve as
// placeholders: the first field gets ":v0".
QString markOf(qsizetype i)
{
    return u":v"_s + QString::number(i);
}

} // namespace

RowWriter::RowWriter(Database &db, const QString &table) : m_db(db), m_table(Schema::table(table))
{
    Q_ASSERT_X(m_table, "RowWriter", "not a stored table");
    // m_key stays empty for a table without an AutoNumber column, such as qry1, and insert() then
    // asks for no key.
    for (const Schema::Column &c : m_table->columns)
        if (c.type == Dialect::Type::AutoNumber)
            m_key = c.name;
}

RowWriter &RowWriter::setAsIs(const QString &field, const QVariant &value)
{
    // Replacing in place keeps one entry per name; a second entry would put the same column into
    // the statement twice.
    for (Field &f : m_fields) {
        if (f.name == field) {
            f.value = value;
            return *this;
        }
    }
    m_fields.append({field, value});
    return *this;
}

RowWriter &RowWriter::set(const QString &field, const QVariant &value)
{
    // Field names must match the schema exactly, case included, unlike the table's name.
    for (const Schema::Column &c : m_table->columns)
        if (c.name == field)
            return setAsIs(field, Schema::storedValue(c, value));
    Q_ASSERT_X(false, "RowWriter::set", "not a stored field");
    // An unknown field fails in the statement; until then it is written as a text.
    return setAsIs(field, Schema::storedValue({field, Dialect::Type::Text}, value));
}

RowWriter &RowWriter::set(const QStringList &fields, const QVariantMap &row)
{
    for (const QString &f : fields)
        set(f, row.value(f));
    return *this;
}

void RowWriter::bindValues(SqlText &sql) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        sql.bind(markOf(i), m_fields.at(i).value);
}

SqlText RowWriter::insertStatement() const
{
    const QString table = Schema::sqlName(m_table->name);
    if (m_fields.isEmpty())
        return SqlText(u"INSERT INTO "_s + table + u" DEFAULT VALUES"_s);
    QStringList names;
    QStringList marks;
    // Names and marks grow together, so the third field pairs with ":v2" in both lists.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        names << Schema::sqlName(m_fields.at(i).name);
        marks << markOf(i);
    }
    SqlText sql(u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s +
                marks.join(u", "_s) + u')');
    bindValues(sql);
    return sql;
}

SqlText RowWriter::updateStatement(const QString &condition, const QVariantMap &params) const
{
    QStringList sets;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        sets << Schema::sqlName(m_fields.at(i).name) + u" = "_s + markOf(i);
    SqlText sql(u"UPDATE "_s + Schema::sqlName(m_table->name) + u" SET "_s + sets.join(u", "_s));
    if (!condition.isEmpty())
        sql.add(u"WHERE "_s + condition);
    bindValues(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // A parameter may be keyed "id" or ":id"; both are compared in the colon form, so "v0" is
        // caught as well as ":v0".
        Q_ASSERT_X(!sql.params().contains(it.key().startsWith(u':') ? it.key() : u':' + it.key()),
                   "RowWriter::updateStatement", "a condition's value named like a field's mark");
        sql.bind(it.key(), it.value());
    }
    return sql;
}

QVariant RowWriter::insert()
{
    const SqlText sql = insertStatement();
    if (m_key.isEmpty()) {
        m_db.exec(sql).finish();
        return {};
    }
    return m_db.insert(sql, m_key);
}

int RowWriter::update(const QString &condition, const QVariantMap &params)
{
    // Without fields the statement would have an empty SET list, which is not valid SQL.
    if (m_fields.isEmpty())
        return 0;
    QSqlQuery query = m_db.exec(updateStatement(condition, params));
    // The count is read before finish(), which makes the query inactive and the count unavailable.
    const int rows = query.numRowsAffected();
    query.finish();
    return rows;
}

// ---- many rows -----------------------------------------------------------------------------------

RowWriter::Batch::Batch(Database &db, const QString &table, const QStringList &columns, Options options)
    : m_db(db), m_table(Schema::sqlName(table)), m_columns(int(columns.size())),
      m_options(std::move(options)), m_full(db.connection())
{
    QStringList names;
    for (const QString &c : columns)
        names << Schema::sqlName(c);
    m_head = u"INSERT INTO "_s + m_table + u" ("_s + names.join(u", "_s) + u") VALUES "_s;
    // At least one row, since zero would prepare an INSERT with nothing after VALUES.
    m_options.rowsPerStatement = std::max(1, m_options.rowsPerStatement);
    if (m_columns > 0)
        prepare(m_full, m_options.rowsPerStatement);
}

void RowWriter::Batch::add(const QVariantList &row)
{
    if (m_columns == 0) {
        if (!m_full.exec(u"INSERT INTO "_s + m_table + u" DEFAULT VALUES"_s))
            fail(m_full);
        return;
    }
    Q_ASSERT(row.size() == m_columns);
    // Values are stored flat, row after row, matching the order of the question marks. Bytes are
    // counted only when a limit is set: a text of 10 characters adds 20, and numbers and dates add
    // nothing.
    for (const QVariant &v : row) {
        m_pending.append(v);
        if (m_options.maxBytes <= 0)
            continue;
        if (v.typeId() == QMetaType::QByteArray)
            m_bytes += v.toByteArray().size();
        else if (v.typeId() == QMetaType::QString)
            m_bytes += 2 * v.toString().size();
    }
    // The count is in values, not rows: 100 rows of 3 columns run at 300. Both checks come after
    // the whole row is in, so a row is never split between statements.
    if (m_pending.size() == qsizetype(m_options.rowsPerStatement) * m_columns)
        run(m_full);
    else if (m_options.maxBytes > 0 && m_bytes > m_options.maxBytes)
        flush();
}

// Needed after the last add(), as destroying the batch writes nothing. With 250 rows at 100 a
// statement and no byte limit, two full statements have run and 50 rows are left for this one.
void RowWriter::Batch::flush()
{
    if (m_pending.isEmpty())
        return;
    QSqlQuery rest(m_db.connection());
    prepare(rest, int(m_pending.size() / m_columns));
    run(rest);
}

void RowWriter::Batch::prepare(QSqlQuery &query, int rows)
{
    // Two columns and three rows give (?,?),(?,?),(?,?).
    const QString one = u'(' + QStringList(m_columns, u"?"_s).join(u',') + u')';
    query.setForwardOnly(true);
    if (!query.prepare(m_head + QStringList(rows, one).join(u',')))
        fail(query);
}

void RowWriter::Batch::run(QSqlQuery &query)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i)
        query.bindValue(int(i), m_pending.at(i));
    if (!query.exec())
        fail(query);
    // Reached only after success, because fail() throws; m_full can then be bound again for the
    // next batch.
    m_pending.clear();
    m_bytes = 0;
}

void RowWriter::Batch::fail(const QSqlQuery &query) const
{
    const QString engine = query.lastError().text();
    // Without a failure callback the engine's text becomes the message unchanged.
    throw DbError(m_options.failure ? m_options.failure(engine) : engine);
}

} // namespace velmora::data
