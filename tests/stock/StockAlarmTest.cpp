// The stock alarm service: both lists at and around the limits, their order, storing an
// edited value, and the column sets of both exports.
#include "stock/StockAlarm.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "office/WorkbookReader.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::stock::Product;
using velmora::stock::StockAlarm;
using Kind = velmora::stock::StockAlarm::Kind;

namespace {

class StockAlarmTest : public velmora::test::DbEngineTest {
  protected:
    // A product with a code, a category and the three stock fields (a null QVariant
    // leaves a field empty).
    qint64 add(const QString &code, const QString &category, const QVariant &stock, const QVariant &lower,
               const QVariant &upper)
    {
        SqlText sql(
            u"INSERT INTO sp (\"商品编号\", \"类别\", \"库存\", \"库存下限\", \"库存上限\", \"名称\", \"折扣\")"_s);
        sql.add(u"VALUES (:c, :k, :s, :l, :u, :n, 90)"_s);
        const QVariant none(QMetaType::fromType<double>());
        sql.bind(u"c"_s, code)
            .bind(u"k"_s, category)
            .bind(u"s"_s, stock.isValid() ? stock : none)
            .bind(u"l"_s, lower.isValid() ? lower : none)
            .bind(u"u"_s, upper.isValid() ? upper : none)
            .bind(u"n"_s, QString(u"名称"_s + code));
        return db().insert(sql, u"编号"_s).toLongLong();
    }

    QStringList codes(Kind kind)
    {
        QStringList out;
        for (const Product &p : StockAlarm(db()).list(kind))
            out << p.value(u"商品编号"_s).toString();
        return out;
    }

    QVariant stored(qint64 key, const QString &field)
    {
        return db().scalar(
            SqlText(u"select \""_s + field + u"\" from sp where \"编号\" = :k"_s).bind(u"k"_s, key));
    }
};

TEST_P(StockAlarmTest, ListsTakeOnlyProductsStrictlyBeyondALimit)
{
    const QVariant none;
    // Inserted out of category order: both lists come out by 类别.
    add(u"L2"_s, u"c"_s, 2.0, 5.0, none);   // below
    add(u"L5"_s, u"b"_s, 5.0, 5.0, 9.0);    // exactly at the lower limit: neither
    add(u"L4"_s, u"a"_s, 4.99, 5.0, 9.0);   // just below
    add(u"LN"_s, u"a"_s, -1.0, 0.0, 9.0);   // negative stock below a limit of 0
    add(u"LE"_s, u"a"_s, none, 5.0, 9.0);   // no stock: neither
    add(u"LX"_s, u"a"_s, 1.0, none, none);  // no limits: neither
    add(u"U10"_s, u"b"_s, 10.0, none, 8.0); // above
    add(u"U8"_s, u"a"_s, 8.0, 1.0, 8.0);    // exactly at the upper limit: neither
    add(u"U9"_s, u"a"_s, 8.01, 1.0, 8.0);   // just above
    add(u"UE"_s, u"a"_s, none, 1.0, 8.0);   // no stock: neither

    EXPECT_EQ(codes(Kind::BelowLower), (QStringList{u"L4"_s, u"LN"_s, u"L2"_s}));
    EXPECT_EQ(codes(Kind::AboveUpper), (QStringList{u"U9"_s, u"U10"_s}));
    EXPECT_TRUE(codes(Kind::None).isEmpty());

    // A listed product carries its key and the columns' fields, numbers as numbers.
    const QVector<Product> below = StockAlarm(db()).list(Kind::BelowLower);
    ASSERT_EQ(below.size(), 3);
    EXPECT_TRUE(below.at(0).value(u"编号"_s).isValid());
    EXPECT_EQ(below.at(0).value(u"库存"_s).toDouble(), 4.99);
    EXPECT_EQ(below.at(0).value(u"折扣"_s).toDouble(), 90.0);
}

TEST_P(StockAlarmTest, StoringAnEditedProduct)
{
    const qint64 key = add(u"P1"_s, u"a"_s, 2.0, 5.0, 9.0);
    StockAlarm alarm(db());

    // Typed texts are read as numbers; an empty text empties the field; other columns'
    // fields are written as they come.
    alarm.store(
        key,
        {{u"库存"_s, u" 7 "_s}, {u"库存上限"_s, u""_s}, {u"名称"_s, u"新名称"_s}, {u"产地"_s, u"广州"_s}});
    EXPECT_EQ(stored(key, u"库存"_s).toDouble(), 7.0);
    EXPECT_TRUE(stored(key, u"库存上限"_s).isNull());
    EXPECT_EQ(stored(key, u"名称"_s).toString(), u"新名称"_s);
    EXPECT_EQ(stored(key, u"产地"_s).toString(), u"广州"_s);

    // A refusal names the column by its title and writes nothing of the product.
    const struct {
        QVariantMap changes;
        QString message;
    } refused[] = {
        {{{u"库存"_s, u"abc"_s}, {u"名称"_s, u"不写"_s}}, u"库存必须是数字!"_s},
        {{{u"折扣"_s, u"九折"_s}}, u"折扣(%)必须是数字!"_s},
        {{{u"售价"_s, u"1e400"_s}}, u"售价必须是数字!"_s},
        {{{u"进价"_s, 1e16}}, u"进价:输入的数值超出范围!"_s},
    };
    for (const auto &c : refused) {
        try {
            alarm.store(key, c.changes);
            ADD_FAILURE() << "accepted " << c.message.toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_THROW(alarm.store(key, {{u"商品编号"_s, QString(200, u'9')}}), UserError);
    EXPECT_EQ(stored(key, u"库存"_s).toDouble(), 7.0);
    EXPECT_EQ(stored(key, u"名称"_s).toString(), u"新名称"_s);
    EXPECT_EQ(stored(key, u"商品编号"_s).toString(), u"P1"_s);
}

TEST_P(StockAlarmTest, ExportsElevenColumnsUnderTheListTitle)
{
    add(u"0012"_s, u"a"_s, 2.0, 5.0, 9.0);
    add(u"U1"_s, u"a"_s, 12.0, 5.0, 9.0);
    QTemporaryDir dir;
    velmora::office::ExportOptions options;
    options.folder = dir.path();
    options.open = [](const QString &) { return false; };

    const QStringList common{u"商品编号"_s, u"名称"_s, u"单位"_s, u"库存"_s};
    const QStringList tail{u"售价"_s, u"进价"_s, u"折扣(%)"_s, u"规格型号"_s, u"类别"_s, u"产地"_s};
    const struct {
        Kind kind;
        QString title;
        QString limit;
        QString code;
    } cases[] = {
        {Kind::BelowLower, u"低于库存下限产品"_s, u"库存下限"_s, u"0012"_s},
        {Kind::AboveUpper, u"高于库存上限产品"_s, u"库存上限"_s, u"U1"_s},
    };
    for (const auto &c : cases) {
        const QVector<Product> rows = StockAlarm(db()).list(c.kind);
        const velmora::office::ExportResult result =
            StockAlarm::exportList(c.kind, {rows.cbegin(), rows.cend()}, options);
        EXPECT_EQ(result.records, 1);
        velmora::office::WorkbookReader reader;
        const velmora::office::Sheet sheet =
            reader.read(result.filePath, reader.sheetNames(result.filePath).first());
        // The reader takes the first row (the title in C1) as the column names.
        ASSERT_GE(sheet.columns.size(), 3);
        EXPECT_EQ(sheet.columns.at(2), c.title);
        ASSERT_EQ(sheet.rows.size(), 2);
        QVariantList titles;
        for (const QString &t : common + QStringList{c.limit} + tail)
            titles << t;
        EXPECT_EQ(sheet.rows.at(0), titles);
        EXPECT_EQ(sheet.rows.at(1).size(), 11);
        EXPECT_EQ(sheet.rows.at(1).at(0), c.code) << "a code keeps its leading zeros";
    }

    // Before a list was chosen there is nothing to export: a message, no file.
    try {
        StockAlarm::exportList(Kind::None, {}, options);
        ADD_FAILURE() << "exported without a list";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), StockAlarm::NoListMessage);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

VELMORA_INSTANTIATE_ENGINES(StockAlarmTest);

} // namespace
