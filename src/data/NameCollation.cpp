/*
 * Finds or registers a collation that sorts Chinese names by pinyin and returns its name. On
 * SQLite the compare function belongs to one connection, so a newly opened connection needs
 * install again; on PostgreSQL the server is only asked what it has. A failed step ends in an
 * empty string, not an exception.
 */
#include "data/NameCollation.h"

#include "core/NameOrder.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

namespace {

int sqliteCompare(void *, int lenA, const void *a, int lenB, const void *b)
{
    // SQLITE_UTF16 hands over native-order UTF-16, lengths in bytes.
    return core::compareNames(QStringView(static_cast<const QChar *>(a), lenA / 2),
                              QStringView(static_cast<const QChar *>(b), lenB / 2));
}

QString installSqlite(QSqlDatabase &db)
{
    // The type name is checked first, since the variant's bytes are reinterpreted as a sqlite3
    // pointer below.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return {};
    if (sqlite3_create_collation_v2(connection, NameCollation::SqliteName, SQLITE_UTF16, nullptr,
                                    sqliteCompare, nullptr) != SQLITE_OK)
        return {};
    return QString::fromLatin1(NameCollation::SqliteName);
}

QString installPostgres(QSqlDatabase &db)
{
    // ICU's collation for Chinese sorts by pinyin; a server built without ICU has none.
    QSqlQuery q(db);
    // In descending order x comes before H, so zh-x-icu is taken when both exist.
    if (!q.exec(u"SELECT collname FROM pg_collation WHERE collname IN ('zh-Hans-CN-x-icu', 'zh-x-icu') "
                u"AND collprovider = 'i' ORDER BY collname DESC"_s))
        return {};
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

QString NameCollation::install(QSqlDatabase &db, DbSettings::Driver driver)
{
    return driver == DbSettings::Driver::Sqlite ? installSqlite(db) : installPostgres(db);
}

} // namespace velmora::data
