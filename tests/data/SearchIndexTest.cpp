// The contains-search indexes only narrow: a search through them finds exactly the rows the
// plain LIKE conditions find, for any text, and they follow every insert, change and delete.
// A store of the previous version gets them (and the other new indexes) when it is opened.
#include "data/Dialect.h"
#include "data/Schema.h"
#include "data/UsedValues.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Database;
using velmora::data::Dialect;
using velmora::data::Schema;
using velmora::data::SqlText;

namespace {

class SearchIndexTest : public velmora::test::DbEngineTest {
  protected:
    const Dialect::SearchIndex &notes() { return Schema::searchIndex(u"shd"_s); }

    void addNote(const QString &number, const QString &customer, const QString &remark,
                 const QString &plate = {})
    {
        db().exec(
            SqlText(u"INSERT INTO shd (\"送货单号\", \"日期\", \"客户名称\", \"备注\", \"送货车牌\") "
                    u"VALUES (:n, '2026年12月15日', :c, :r, :p)"_s)
                .bind(u"n"_s, number)
                .bind(u"c"_s, customer)
                .bind(u"r"_s, remark.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(remark))
                .bind(u"p"_s, plate.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(plate)));
    }

    // The numbers of the notes one of whose searched fields holds the text, with or without
    // the index narrowing the search.
    QSet<QString> found(Database &d, const QString &text, bool narrowed)
    {
        const Dialect &dialect = d.dialect();
        QStringList any;
        for (const QString &c : notes().columns)
            any << dialect.likeContains(Schema::sqlName(c), u":p"_s);
        SqlText sql(u"SELECT \"送货单号\" FROM shd WHERE ("_s + any.join(u" OR "_s) + u')');
        sql.bind(u"p"_s, Dialect::containsPattern(text));
        if (narrowed && Dialect::searchable(text))
            sql.add(u" AND "_s + dialect.searchFilter(notes(), u":s"_s))
                .bind(u"s"_s, dialect.searchValue(text));
        QSet<QString> numbers;
        QSqlQuery q = d.exec(sql);
        while (q.next())
            numbers.insert(q.value(0).toString());
        return numbers;
    }
    QSet<QString> found(const QString &text, bool narrowed) { return found(db(), text, narrowed); }

    QStringList indexNames(Database &d)
    {
        QStringList names;
        QSqlQuery q = d.exec(SqlText(d.dialect().indexNamesSql()));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
};

TEST_P(SearchIndexTest, NarrowedSearchFindsWhatLikeFinds)
{
    addNote(u"2026120001"_s, u"星光影楼"_s, u"100% 满意"_s, u"粤A12345"_s);
    addNote(u"2026120002"_s, u"Studio ABC"_s, u"a_c 与 a%c"_s);
    addNote(u"2026120003"_s, u"O'Brien 照相馆"_s, u"back\\slash \"quoted\""_s);
    addNote(u"2026120004"_s, u"星光婚纱"_s, u"abc"_s);
    addNote(u"2026120005"_s, u"水晶相册厂"_s, u"相册 12寸"_s, u"粤B 5"_s);
    addNote(u"2026120006"_s, u"studio abd"_s, {});
    addNote(u"2026120007"_s, u"Ünïcode Straße"_s, u"ÄBC"_s);

    const QStringList texts = {
        u"%"_s,      u"_"_s,        u"'"_s,      u"\""_s,      u"\\"_s,       u"星"_s,   u"星光"_s,
        u"星光影"_s, u"abc"_s,      u"ABC"_s,    u"aBc"_s,     u"a_c"_s,      u"a%c"_s,  u"0% 满"_s,
        u"O'Br"_s,   u"\"quo"_s,    u"k\\s"_s,   u"相册 12"_s, u"12寸"_s,     u"粤A1"_s, u"2026120"_s,
        u"年12月"_s, u"没有的字"_s, u"straße"_s, u"äbc"_s,     u"studio a"_s, u"   "_s,  u"b 5"_s};
    for (const QString &text : texts) {
        const QSet<QString> plain = found(text, false);
        EXPECT_EQ(found(text, true), plain) << text.toStdString();
    }
    // The fixture does reach both sides: the index narrows to some notes and to none.
    EXPECT_EQ(found(u"星光影"_s, true), QSet<QString>{u"2026120001"_s});
    EXPECT_TRUE(found(u"没有的字"_s, true).isEmpty());
    EXPECT_EQ(found(u"ABC"_s, true), (QSet<QString>{u"2026120002"_s, u"2026120004"_s}));
}

TEST_P(SearchIndexTest, FollowsInsertsChangesAndDeletes)
{
    addNote(u"2026120001"_s, u"星光影楼"_s, u"旧的备注"_s);
    addNote(u"2026120002"_s, u"水晶相册厂"_s, {});
    db().exec(SqlText(
        u"UPDATE shd SET \"备注\" = '新的备注', \"状态\" = '已打印' WHERE \"送货单号\" = '2026120001'"_s));
    // A change of a field the index does not hold leaves it as it was.
    db().exec(SqlText(u"UPDATE shd SET \"总金额\" = 5 WHERE \"送货单号\" = '2026120002'"_s));
    db().exec(SqlText(u"DELETE FROM shd WHERE \"送货单号\" = '2026120002'"_s));
    addNote(u"2026120003"_s, u"水晶相册厂"_s, u"旧的备注"_s);

    EXPECT_EQ(found(u"新的备注"_s, true), QSet<QString>{u"2026120001"_s});
    EXPECT_EQ(found(u"已打印"_s, true), QSet<QString>{u"2026120001"_s});
    EXPECT_EQ(found(u"旧的备注"_s, true), QSet<QString>{u"2026120003"_s});
    EXPECT_EQ(found(u"水晶相册"_s, true), QSet<QString>{u"2026120003"_s});
    // Another connection sees the same.
    const std::unique_ptr<Database> other = store().openAnother();
    EXPECT_EQ(found(*other, u"新的备注"_s, true), QSet<QString>{u"2026120001"_s});
}

TEST_P(SearchIndexTest, AStoreOfThePreviousVersionIsUpgradedOnce)
{
    addNote(u"2026120001"_s, u"星光影楼"_s, u"满意"_s, u"粤A12345"_s);
    addNote(u"2026120002"_s, u"水晶相册厂"_s, {}, u"粤B00001"_s);
    const QStringList before = indexNames(db());
    // The previous version had neither the search indexes nor the list and sum indexes.
    Schema::dropIndexes(db());
    db().exec(SqlText(u"UPDATE velmora_schema SET version = 1"_s));
    for (const Dialect::SearchIndex &ix : Schema::searchIndexes())
        EXPECT_FALSE(
            db().scalar(SqlText(db().dialect().searchExistsSql()).bind(u"n"_s, Dialect::searchName(ix)))
                .isValid());

    const std::unique_ptr<Database> upgraded = store().openAnother();
    EXPECT_EQ(Schema::storedVersion(*upgraded), Schema::currentVersion);
    QStringList after = indexNames(*upgraded);
    QStringList expected = before;
    after.sort();
    expected.sort();
    EXPECT_EQ(after, expected);
    // The rows stored before the upgrade are found through the new index.
    EXPECT_EQ(found(*upgraded, u"星光影"_s, true), QSet<QString>{u"2026120001"_s});
    EXPECT_EQ(found(*upgraded, u"水晶相册"_s, true), QSet<QString>{u"2026120002"_s});
    EXPECT_EQ(velmora::data::usedValues(*upgraded, u"shd"_s, u"送货车牌"_s),
              (QStringList{u"粤A12345"_s, u"粤B00001"_s}));
    // Opened again, nothing is built twice.
    const std::unique_ptr<Database> third = store().openAnother();
    EXPECT_EQ(indexNames(*third).size(), after.size());
    EXPECT_EQ(found(*third, u"满意"_s, true), QSet<QString>{u"2026120001"_s});
}

TEST_P(SearchIndexTest, UsedValuesAreTheSameThroughAnIndexOrWithout)
{
    // 状态 leads an index and is read by skipping through it; 录入人员 leads none.
    const QStringList values = {u"已打印"_s, u"未打印"_s, u"已打印"_s, u"已签回"_s, {}, u"已打印"_s};
    int n = 0;
    for (const QString &v : values) {
        db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"状态\", \"录入人员\") VALUES (:n, :v, :v)"_s)
                      .bind(u"n"_s, QString::number(++n))
                      .bind(u"v"_s, v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v)));
    }
    db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"状态\", \"录入人员\") VALUES ('x', '', '')"_s));
    const QStringList expected = {u"未打印"_s, u"已打印"_s, u"已签回"_s};
    const QStringList byIndex = velmora::data::usedValues(db(), u"shd"_s, u"状态"_s);
    QStringList sorted = byIndex;
    sorted.sort();
    QStringList want = expected;
    want.sort();
    EXPECT_EQ(sorted, want);
    EXPECT_EQ(velmora::data::usedValues(db(), u"shd"_s, u"录入人员"_s), byIndex);
    EXPECT_TRUE(velmora::data::usedValues(db(), u"shd"_s, u"没有的字段"_s).isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(SearchIndexTest);

} // namespace
