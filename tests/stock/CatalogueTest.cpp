// The catalogue service: smart find, sorting, adding by code, saving, the picks for
// delivery lists and purchases, pictures, and the workbook export and import.
#include "stock/Catalogue.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "office/WorkbookReader.h"
#include "support/TestDatabase.h"
#include "ui/ImageFile.h"

#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <latch>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::stock::Catalogue;
using velmora::stock::CatalogueColumn;
using velmora::stock::CatalogueQuery;
using velmora::stock::Product;

namespace {

// Inserts a product with the given fields and returns its key.
qint64 addProduct(velmora::data::Database &db, const QVariantMap &fields)
{
    QStringList cols;
    QStringList params;
    SqlText sql;
    int i = 0;
    // One pass builds the column list, the placeholders and the bound values, so all three keep
    // the same order. QVariantMap iterates by key: 商品编号 and 名称 give ("名称", "商品编号") VALUES (:p0,
    // :p1), whatever order the caller wrote them in.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        cols << u'"' + it.key() + u'"';
        params << u":p"_s + QString::number(i);
        // The counter advances only here, after the placeholder line has used the same number. The
        // bind name has no colon, while the placeholder in the SQL text has one.
        sql.bind(u"p"_s + QString::number(i++), it.value());
    }
    sql.add(u"INSERT INTO sp ("_s + cols.join(u", "_s) + u") VALUES ("_s + params.join(u", "_s) + u")"_s);
    // The value of 编号 for the inserted row comes back as the product's key.
    return db.insert(sql, u"编号"_s).toLongLong();
}

// Counts in the table itself rather than through the catalogue, so it includes the product that a
// smart find leaves out.
qint64 productCount(velmora::data::Database &db)
{
    return db.scalar(SqlText(u"select count(*) from sp"_s)).toLongLong();
}

QStringList codes(const QVector<Product> &rows)
{
    // A product without a code adds an empty string instead of being dropped, so the result has
    // one entry per row and also shows where such a product was sorted.
    QStringList out;
    for (const Product &p : rows)
        out << p.value(u"商品编号"_s).toString();
    return out;
}

// Runs each test on the engines instantiated at the end of the file. The counts in the tests start
// from the five products stored here, so adding one to the set changes those expectations.
class CatalogueTest : public velmora::test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        // Inserted out of name order, so the orders by 编号 and by 名称 differ.
        addProduct(db(), {{u"商品编号"_s, u"A123"_s},
                          {u"名称"_s, u"星光影楼"_s},
                          {u"规格型号"_s, u"水晶相册"_s},
                          {u"出片尺寸"_s, u"80×180cm"_s},
                          {u"类别"_s, u"6寸"_s},
                          {u"单位"_s, u"本"_s},
                          {u"拼音码"_s, u"sjxc"_s},
                          {u"五笔码"_s, u"ijsc"_s},
                          {u"出片费"_s, 12.5},
                          {u"库存"_s, 3.0}});
        // B_1 and BX1 form a pair: if "_" in a smart find were taken as an SQL wildcard, "B_"
        // would match BX1 as well. The stocks 3, 7 and 1 are all different, so a sort on 库存 has
        // one right answer.
        addProduct(db(), {{u"商品编号"_s, u"B_1"_s},
                          {u"名称"_s, u"阿里广告"_s},
                          {u"规格型号"_s, u"写真"_s},
                          {u"库存"_s, 7.0}});
        addProduct(db(), {{u"商品编号"_s, u"C%2"_s}, {u"名称"_s, u"宏图装饰"_s}, {u"规格型号"_s, u"喷绘"_s}});
        addProduct(db(), {{u"商品编号"_s, u"BX1"_s},
                          {u"名称"_s, u"大华影楼"_s},
                          {u"规格型号"_s, u"写真"_s},
                          {u"库存"_s, 1.0}});
        // A product with none of the eight smart-find fields filled.
        addProduct(db(), {{u"备注"_s, u"只有说明"_s}});
    }
};

TEST_P(CatalogueTest, SmartFindMatchesTheEightFieldsLiterallyByNumber)
{
    Catalogue catalogue(db());
    struct Case {
        QString text;
        QStringList expected;
    };
    // The expected codes are in the order the products were inserted, so each case checks the
    // order of the result as well as its content. The product that has only a 备注 must appear in
    // none of them.
    const QVector<Case> cases{
        {u""_s, {u"A123"_s, u"B_1"_s, u"C%2"_s, u"BX1"_s}}, // every product with a value in one of them
        {u"12"_s, {u"A123"_s}},                             // inside the code
        {u"影楼"_s, {u"A123"_s, u"BX1"_s}},                 // inside the name, by 编号
        {u"SJXC"_s, {u"A123"_s}},                           // pinyin, ignoring case
        {u"ijs"_s, {u"A123"_s}},                            // wubi
        {u"80×180"_s, {u"A123"_s}},                         // output size
        {u"6寸"_s, {u"A123"_s}},                            // category
        {u"写真"_s, {u"B_1"_s, u"BX1"_s}},                  // specification
        {u"本"_s, {u"A123"_s}},                             // unit
        {u"_"_s, {u"B_1"_s}},                               // "_" is no wildcard
        {u"%"_s, {u"C%2"_s}},                               // nor is "%"
        {u"B_"_s, {u"B_1"_s}},
        {u"\\"_s, {}},
        {u"没有这个"_s, {}},
        {u"'; DROP TABLE sp; --"_s, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(catalogue.list(CatalogueQuery::find(c.text))), c.expected) << c.text.toStdString();
    // Still five rows: the text with DROP TABLE in it was searched for as plain text and did not
    // run as a statement.
    EXPECT_EQ(productCount(db()), 5);
}

TEST_P(CatalogueTest, ListsByNameBeforeAnySmartFindAndSortsOnlyByWhitelistedFields)
{
    Catalogue catalogue(db());
    // Before a smart find: every product by 名称 in pinyin order, 阿里 大华 宏图 星光 (the one
    // without a name first); by character code 阿 would come last.
    EXPECT_EQ(codes(catalogue.list({})), (QStringList{u""_s, u"B_1"_s, u"BX1"_s, u"C%2"_s, u"A123"_s}));

    struct Case {
        QString field;
        Qt::SortOrder order;
        QStringList expected;
    };
    // The ascending code order puts BX1 before B_1 because "X" (0x58) comes before "_" (0x5F) by
    // character code. Both engines' sorting has to agree with that, whatever their default
    // collation does with punctuation.
    const QVector<Case> cases{
        {u"商品编号"_s, Qt::AscendingOrder, {u"A123"_s, u"BX1"_s, u"B_1"_s, u"C%2"_s}},
        {u"商品编号"_s, Qt::DescendingOrder, {u"C%2"_s, u"B_1"_s, u"BX1"_s, u"A123"_s}},
        // Names by pinyin: 星光 宏图 大华 阿里 going down.
        {u"名称"_s, Qt::DescendingOrder, {u"A123"_s, u"C%2"_s, u"BX1"_s, u"B_1"_s}},
        // Empty values first going up, last going down.
        {u"库存"_s, Qt::AscendingOrder, {u"C%2"_s, u"BX1"_s, u"A123"_s, u"B_1"_s}},
        {u"库存"_s, Qt::DescendingOrder, {u"B_1"_s, u"A123"_s, u"BX1"_s, u"C%2"_s}},
        // Not sortable, or no field at all: the smart find's own order.
        {u"出片尺寸"_s, Qt::DescendingOrder, {u"A123"_s, u"B_1"_s, u"C%2"_s, u"BX1"_s}},
        {u"名称 DESC; DROP TABLE sp"_s, Qt::AscendingOrder, {u"A123"_s, u"B_1"_s, u"C%2"_s, u"BX1"_s}},
    };
    for (const Case &c : cases) {
        // An empty smart find keeps the four products with a searchable value, which is why the
        // expected lists have no entry for the fifth. The sort field is then set on top of that
        // selection.
        CatalogueQuery query = CatalogueQuery::find(u""_s);
        query.sortField = c.field;
        query.sortOrder = c.order;
        EXPECT_EQ(codes(catalogue.list(query)), c.expected) << c.field.toStdString() << " " << int(c.order);
    }
    // The sort field holding a DROP TABLE fell back to the default order and left the table and
    // its rows alone.
    EXPECT_EQ(productCount(db()), 5);
}

TEST_P(CatalogueTest, ListedProductsCarryTypedFieldsWithoutThePicture)
{
    Catalogue catalogue(db());
    const QVector<Product> rows = catalogue.list(CatalogueQuery::find(u"A123"_s));
    ASSERT_EQ(rows.size(), 1);
    const Product &p = rows.first();
    EXPECT_FALSE(p.contains(Catalogue::Picture));
    EXPECT_EQ(p.value(u"出片费"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(p.value(u"出片费"_s).toDouble(), 12.5);
    // A column never filled reads as null, not as 0.
    EXPECT_TRUE(p.value(u"制作费"_s).isNull());
    EXPECT_GT(p.value(Catalogue::Key).toLongLong(), 0);
    // Reading one product by key must give the same map as its row in the list, so the single read
    // leaves the picture out too. Pictures are fetched on their own with picture().
    EXPECT_EQ(catalogue.product(p.value(Catalogue::Key).toLongLong()), p);
    // An unknown key gives an empty product and does not throw.
    EXPECT_TRUE(catalogue.product(999999).isEmpty());
}

TEST_P(CatalogueTest, AddByCodeRefusesATextContainedInACodeNamePinyinOrWubi)
{
    Catalogue catalogue(db());
    // Each text hits A123 in a different way: "12" and "a12" inside the code, the second ignoring
    // case, "光影" inside the name 星光影楼, "jxc" inside the pinyin sjxc, and "ijsc" as the whole wubi
    // code.
    for (const QString &text : {u"12"_s, u"a12"_s, u"光影"_s, u"jxc"_s, u"ijsc"_s}) {
        try {
            catalogue.addByCode(text);
            // Reached only if addByCode did not throw. It records the failure without ending the
            // test, so the remaining texts are still tried.
            ADD_FAILURE() << "added " << text.toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), u"已存在此商品!"_s);
            EXPECT_EQ(e.caption(), u"信息"_s);
        }
    }
    // None of the refused texts left a row behind.
    EXPECT_EQ(productCount(db()), 5);

    // Specification, size or category do not count; wildcards match only themselves.
    const qint64 key = catalogue.addByCode(u"  水晶相册 "_s);
    // The blanks around the typed text are trimmed before it is stored as the code.
    EXPECT_EQ(catalogue.product(key).value(u"商品编号"_s), u"水晶相册"_s);
    // Read as a wildcard, "_X" would match BX1 and be refused. Taken literally it occurs in no
    // code, name, pinyin or wubi, so it is added.
    EXPECT_GT(catalogue.addByCode(u"_X"_s), 0);
    EXPECT_THROW(catalogue.addByCode(u"%"_s), UserError); // C%2 holds a "%"
    // Blanks alone trim to nothing: the answer is -1, with no exception and no row.
    EXPECT_EQ(catalogue.addByCode(u"   "_s), -1);
    // Five products at the start plus 水晶相册 and _X make seven.
    EXPECT_EQ(productCount(db()), 7);

    try {
        // One character over the limit of 50. The message gives both the limit and the length
        // typed.
        catalogue.addByCode(QString(51, u'9'));
        ADD_FAILURE() << "a 51-character code was added";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"编号/条码最多只能输入50个字符,现在是51个字符。"_s);
    }
    EXPECT_EQ(productCount(db()), 7);
}

TEST_P(CatalogueTest, SaveWritesChangedAndNewProductsAndRefusesTextInANumberColumn)
{
    Catalogue catalogue(db());
    const qint64 a =
        catalogue.list(CatalogueQuery::find(u"A123"_s)).first().value(Catalogue::Key).toLongLong();

    // A text in a number column refuses the whole save, naming the column.
    const QVector<Product> bad{
        {{Catalogue::Key, a}, {u"规格型号"_s, u"新规格"_s}},
        {{u"商品编号"_s, u"N1"_s}, {u"设计费"_s, u"三元"_s}},
    };
    // The first row of the batch is valid and only the second has a text as its fee. The check on
    // 规格型号 further down shows that the valid row was not written either, so a save is all or
    // nothing.
    try {
        catalogue.save(bad);
        ADD_FAILURE() << "saved a text as a fee";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"设计费必须输入数字,“三元”不是数字!"_s);
    }
    const QVector<Product> tooLong{{{Catalogue::Key, a}, {u"名称"_s, QString(101, u'名')}}};
    EXPECT_THROW(catalogue.save(tooLong), UserError);
    // 1e300 is a number a double can hold, yet it is refused: being readable as a number is not
    // enough, the amount must also be within range.
    const QVector<Product> absurd{{{Catalogue::Key, a}, {u"进价"_s, u"1e300"_s}}};
    EXPECT_THROW(catalogue.save(absurd), UserError);
    // The grouping commas are not what is refused, since " 1,234.5 " is accepted below. The value
    // 9·10^15 itself is too large, though a double still holds it exactly.
    const QVector<Product> huge{{{Catalogue::Key, a}, {u"进价"_s, u"9,000,000,000,000,000"_s}}};
    EXPECT_THROW(catalogue.save(huge), UserError);
    // After four refused saves the product still has its seeded specification and no row was
    // added.
    EXPECT_EQ(catalogue.product(a).value(u"规格型号"_s), u"水晶相册"_s);
    EXPECT_EQ(productCount(db()), 5);

    // Numbers typed as text are read as an operator types them; an emptied one is no value.
    const QVector<qint64> keys = catalogue.save({
        {{Catalogue::Key, a},
         {u"规格型号"_s, u"新规格"_s},
         {u"制作费"_s, u" 1,234.5 "_s},
         {u"出片费"_s, u""_s},
         {u"备注"_s, u"说明 '%_\""_s}},
        {{u"商品编号"_s, u"N1"_s}, {u"设计费"_s, u"３"_s}, {u"折扣"_s, 90.0}},
        {}, // a new product left blank
    });
    // One key comes back for each row given, in the same order. A row with a key updates that
    // product, a row without one inserts, and a blank row gives -1 so that the later positions
    // still match.
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys.at(0), a);
    EXPECT_EQ(keys.at(2), -1);
    const Product changed = catalogue.product(a);
    EXPECT_EQ(changed.value(u"规格型号"_s), u"新规格"_s);
    // The outer blanks and the grouping comma are dropped: " 1,234.5 " is stored as 1234.5.
    EXPECT_EQ(changed.value(u"制作费"_s).toDouble(), 1234.5);
    // This product started with 12.5 here. Giving an empty text clears the value to null, unlike
    // leaving the field out, which keeps it.
    EXPECT_TRUE(changed.value(u"出片费"_s).isNull());
    EXPECT_EQ(changed.value(u"备注"_s), u"说明 '%_\""_s);
    EXPECT_EQ(changed.value(u"名称"_s), u"星光影楼"_s); // fields not given stay
    const Product added = catalogue.product(keys.at(1));
    EXPECT_EQ(added.value(u"商品编号"_s), u"N1"_s);
    // The full-width digit "３", as a Chinese input method types it, is read as 3.
    EXPECT_EQ(added.value(u"设计费"_s).toDouble(), 3.0);
    EXPECT_EQ(added.value(u"折扣"_s).toDouble(), 90.0);
    // Five plus N1; the blank row added nothing.
    EXPECT_EQ(productCount(db()), 6);

    catalogue.remove(keys.at(1));
    EXPECT_TRUE(catalogue.product(keys.at(1)).isEmpty());
    EXPECT_EQ(productCount(db()), 5);
}

// Two threads update the same rows in opposite orders, the usual recipe for a deadlock: each could
// hold a row the other one waits for. Both must still finish all their saves without a database
// error.
TEST_P(CatalogueTest, TwoWorkstationsSavingTheSameProductsInOppositeOrdersBothSave)
{
    QVector<qint64> keys;
    for (const Product &p : Catalogue(db()).list(CatalogueQuery::find(QString())))
        keys << p.value(Catalogue::Key).toLongLong();
    ASSERT_GE(keys.size(), 3);
    const qint64 before = productCount(db());
    constexpr int saves = 30;
    // One slot for each thread, so they write without a lock; the main thread reads them only
    // after both joins.
    std::vector<std::string> errors(2);
    // Holds both threads until each has its connection, so that their saves overlap instead of
    // running one after the other.
    std::latch start(2);
    const auto workstation = [&](int w) {
        try {
            std::unique_ptr<velmora::data::Database> mine;
            try {
                // Each thread opens its own connection, because a Qt SQL connection may be used
                // only in the thread that created it.
                mine = store().openAnother();
            } catch (...) {
                // A thread that could not connect still counts down; otherwise the other one would
                // wait at the latch forever.
                start.count_down();
                throw;
            }
            start.arrive_and_wait();
            Catalogue catalogue(*mine);
            for (int i = 0; i < saves; ++i) {
                QVector<Product> rows;
                // The text differs in each pass, for example "1-7" for thread 1 in pass 7, so that
                // every save has a real change to write to the shared rows.
                for (const qint64 key : keys)
                    rows.append({{Catalogue::Key, key}, {u"备注"_s, u"%1-%2"_s.arg(w).arg(i)}});
                // Thread 0 goes through the keys forwards and thread 1 backwards. This reversal is
                // what creates the conflict, so the test proves little without it.
                if (w == 1)
                    std::reverse(rows.begin(), rows.end());
                // Appended after the reversal so that the new product is last for both threads,
                // which the checks on the returned keys rely on.
                rows.append({{u"商品编号"_s, u"W%1-%2"_s.arg(w).arg(i)}});
                // Keys come back in the order of the rows given, the new product's last.
                const QVector<qint64> saved = catalogue.save(rows);
                for (int r = 0; r < keys.size(); ++r)
                    EXPECT_EQ(saved.at(r), rows.at(r).value(Catalogue::Key).toLongLong());
                EXPECT_GT(saved.last(), 0);
            }
        } catch (const velmora::data::DbError &e) {
            errors[w] = e.message().toStdString();
        }
    };
    std::thread a(workstation, 0), b(workstation, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], std::string());
    EXPECT_EQ(errors[1], std::string());
    // Each pass of each thread adds one product: 5 + 2 · 30 = 65 rows if no save was lost or
    // stored twice.
    EXPECT_EQ(productCount(db()), before + 2 * saves);
}

TEST_P(CatalogueTest, DeliveryPickChecksTheCustomersListAndFillsTheLine)
{
    // Puts A123 on the list of one customer only. The same code asked for another customer must
    // then be refused, which shows that both values are compared.
    db().exec(SqlText(u"INSERT INTO cust_sp (\"商品编号\", \"客户名称\") VALUES (:c, :k)"_s)
                  .bind(u"c"_s, u"A123"_s)
                  .bind(u"k"_s, u"星光影楼"_s));
    Catalogue catalogue(db());
    EXPECT_TRUE(catalogue.onDeliveryList(u"A123"_s, u"星光影楼"_s));
    EXPECT_FALSE(catalogue.onDeliveryList(u"A123"_s, u"大华影楼"_s));
    EXPECT_FALSE(catalogue.onDeliveryList(u"A12"_s, u"星光影楼"_s)); // equal, not contained

    // Has more fields than a purchase line takes: 出片尺寸, 出片费, 制作费, 设计费 and 售价 must not be carried
    // over.
    const Product p{{u"商品编号"_s, u"A123"_s},
                    {u"名称"_s, u"星光影楼"_s},
                    {u"规格型号"_s, u"水晶相册"_s},
                    {u"出片尺寸"_s, u"80×180cm"_s},
                    {u"类别"_s, u"6寸"_s},
                    {u"单位"_s, u"本"_s},
                    {u"产地"_s, u"广州"_s},
                    {u"出片费"_s, 12.5},
                    {u"制作费"_s, 30.0},
                    {u"设计费"_s, 5.0},
                    {u"进价"_s, 8.0},
                    {u"折扣"_s, 95.0},
                    {u"售价"_s, 99.0}};
    // The delivery list's own fill (DeliveryList::withProduct) is tested with the list.

    const QVariantMap purchase{{u"商品编号"_s, u"A123"_s}, {u"名称"_s, u"星光影楼"_s},
                               {u"类别"_s, u"6寸"_s},      {u"规格型号"_s, u"水晶相册"_s},
                               {u"单位"_s, u"本"_s},       {u"进价"_s, 8.0},
                               {u"折扣"_s, 95.0},          {u"产地"_s, u"广州"_s}};
    // Whole maps are compared, so a field too many fails just as a missing one does.
    EXPECT_EQ(Catalogue::purchaseFill(p), purchase);
}

TEST_P(CatalogueTest, PictureIsStoredAsABoundedPngAndCleared)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(u"photo.jpg"_s);
    QImage image(2000, 1000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(big, "JPG"));
    // The name ends in .png but the content is plain text, so a check of the extension alone would
    // let it through.
    const QString notImage = dir.filePath(u"fake.png"_s);
    QFile f(notImage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing writes the buffered bytes to disk before the file is read back by its path.
    f.close();

    const QByteArray png = velmora::ui::pngFromImageFile(big, Catalogue::MaxPictureSide);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_THROW(velmora::ui::pngFromImageFile(notImage, Catalogue::MaxPictureSide), UserError);
    EXPECT_THROW(velmora::ui::pngFromImageFile(dir.filePath(u"missing.png"_s), Catalogue::MaxPictureSide),
                 UserError);

    Catalogue catalogue(db());
    const qint64 a =
        catalogue.list(CatalogueQuery::find(u"A123"_s)).first().value(Catalogue::Key).toLongLong();
    catalogue.save({{{Catalogue::Key, a}, {Catalogue::Picture, png}}});
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(catalogue.picture(a)));
    // The longer side comes down from 2000 to 1024 and the other keeps the proportion: 1000 · 1024
    // / 2000 = 512.
    EXPECT_EQ(stored.size(), QSize(1024, 512));

    // The field is present with a null value, which clears the picture. Leaving the field out
    // would keep it, as with the other fields of a save.
    catalogue.save(
        {{{Catalogue::Key, a}, {Catalogue::Picture, QVariant(QMetaType::fromType<QByteArray>())}}});
    EXPECT_TRUE(catalogue.picture(a).isEmpty());
}

TEST_P(CatalogueTest, ExportWritesOnlyTheShownColumnsWithTitlesWithoutBlanks)
{
    QTemporaryDir dir;
    const QVector<CatalogueColumn> shown{
        {u"商品编号"_s, u"编号/条码"_s}, {u"名称"_s, u"客 户"_s}, {u"出片费"_s, u" 出片费 "_s}};
    // The first row has a 进价 that is not among the shown columns and must not reach the sheet. The
    // second has no 名称, and its fee is a text, as an edited cell may hold it.
    const QVector<QVariantMap> rows{
        {{u"商品编号"_s, u"A123"_s}, {u"名称"_s, u"星光影楼"_s}, {u"出片费"_s, 12.5}, {u"进价"_s, 3.0}},
        {{u"商品编号"_s, u"B_1"_s}, {u"出片费"_s, u"0.1"_s}},
    };
    velmora::office::ExportOptions options;
    options.folder = dir.path();
    // Stands in for opening the finished workbook, so the test starts no spreadsheet program.
    options.open = [](const QString &) { return false; };
    const velmora::office::ExportResult result = Catalogue::exportList(shown, rows, options);
    EXPECT_EQ(result.records, 2);

    velmora::office::WorkbookReader reader;
    const QStringList sheets = reader.sheetNames(result.filePath);
    ASSERT_FALSE(sheets.isEmpty());
    const velmora::office::Sheet sheet = reader.read(result.filePath, sheets.first());
    // The reader takes the first row (the title in C1) as the column names.
    ASSERT_GE(sheet.columns.size(), 3);
    EXPECT_EQ(sheet.columns.at(2), u"货品资料"_s);
    // Three rows remain below the title: the column titles and the two products.
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows.at(0), (QVariantList{u"编号/条码"_s, u"客户"_s, u"出片费"_s}));
    EXPECT_EQ(sheet.rows.at(1), (QVariantList{u"A123"_s, u"星光影楼"_s, u"12.5"_s}));
    // The missing name comes back as an empty cell, so the fee stays in the third column.
    EXPECT_EQ(sheet.rows.at(2), (QVariantList{u"B_1"_s, QVariant(), u"0.1"_s}));
}

// Writes a workbook for the import (a .csv is read like a sheet named like the file).
QString writeSheet(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Written as UTF-8 because the titles and values are Chinese. The file is closed when f goes
    // out of scope, before the caller imports it.
    f.write(text.toUtf8());
    return path;
}

TEST_P(CatalogueTest, ImportSkipsExistingCodesAndKeepsRowsBeforeAnError)
{
    QTemporaryDir dir;
    Catalogue catalogue(db());
    QVector<std::pair<qsizetype, qsizetype>> steps;
    const auto progress = [&](qsizetype done, qsizetype total) { steps.append({done, total}); };

    // The amount 1,200.5 is in quotes because its comma would otherwise split it into two cells.
    // The last column has a title the catalogue does not know, which must not stop the import.
    const QString good = writeSheet(dir, u"产品.csv"_s,
                                    u"商品编号,名称,规格型号,出片费,拼音码,不认识的栏目\n"
                                    u"A123,改过的名字,,1,,x\n"
                                    u"N1,新客户,海报,\"1,200.5\",hb,y\n"
                                    u"N1,重复的行,,2,,\n"
                                    u",没有编号,,,,\n"_s);
    const velmora::office::ImportResult ok = catalogue.importFile(good, progress);
    EXPECT_TRUE(ok.ok) << ok.detail.toStdString();
    EXPECT_EQ(ok.message, u"导入操作成功！"_s);
    // N1 and the row without a code are added. A123 is skipped because it was there before, and
    // the second N1 because the first had just been added.
    EXPECT_EQ(ok.appended, 2);
    EXPECT_EQ(ok.skipped, 2);
    // The progress counts the rows dealt with, skipped ones included, so it ends at 4 of 4
    // although only two were added.
    EXPECT_EQ(steps.last(), (std::pair<qsizetype, qsizetype>{4, 4}));
    // A skipped row does not update the existing product: the name 改过的名字 is ignored.
    EXPECT_EQ(catalogue.list(CatalogueQuery::find(u"A123"_s)).first().value(u"名称"_s), u"星光影楼"_s);
    const Product n1 = catalogue.list(CatalogueQuery::find(u"N1"_s)).first();
    EXPECT_EQ(n1.value(u"名称"_s), u"新客户"_s);
    EXPECT_EQ(n1.value(u"出片费"_s).toDouble(), 1200.5);
    EXPECT_EQ(n1.value(u"拼音码"_s), u"hb"_s);
    EXPECT_EQ(productCount(db()), 7);

    // A text in a number column stops the import; the rows before it stay.
    const QString bad = writeSheet(dir, u"产品2.csv"_s, u"商品编号,出片费\nM1,1\nM2,二元\nM3,3\n"_s);
    const velmora::office::ImportResult failed = catalogue.importFile(bad);
    EXPECT_FALSE(failed.ok);
    // The row number counts lines of the file with the title line as 1, so M1 is row 2 and the
    // faulty M2 is row 3.
    EXPECT_EQ(failed.message, u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致\r\r第3行: "
                              u"出片费必须输入数字,“二元”不是数字!"_s);
    EXPECT_EQ(failed.caption, u"错误提示"_s);
    // Unlike save(), an import is not undone as a whole: M1 stays, M2 is refused and M3 is never
    // reached.
    EXPECT_EQ(failed.appended, 1);
    EXPECT_EQ(codes(catalogue.list(CatalogueQuery::find(u"M1"_s))), QStringList{u"M1"_s});
    EXPECT_TRUE(catalogue.list(CatalogueQuery::find(u"M2"_s)).isEmpty());
    EXPECT_TRUE(catalogue.list(CatalogueQuery::find(u"M3"_s)).isEmpty());

    // Without a 商品编号 column nothing can be checked, so nothing is added.
    const QString noCode = writeSheet(dir, u"产品3.csv"_s, u"名称,出片费\n某客户,1\n"_s);
    EXPECT_FALSE(catalogue.importFile(noCode).ok);
    // Seven after the first file plus M1; the file without codes added nothing.
    EXPECT_EQ(productCount(db()), 8);
}

TEST_P(CatalogueTest, ItsOwnExportImportsBack)
{
    QTemporaryDir dir;
    Catalogue catalogue(db());
    // The shown columns as the list has them, plus the hidden 类别 shown too: two
    // columns titled 出片尺寸, in list order.
    QVector<CatalogueColumn> shown;
    // The hidden 类别 is added so that the sheet has two columns with the same title. The import
    // then cannot go by title alone, and the values 80×180cm and 6寸 would show it if they were
    // swapped.
    for (const CatalogueColumn &c : Catalogue::columns())
        if (c.visible || c.field == u"类别"_s)
            shown.append(c);
    QVector<Product> rows = catalogue.list(CatalogueQuery::find(u"A123"_s));
    rows += catalogue.list(CatalogueQuery::find(u"C%2"_s));
    // This product exists only in the export. Its values are easily damaged on the way through a
    // spreadsheet: a code with leading zeros, a fraction with no exact binary form, and a round
    // million that could be written with an exponent.
    rows.append(
        {{u"商品编号"_s, u"0012"_s}, {u"名称"_s, u"新客户"_s}, {u"出片费"_s, 0.1}, {u"制作费"_s, 1e6}});
    velmora::office::ExportOptions options;
    options.folder = dir.path();
    options.open = [](const QString &) { return false; };
    const QString exported = Catalogue::exportList(shown, rows, options).filePath;

    // The file comes back under the name the spreadsheet saved it with.
    const QString saved = dir.filePath(u"我的产品.xlsx"_s);
    ASSERT_TRUE(QFile::rename(exported, saved));
    // With A123 gone, it and 0012 are new to the import while C%2 still exists, hence two added
    // and one skipped.
    db().exec(SqlText(u"delete from sp where \"商品编号\" = 'A123'"_s));
    const velmora::office::ImportResult result = catalogue.importFile(saved);
    EXPECT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(result.appended, 2);
    EXPECT_EQ(result.skipped, 1);

    const QVector<Product> back = catalogue.list(CatalogueQuery::find(u"A123"_s));
    ASSERT_EQ(back.size(), 1);
    const Product &a = back.first();
    // rows was read before the deletion, so this compares the imported product with the original
    // values.
    for (const QString &f :
         {u"名称"_s, u"规格型号"_s, u"出片尺寸"_s, u"类别"_s, u"出片费"_s, u"拼音码"_s, u"五笔码"_s})
        EXPECT_EQ(a.value(f), rows.first().value(f)) << f.toStdString();
    EXPECT_TRUE(a.value(u"库存"_s).isNull()) << "a column not exported is not invented";
    const Product zero = catalogue.list(CatalogueQuery::find(u"0012"_s)).first();
    EXPECT_EQ(zero.value(u"商品编号"_s), u"0012"_s) << "a code keeps its zeros";
    EXPECT_EQ(zero.value(u"出片费"_s).toDouble(), 0.1);
    EXPECT_EQ(zero.value(u"制作费"_s).toDouble(), 1e6);
}

TEST_P(CatalogueTest, ImportErrorNamesTheRow)
{
    QTemporaryDir dir;
    Catalogue catalogue(db());
    // The blank line has no product but still counts as a row: titles 1, M1 2, blank 3, M2 4. The
    // message must name row 4, where the operator finds the error in the sheet.
    const QString path = writeSheet(dir, u"产品.csv"_s, u"编号/条码,客户,出片费\nM1,甲,1\n\nM2,乙,二元\n"_s);
    const velmora::office::ImportResult failed = catalogue.importFile(path);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致"
                              u"\r\r第4行: 出片费必须输入数字,“二元”不是数字!"_s);
    // A hand-made sheet may use the list's titles too.
    EXPECT_EQ(catalogue.list(CatalogueQuery::find(u"M1"_s)).first().value(u"名称"_s), u"甲"_s);
}

} // namespace

VELMORA_INSTANTIATE_ENGINES(CatalogueTest);
