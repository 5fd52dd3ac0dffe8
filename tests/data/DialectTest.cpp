// The engine differences that the rest of the program leans on, checked on both engines
// with the same statements.
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Dialect;
using velmora::data::SqlText;

namespace {

// Runs the same statements on each engine and checks that matching, dates, money, generated keys,
// booleans, sort order and identifiers come out alike. Most tests fill shd through addNote, take
// an SQL fragment from the Dialect, splice it into a SqlText and compare the rows read back with
// fixed values. A fragment is built with the bare name of its placeholder, so the caller has to
// bind a value under that same name. Row counts and first rows are compared exactly, so the tests
// rely on starting from a store without notes of its own.
class DialectTest : public velmora::test::DbEngineTest {
  protected:
    // Saves the day twice, as Chinese text in 日期 and as the engine's own date value in 日期2, so a
    // test can read back or filter on either form.
    void addNote(const QString &number, const QString &customer, const QDate &saved, double total,
                 const QString &state = u"未打印"_s)
    {
        db().exec(
            SqlText(
                u"INSERT INTO shd (\"送货单号\", \"客户名称\", \"日期\", \"日期2\", \"总金额\", \"状态\") "
                u"VALUES (:no, :kh, :rq, :rq2, :je, :zt)"_s)
                .bind(u"no"_s, number)
                .bind(u"kh"_s, customer)
                .bind(u"rq"_s, saved.toString(u"yyyy年MM月dd日"_s))
                .bind(u"rq2"_s, db().dialect().dateValue(saved))
                .bind(u"je"_s, total)
                .bind(u"zt"_s, state));
    }
    int count(const SqlText &sql) { return db().scalar(sql).toInt(); }
};

TEST_P(DialectTest, LikeIgnoresCaseOfLatinLetters)
{
    addNote(u"2024050001"_s, u"Alpha影像"_s, QDate(2024, 5, 3), 10);
    const Dialect &d = db().dialect();
    // The three patterns cover lower case, upper case next to Chinese text, and a match anchored
    // at the end of the name.
    for (const QString &pattern : {u"%alpha%"_s, u"%ALPHA影%"_s, u"%影像"_s}) {
        SqlText sql(u"SELECT count(*) FROM shd WHERE "_s + d.like(u"\"客户名称\""_s, u"kh"_s));
        EXPECT_EQ(count(sql.bind(u"kh"_s, pattern)), 1) << pattern.toStdString();
    }
}

// Case is folded for every letter on both engines, not only for ASCII: full-width, accented
// and Greek names are found by their other case, and one "_" is one character.
TEST_P(DialectTest, LikeFoldsTheCaseOfEveryLetterAlikeOnBothEngines)
{
    // The names get the numbers N0 to N6, and found() sorts by number, so results come back in
    // this order. The plain "ab" is there to show that ＡＢＣ and àb do not match it.
    const QStringList names{u"ａｂｃ广告"_s, u"浙ｄ12345"_s, u"élodie"_s, u"ÀB Studio"_s,
                            u"Ωmega"_s,      u"ab"_s,        u"𠀀号"_s};
    for (int i = 0; i < names.size(); ++i)
        addNote(u"N%1"_s.arg(i), names.at(i), QDate(2024, 5, 3), 10);
    const Dialect &d = db().dialect();
    // Returns the matching names rather than a count, so a wrong extra match fails as clearly as a
    // missing one.
    const auto found = [&](const QString &condition, const QString &value) {
        SqlText sql(u"SELECT \"客户名称\" FROM shd WHERE "_s + condition + u" ORDER BY \"送货单号\""_s);
        QSqlQuery q = db().exec(sql.bind(u"kh"_s, value));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const QString column = u"\"客户名称\""_s;
    struct Case {
        QString typed;
        bool contains; // a search box's text; else a pattern the user typed
        QStringList expected;
    };
    // Pattern cases have to cover the whole name: in ＡＢＣ__ the two underscores stand for 广 and 告,
    // while élodi lacks the last letter and so finds nothing.
    const Case cases[] = {
        {u"ＡＢＣ"_s, true, {u"ａｂｃ广告"_s}},
        {u"浙Ｄ"_s, true, {u"浙ｄ12345"_s}},
        {u"ÉLO"_s, true, {u"élodie"_s}},
        {u"àb"_s, true, {u"ÀB Studio"_s}},
        {u"ωMEGA"_s, true, {u"Ωmega"_s}},
        {u"AB"_s, true, {u"ab"_s}}, // full-width and accented letters are other letters
        {u"ＡＢＣ广告"_s, false, {u"ａｂｃ广告"_s}},
        {u"浙Ｄ%"_s, false, {u"浙ｄ12345"_s}},
        {u"_LODIE"_s, false, {u"élodie"_s}},
        {u"ＡＢＣ__"_s, false, {u"ａｂｃ广告"_s}},
        {u"ÉLODIE"_s, false, {u"élodie"_s}},
        {u"élodi"_s, false, {}},
        {u"_号"_s, false, {u"𠀀号"_s}}, // a character beyond the 16-bit plane is one character
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (c.contains) {
            // A search text has to give the same rows through the escaping pair and through like()
            // with plain percent signs. That holds because no search text in the table contains a
            // wildcard itself.
            EXPECT_EQ(found(d.likeContains(column, u"kh"_s), Dialect::containsPattern(c.typed)), c.expected);
            EXPECT_EQ(found(d.like(column, u"kh"_s), u"%"_s + c.typed + u"%"_s), c.expected);
        } else {
            // The typed text is bound unchanged, with no percent signs added, so only the user's
            // own wildcards widen the match.
            EXPECT_EQ(found(d.likePattern(column, u"kh"_s), c.typed), c.expected);
        }
    }
}

TEST_P(DialectTest, ContainsPatternMatchesTypedWildcardsLiterally)
{
    // The second name is the trap: unescaped, "50%" would also match 5000折扣店, and "扣_" would match
    // its 扣店.
    addNote(u"2024050001"_s, u"50%折扣_店"_s, QDate(2024, 5, 3), 10);
    addNote(u"2024050002"_s, u"5000折扣店"_s, QDate(2024, 5, 3), 10);
    addNote(u"2024050003"_s, u"路径\\影像"_s, QDate(2024, 5, 3), 10);
    const Dialect &d = db().dialect();
    // A lone "%" must find one row, not all three. Empty text adds no condition, so it finds all
    // three.
    const std::pair<QString, int> cases[] = {
        {u"50%"_s, 1}, {u"扣_"_s, 1}, {u"扣"_s, 2}, {u"\\"_s, 1}, {u"径\\影"_s, 1}, {u"%"_s, 1}, {u""_s, 3},
    };
    for (const auto &[typed, expected] : cases) {
        SqlText sql(u"SELECT count(*) FROM shd WHERE "_s + d.likeContains(u"\"客户名称\""_s, u"kh"_s));
        EXPECT_EQ(count(sql.bind(u"kh"_s, Dialect::containsPattern(typed))), expected) << typed.toStdString();
    }
}

TEST_P(DialectTest, LikeWorksOnDateAndNumberColumns)
{
    // The smart queries match every column, dates and numbers included, with "%" + text + "%".
    addNote(u"2024050001"_s, u"甲"_s, QDate(2024, 5, 3), 125.5);
    const Dialect &d = db().dialect();
    // The date column has to be matched as text in year-month-day form, or "2024-05" would find
    // nothing.
    SqlText byDate(u"SELECT count(*) FROM shd WHERE "_s + d.like(u"\"日期2\""_s, u"rq"_s));
    EXPECT_EQ(count(byDate.bind(u"rq"_s, u"%2024-05%"_s)), 1);
    // The closing percent sign also accepts an amount written with trailing zeros, such as
    // 125.5000.
    SqlText byAmount(u"SELECT count(*) FROM shd WHERE "_s + d.like(u"\"总金额\""_s, u"je"_s));
    EXPECT_EQ(count(byAmount.bind(u"je"_s, u"%125.5%"_s)), 1);
}

TEST_P(DialectTest, MonthOfDateGroupsByMonth)
{
    // The days sit on the edges of the months and of the range below: 31 May is the upper bound
    // itself, so May reaches 20 + 30 = 50 only if that day is included.
    addNote(u"2024040001"_s, u"甲"_s, QDate(2024, 4, 30), 10);
    addNote(u"2024050001"_s, u"甲"_s, QDate(2024, 5, 1), 20);
    addNote(u"2024050002"_s, u"乙"_s, QDate(2024, 5, 31), 30);
    const Dialect &d = db().dialect();
    // The expression gives the month without its year, so a range longer than a year would add the
    // same months of different years together. The same text goes into SELECT and GROUP BY so that
    // both engines accept the grouping.
    const QString month = d.monthOf(u"shd.\"日期2\""_s);
    QSqlQuery q =
        db().exec(SqlText(u"SELECT "_s + month + u" AS 月份, sum(shd.\"总金额\") AS 金额 FROM shd"_s)
                      .add(u"WHERE shd.\"日期2\" BETWEEN :f AND :t"_s)
                      .add(u"GROUP BY "_s + month + u" ORDER BY 1"_s)
                      .bind(u"f"_s, d.dateValue(QDate(2024, 4, 1)))
                      .bind(u"t"_s, d.dateValue(QDate(2024, 5, 31))));
    QList<std::pair<int, double>> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toDouble()});
    EXPECT_EQ(rows, (QList<std::pair<int, double>>{{4, 10.0}, {5, 50.0}}));
    // No order is needed for LIMIT 1, as all three notes are of 2024.
    EXPECT_EQ(db().scalar(SqlText(u"SELECT "_s + d.yearOf(u"\"日期2\""_s) + u" FROM shd LIMIT 1"_s)).toInt(),
              2024);
}

TEST_P(DialectTest, DatesComeBackAsDates)
{
    addNote(u"2024050001"_s, u"甲"_s, QDate(2024, 5, 3), 10);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"日期2\" FROM shd"_s)).toDate(), QDate(2024, 5, 3));
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"日期\" FROM shd"_s)).toString(), u"2024年05月03日"_s);
    // A null date binds as a null.
    db().exec(SqlText(u"UPDATE shd SET \"日期2\" = :d"_s).bind(u"d"_s, db().dialect().dateValue(QDate())));
    // isNull() is the stricter check: a stored empty text would also turn into an invalid date,
    // but it would not be null.
    EXPECT_TRUE(db().scalar(SqlText(u"SELECT \"日期2\" FROM shd"_s)).isNull());
}

TEST_P(DialectTest, MoneyKeepsFourDecimals)
{
    // Eleven significant digits are more than a single-precision column could hold, so rounding in
    // storage would show here.
    addNote(u"2024050001"_s, u"甲"_s, QDate(2024, 5, 3), 1234567.8912);
    EXPECT_DOUBLE_EQ(db().scalar(SqlText(u"SELECT \"总金额\" FROM shd"_s)).toDouble(), 1234567.8912);
    EXPECT_DOUBLE_EQ(db().scalar(SqlText(u"SELECT sum(\"总金额\") FROM shd"_s)).toDouble(), 1234567.8912);
}

// A copied database's counter stands past its deleted rows: the next key comes after it, or
// after the highest key stored when that is higher.
TEST_P(DialectTest, AutoNumberFloorMovesTheCounter)
{
    // The dialect may need more than one statement to move a counter; they run in the order given,
    // each with the table name and the floor bound.
    const auto floorTo = [&](const QString &table, const QString &column, qint64 floor) {
        for (const QString &sql : db().dialect().autoNumberFloorSql(table, column))
            db().exec(SqlText(sql).bind(u"t"_s, table).bind(u"n"_s, floor));
    };
    const auto addLayout = [&] {
        return db()
            .insert(SqlText(u"INSERT INTO bbmc (\"报表名称\") VALUES ('x')"_s), u"编号"_s)
            .toLongLong();
    };
    // Clearing the table and storing key 7 fixes the highest key, so the expected numbers do not
    // depend on rows already there.
    db().exec(u"DELETE FROM bbmc"_s);
    db().exec(u"INSERT INTO bbmc (\"编号\", \"报表名称\") VALUES (7, 'a')"_s);
    // 20 is above the stored 7, so the next key is 21.
    floorTo(u"bbmc"_s, u"编号"_s, 20);
    EXPECT_EQ(addLayout(), 21);
    // A floor below the keys in use must not pull the counter back: 21 is stored, so the next key
    // is 22, not 6.
    floorTo(u"bbmc"_s, u"编号"_s, 5);
    EXPECT_EQ(addLayout(), 22);
    // A table that never had a row.
    floorTo(u"zp"_s, u"编号"_s, 30);
    EXPECT_EQ(db().insert(SqlText(u"INSERT INTO zp (\"收款人\") VALUES ('x')"_s), u"编号"_s).toLongLong(),
              31);
}

TEST_P(DialectTest, BooleansBindAndCompare)
{
    const Dialect &d = db().dialect();
    // Kept as a template: each insert binds on its own copy, so the values of the first row do not
    // carry over to the second.
    const SqlText add(u"INSERT INTO title (\"发票号码\", \"是否收款\") VALUES (:no, :paid)"_s);
    db().exec(SqlText(add).bind(u"no"_s, u"001"_s).bind(u"paid"_s, d.boolValue(true)));
    db().exec(SqlText(add).bind(u"no"_s, u"002"_s).bind(u"paid"_s, d.boolValue(false)));
    // The payment summary writes the literal false, the windows bind values.
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"发票号码\" FROM title WHERE 1=1 and title.是否收款=false"_s))
                  .toString(),
              u"002"_s);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"发票号码\" FROM title WHERE \"是否收款\" = :p"_s)
                              .bind(u"p"_s, d.boolValue(true)))
                  .toString(),
              u"001"_s);
    // Whatever form the engine returns a boolean in, it has to convert to true for the windows
    // that read it.
    EXPECT_TRUE(
        db().scalar(SqlText(u"SELECT \"是否收款\" FROM title WHERE \"发票号码\" = '001'"_s)).toBool());
}

TEST_P(DialectTest, EmptyValuesSortFirstAscendingAndLastDescending)
{
    // This row has a short name but no default format, so the format read below tells which of the
    // two rows came first.
    db().exec(u"INSERT INTO \"销货单位\" (\"中文简称\", \"中文名称\") VALUES ('甲', '第二行')"_s);
    // The seeded company row has no short name: it stays the first row, as on the original engine.
    const auto first = [&](Qt::SortOrder order) {
        return db()
            .scalar(SqlText(u"SELECT \"默认格式\" FROM \"销货单位\" ORDER BY "_s +
                            Dialect::orderBy(u"\"中文简称\""_s, order)))
            .toString();
    };
    // Ascending puts the row without a short name first, and its format is 三联送货单; descending puts
    // 甲 first, whose format reads as empty.
    EXPECT_EQ(first(Qt::AscendingOrder), u"三联送货单"_s);
    EXPECT_EQ(first(Qt::DescendingOrder), QString());
}

TEST_P(DialectTest, NamesSortInPinyinOrder)
{
    // Code-point order would give 北京, 大华, 张三, 阿里 (阿 is U+963F).
    const QStringList names{u"张三影楼"_s, u"阿里广告"_s, u"北京图文"_s,
                            u"大华影楼"_s, u"宏图装饰"_s, u"星光影楼"_s};
    int n = 0;
    // The counter is padded to two digits, so the third name is saved as 2024050003 and every note
    // has its own number.
    for (const QString &name : names)
        addNote(u"20240500%1"_s.arg(++n, 2, 10, QChar(u'0')), name, QDate(2024, 5, 3), 1);
    const Dialect &d = db().dialect();
    EXPECT_FALSE(d.nameCollation().isEmpty()) << "this engine has no pinyin collation";
    // byName() wraps the column for pinyin order, and the result can go through orderBy() or
    // straight into ORDER BY, as the grouped query does.
    const QString name = d.byName(u"\"客户名称\""_s);
    for (const auto &[order, expected] :
         {std::pair{Qt::AscendingOrder, QStringList{u"阿里广告"_s, u"北京图文"_s, u"大华影楼"_s,
                                                    u"宏图装饰"_s, u"星光影楼"_s, u"张三影楼"_s}},
          std::pair{Qt::DescendingOrder, QStringList{u"张三影楼"_s, u"星光影楼"_s, u"宏图装饰"_s,
                                                     u"大华影楼"_s, u"北京图文"_s, u"阿里广告"_s}}}) {
        // rid settles the order of equal names; here all six differ, so it only has to be accepted
        // next to the name order.
        QSqlQuery q = db().exec(SqlText(u"SELECT \"客户名称\" FROM shd ORDER BY "_s +
                                        Dialect::orderBy(name, order) + u", rid"_s));
        QStringList sorted;
        while (q.next())
            sorted << q.value(0).toString();
        EXPECT_EQ(sorted, expected);
    }
    // Grouped (a pick list of distinct names) in the same order.
    QSqlQuery grouped =
        db().exec(SqlText(u"SELECT \"客户名称\" FROM shd GROUP BY \"客户名称\" ORDER BY "_s + name));
    ASSERT_TRUE(grouped.next());
    // The first row is enough to tell the orders apart, since code-point order would start with
    // 北京图文.
    EXPECT_EQ(grouped.value(0).toString(), u"阿里广告"_s);
}

TEST_P(DialectTest, ChineseIdentifiersWorkQuotedAndBare)
{
    addNote(u"2024050001"_s, u"甲"_s, QDate(2024, 5, 3), 10);
    EXPECT_EQ(count(SqlText(u"select count(*) from shd where 客户名称=:kh"_s).bind(u"kh"_s, u"甲"_s)), 1);
    EXPECT_EQ(count(SqlText(u"select count(*) from shd where shd.\"客户名称\"=:kh"_s).bind(u"kh"_s, u"甲"_s)),
              1);
    // A quote inside a name is doubled, so a"b becomes "a""b" and the identifier does not end
    // early.
    EXPECT_EQ(Dialect::quote(u"a\"b"_s), u"\"a\"\"b\""_s);
}

// The TEST_P bodies above run against an engine only through this instantiation.
VELMORA_INSTANTIATE_ENGINES(DialectTest);

} // namespace
