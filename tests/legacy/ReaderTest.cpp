// The reader of the old Access files: every table of the test files read back as the
// generator wrote it (counts, exact sums, Null counts, spot rows, pictures by hash), and the
// files it must refuse.
#include "Manifest.h"
#include "core/UserError.h"
#include "legacy/ExactSum.h"
#include "legacy/JetDate.h"
#include "legacy/MdbFile.h"
#include "legacy/MdbTable.h"
#include "legacy/OlePicture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::legacy;
using legacytest::fixture;

namespace {

// A value as the manifest writes it, for one field of the given manifest type.
QString asManifest(const QString &type, const QVariant &v)
{
    if (v.isNull())
        return u"null"_s;
    if (type == u"Double"_s)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (type == u"Currency"_s) {
        ExactSum s(ExactSum::Kind::Currency);
        s.addTenThousandths(v.toLongLong());
        return s.exact();
    }
    if (type == u"Date/Time"_s) {
        const auto dt = jetDateTime(v.toDouble());
        return dt ? dt->date.toString(u"yyyy-MM-dd"_s) + u' ' + dt->time.toString(u"HH:mm:ss"_s) : u"?"_s;
    }
    if (type.startsWith(u"Picture"_s))
        return legacytest::sha256(unwrapOlePicture(v.toByteArray()).image);
    if (type == u"Yes/No"_s)
        return v.toBool() ? u"true"_s : u"false"_s;
    return v.toString();
}

QString expectedText(const QString &type, const QJsonValue &v)
{
    if (v.isNull() || (v.isString() && v.toString().isEmpty()))
        return u"null"_s; // the reader does not tell an empty text from Null
    if (type.startsWith(u"Picture"_s))
        return v.toObject().value(u"sha256").toString();
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    if (type == u"Double"_s)
        return QString::number(v.toString().toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

QSet<QString> noNames()
{
    return {};
}

class ReaderFixture : public ::testing::TestWithParam<const char *> {};

TEST_P(ReaderFixture, EveryTableAsWritten)
{
    const QString name = QString::fromLatin1(GetParam());
    const QJsonObject m = legacytest::manifest(name + u".manifest.json"_s);
    ASSERT_FALSE(m.isEmpty());
    MdbFile file(fixture(name + u".mdb"_s), u"auto"_s, noNames());
    EXPECT_EQ(file.format(), MdbFile::Format::Jet4);
    EXPECT_TRUE(file.codePage().isEmpty());

    const QJsonObject tables = m.value(u"tables").toObject();
    EXPECT_EQ(file.tableNames().size(), tables.size());
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject expected = it.value().toObject();
        std::unique_ptr<LegacyTable> table = file.table(it.key());
        ASSERT_TRUE(table);
        const QList<LegacyTable::Column> &cols = table->columns();
        ASSERT_EQ(cols.size(), expected.value(u"columns").toArray().size());

        std::map<QString, ExactSum> sums;
        QHash<QString, qint64> nulls;
        QHash<qint64, QVariantList> byOrdinal;
        QSet<qint64> wantedOrdinals;
        for (const QJsonObject &row : legacytest::namedRows(m, it.key()))
            wantedOrdinals.insert(row.value(u"_ordinal").toInteger());
        QVariantList values;
        qint64 ordinal = 0;
        while (table->next(values)) {
            ++ordinal;
            for (int c = 0; c < cols.size(); ++c) {
                const QVariant &v = values.at(c);
                if (v.isNull())
                    ++nulls[cols.at(c).name];
                else if (cols.at(c).type == LegacyTable::Type::Double)
                    sums.try_emplace(cols.at(c).name, ExactSum::Kind::Double).first->second.add(v.toDouble());
                else if (cols.at(c).type == LegacyTable::Type::Currency)
                    sums.try_emplace(cols.at(c).name, ExactSum::Kind::Currency)
                        .first->second.addTenThousandths(v.toLongLong());
            }
            if (wantedOrdinals.contains(ordinal))
                byOrdinal.insert(ordinal, values);
        }
        EXPECT_EQ(ordinal, expected.value(u"rows").toInteger());

        const QJsonObject expectedSums = expected.value(u"sums").toObject();
        for (auto s = expectedSums.begin(); s != expectedSums.end(); ++s) {
            const QJsonObject sum = s.value().toObject();
            const bool currency = sum.value(u"type").toString() == u"Currency"_s;
            const QString want = sum.value(currency ? u"sum" : u"sum_binary").toString();
            const auto found = sums.find(s.key());
            const ExactSum got = found != sums.end()
                                     ? found->second
                                     : ExactSum(currency ? ExactSum::Kind::Currency : ExactSum::Kind::Double);
            EXPECT_EQ(currency ? got.exact() : (got.count() ? got.exact() : u"0"_s), want)
                << s.key().toStdString();
        }
        const QJsonObject nullCounts = expected.value(u"null_counts").toObject();
        const QJsonObject emptyCounts = expected.value(u"empty_text_counts").toObject();
        for (const LegacyTable::Column &c : cols) {
            if (c.type == LegacyTable::Type::YesNo)
                continue;
            EXPECT_EQ(nulls.value(c.name),
                      nullCounts.value(c.name).toInteger() + emptyCounts.value(c.name).toInteger())
                << c.name.toStdString();
        }
        for (const QJsonObject &row : legacytest::namedRows(m, it.key())) {
            const qint64 at = row.value(u"_ordinal").toInteger();
            ASSERT_TRUE(byOrdinal.contains(at)) << at;
            for (int c = 0; c < cols.size(); ++c) {
                if (!row.contains(cols.at(c).name))
                    continue;
                const QString type = legacytest::columnType(m, it.key(), cols.at(c).name);
                EXPECT_EQ(asManifest(type, byOrdinal.value(at).at(c)),
                          expectedText(type, row.value(cols.at(c).name)))
                    << "row " << at << " " << cols.at(c).name.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderFixture, ::testing::Values("shop-a", "shop-c-2003"));

TEST(Reader, ColumnsAndCounters)
{
    MdbFile file(fixture(u"shop-a.mdb"_s), u"auto"_s, noNames());
    std::unique_ptr<LegacyTable> cust = file.table(u"cust"_s);
    ASSERT_TRUE(cust);
    EXPECT_EQ(cust->columns().at(0).name, u"psid"_s);
    EXPECT_TRUE(cust->columns().at(0).autoNumber);
    EXPECT_EQ(cust->columns().at(2).width, 250);
    // The counter stands past the deleted customers (psid 188 to 190), not at the last live one.
    EXPECT_EQ(cust->lastAutoNumber(), 190);
    EXPECT_EQ(file.table(u"no such table"_s), nullptr);
}

// A file the import must refuse is refused before anything is read, naming it.
TEST(Reader, Refusals)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QFile good(fixture(u"shop-c-2003.mdb"_s));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray damaged = good.readAll();
    // The catalogue's table definition page overwritten.
    damaged.replace(2 * 4096, 4096, QByteArray(4096, '\x5a'));
    QByteArray compound = QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(4088, '\0');

    struct Case {
        QString path;
        QString says;
    };
    const QList<Case> cases = {
        {fixture(u"shop-c-truncated.mdb"_s), u"不完整"_s},
        {fixture(u"shop-c-text.mdb"_s), u"不是 Access 数据库文件"_s},
        {dir.filePath(u"missing.mdb"_s), u"文件不存在"_s},
        {dir.path(), u"是文件夹，不是文件"_s},
        {write(u"encrypted.mdb"_s, compound), u"加密"_s},
        {write(u"damaged.mdb"_s, damaged), u"已损坏"_s},
        {write(u"empty.mdb"_s, QByteArray()), u"不是 Access 数据库文件"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            MdbFile file(c.path, u"auto"_s, noNames());
            // A damaged page shows when its table is read.
            for (const QString &t : file.tableNames()) {
                std::unique_ptr<LegacyTable> table = file.table(t);
                QVariantList row;
                while (table && table->next(row)) {
                }
            }
            ADD_FAILURE() << "not refused";
        } catch (const velmora::core::UserError &e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(QFileInfo(c.path).fileName())))
                << e.message().toStdString();
        }
    }
}

} // namespace
