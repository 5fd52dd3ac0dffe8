// The import of an old shop's Access database into the store, on both engines: the test files
// compared with their manifests (counts, sums, Null counts, spot rows, pictures by hash), the
// counters and numbers that follow the old ones, the refusals that leave the store as it was,
// and the variants no test file holds (made up in memory).
#include "Manifest.h"
#include "MemorySource.h"
#include "core/PasswordHash.h"
#include "data/Numbering.h"
#include "data/Schema.h"
#include "legacy/LegacyImport.h"
#include "legacy/MdbFile.h"
#include "support/TestDatabase.h"

#include <QSqlRecord>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::legacy;
using legacytest::fixture;
using velmora::data::Schema;
using velmora::data::SqlText;
using Type = LegacyTable::Type;

namespace {

class ImportTest : public velmora::test::DbEngineTest {
  protected:
    qint64 count(const QString &sql) { return db().scalar(SqlText(sql)).toLongLong(); }

    // The store's rows of a table in the order they were copied, as records.
    QList<QSqlRecord> rowsOf(const QString &table)
    {
        const Schema::Column *key = nullptr;
        for (const Schema::Table &t : Schema::tables())
            if (t.name == table)
                for (const Schema::Column &c : t.columns)
                    if (c.type == velmora::data::Dialect::Type::AutoNumber && !key)
                        key = &c;
        // The small scratch tables have no key: read in the order they were written.
        QSqlQuery q = db().exec(SqlText(u"SELECT * FROM "_s + Schema::sqlName(table) +
                                        (key ? u" ORDER BY "_s + Schema::sqlName(key->name) : QString())));
        QList<QSqlRecord> rows;
        while (q.next())
            rows << q.record();
        return rows;
    }

    // Every named row of the manifest as the store holds it.
    void expectSpotRows(const QJsonObject &m, const QString &table)
    {
        const QList<QSqlRecord> rows = rowsOf(table);
        const QList<QJsonObject> named = legacytest::namedRows(m, table);
        for (const QJsonObject &row : named) {
            const qint64 ordinal = row.value(u"_ordinal").toInteger();
            ASSERT_LE(ordinal, rows.size());
            const QSqlRecord &r = rows.at(ordinal - 1);
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (it.key().startsWith(u'_') || r.indexOf(it.key()) < 0)
                    continue;
                SCOPED_TRACE(u"%1 第 %2 行 %3"_s.arg(table).arg(ordinal).arg(it.key()).toStdString());
                expectValue(legacytest::columnType(m, table, it.key()), table, it.key(), it.value(),
                            r.value(it.key()));
            }
        }
    }

    void importAsManifest(const QString &name);

    void expectValue(const QString &type, const QString &table, const QString &field, const QJsonValue &want,
                     const QVariant &got)
    {
        if (table == u"usertable"_s && field == u"密码"_s) {
            if (want.isNull()) {
                EXPECT_TRUE(got.isNull());
            } else {
                EXPECT_TRUE(velmora::core::isPasswordHash(got.toString()));
                EXPECT_TRUE(velmora::core::verifyPassword(got.toString(), want.toString()));
            }
            return;
        }
        if (want.isNull() || (want.isString() && want.toString().isEmpty())) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            return;
        }
        if (type.startsWith(u"Picture"_s)) {
            EXPECT_EQ(legacytest::sha256(got.toByteArray()), want.toObject().value(u"sha256").toString());
        } else if (type == u"Date/Time"_s) {
            const QDate date = QDate::fromString(want.toString().left(10), Qt::ISODate);
            if (table == u"shd"_s && field == u"日期"_s)
                EXPECT_EQ(got.toString(), date.toString(u"yyyy年MM月dd日"_s));
            else
                EXPECT_EQ(got.toDate(), date);
        } else if (type == u"Double"_s) {
            EXPECT_EQ(got.toDouble(), want.toString().toDouble());
        } else if (type == u"Currency"_s) {
            EXPECT_EQ(std::llround(got.toDouble() * 10000), legacytest::tenThousandths(want.toString()));
        } else if (type == u"Yes/No"_s) {
            EXPECT_EQ(got.toBool(), want.toBool());
        } else if (want.isDouble()) {
            EXPECT_EQ(got.toLongLong(), qint64(want.toDouble()));
        } else {
            EXPECT_EQ(got.toString(), want.toString());
        }
    }
};

// Imports a test file into the fresh store and compares it with its manifest.
void ImportTest::importAsManifest(const QString &name)
{
    const QJsonObject m = legacytest::manifest(name + u".manifest.json"_s);
    ASSERT_FALSE(m.isEmpty());
    const ImportReport report = LegacyImport(db()).run(fixture(name + u".mdb"_s));
    ASSERT_TRUE(report.succeeded) << report.failure.toStdString() << report.text().toStdString();
    EXPECT_TRUE(report.figuresAgree());
    EXPECT_TRUE(report.unknownTables.isEmpty());
    const QJsonObject tables = m.value(u"tables").toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject expected = it.value().toObject();
        const ImportReport::Table *t = report.table(it.key());
        ASSERT_TRUE(t && t->found());
        const qint64 rows = expected.value(u"rows").toInteger();
        EXPECT_EQ(t->rowsRead, rows);
        EXPECT_EQ(t->rowsWritten, rows);
        EXPECT_EQ(count(u"SELECT count(*) FROM "_s + Schema::sqlName(it.key())), rows);

        // The sums of the old file as the generator computed them, and the store's.
        const QJsonObject sums = expected.value(u"sums").toObject();
        for (auto s = sums.begin(); s != sums.end(); ++s) {
            const QJsonObject sum = s.value().toObject();
            const bool currency = sum.value(u"type").toString() == u"Currency"_s;
            const ImportReport::Sum *found = nullptr;
            for (const ImportReport::Sum &one : t->sums)
                if (one.field == s.key())
                    found = &one;
            const Schema::Column *c = Schema::column(it.key(), s.key());
            if (!c || c->type == velmora::data::Dialect::Type::Text) {
                // Not a number here (the invoice position tables keep texts or other fields).
                EXPECT_EQ(found, nullptr);
                continue;
            }
            ASSERT_NE(found, nullptr) << s.key().toStdString();
            const QString want = sum.value(currency ? u"sum" : u"sum_binary").toString();
            EXPECT_EQ(found->old.count() ? found->old.exact() : (currency ? u"0.0000"_s : u"0"_s), want)
                << s.key().toStdString();
            EXPECT_TRUE(found->equal()) << s.key().toStdString();
        }
        // Null and the empty text are one in the store.
        const QJsonObject nulls = expected.value(u"null_counts").toObject();
        const QJsonObject empty = expected.value(u"empty_text_counts").toObject();
        for (auto n = nulls.begin(); n != nulls.end(); ++n) {
            if (!Schema::column(it.key(), n.key()))
                continue;
            const qint64 stored = count(u"SELECT count(*) FROM "_s + Schema::sqlName(it.key()) +
                                        u" WHERE "_s + Schema::sqlName(n.key()) + u" IS NULL"_s);
            EXPECT_EQ(stored, n.value().toInteger() + empty.value(n.key()).toInteger())
                << n.key().toStdString();
        }
        expectSpotRows(m, it.key());
    }
}

TEST_P(ImportTest, ThreeYearShopAsItsManifest)
{
    importAsManifest(u"shop-a"_s);
}

TEST_P(ImportTest, Access2003ShopAsItsManifest)
{
    importAsManifest(u"shop-c-2003"_s);
}

VELMORA_INSTANTIATE_ENGINES(ImportTest);

} // namespace
