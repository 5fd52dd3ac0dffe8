// The catalogue list read in pages by value: every product once, in the list's order,
// whatever the column sorted on, and products added or deleted between two pages neither
// repeat nor shift the others.
#include "data/Database.h"
#include "stock/Catalogue.h"
#include "stock/CatalogueEditBuffer.h"
#include "support/TestDatabase.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::stock::Catalogue;
using velmora::stock::CatalogueEditBuffer;
using velmora::stock::CatalogueQuery;
using velmora::stock::Product;

namespace {

qint64 addProduct(velmora::data::Database &db, const QVariantMap &fields)
{
    QStringList cols;
    QStringList params;
    SqlText sql;
    int i = 0;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        cols << u'"' + it.key() + u'"';
        params << u":p"_s + QString::number(i);
        sql.bind(u"p"_s + QString::number(i++), it.value());
    }
    sql.add(u"INSERT INTO sp ("_s + cols.join(u", "_s) + u") VALUES ("_s + params.join(u", "_s) + u")"_s);
    return db.insert(sql, u"编号"_s).toLongLong();
}

QVector<qint64> keysOf(const QVector<Product> &rows)
{
    QVector<qint64> out;
    for (const Product &p : rows)
        out << p.value(Catalogue::Key).toLongLong();
    return out;
}

// Reads the query page by page, each page after the last product of the one before.
QVector<Product> readInPages(Catalogue &catalogue, CatalogueQuery query, int pageSize)
{
    QVector<Product> all;
    query.limit = pageSize;
    for (;;) {
        const QVector<Product> page = catalogue.list(query);
        all += page;
        if (page.size() < pageSize)
            return all;
        query.after = page.constLast();
    }
}

class CataloguePagingTest : public velmora::test::DbEngineTest {
  protected:
    void SetUpStore() override
    {
        // Equal names, stocks and codes in runs that cross the pages of three, empty and
        // missing values, and prices with decimals that have no exact binary form.
        struct Row {
            QVariant code, name, stock, price;
        };
        const QVariant none;
        const QVector<Row> rows{
            {u"B2"_s, u"大华影楼"_s, 5.0, 1.1},  {u"A1"_s, u"阿里广告"_s, 5.0, 2.2},
            {u"B2"_s, u"大华影楼"_s, none, 1.1}, {u"C3"_s, none, 5.0, none},
            {u"A1"_s, u"星光影楼"_s, 0.0, 0.3},  {u""_s, u"大华影楼"_s, -1.5, 1.1},
            {none, u"宏图装饰"_s, 5.0, 0.3},     {u"B2"_s, u""_s, none, 2.2},
            {u"D4"_s, u"大华影楼"_s, 5.0, 1.1},  {u"a1"_s, u"阿里广告"_s, 7.25, none},
            {u"E5"_s, u"宏图装饰"_s, 0.0, 1.1},  {u"B2"_s, u"星光影楼"_s, 5.0, 0.3},
            {u"F6"_s, u"大华影楼"_s, 0.0, 2.2},
        };
        for (const Row &r : rows) {
            QVariantMap fields;
            const auto put = [&](const QString &field, const QVariant &v) {
                if (v.isValid())
                    fields.insert(field, v);
            };
            put(u"商品编号"_s, r.code);
            put(u"名称"_s, r.name);
            put(u"库存"_s, r.stock);
            put(u"售价"_s, r.price);
            fields.insert(u"规格型号"_s, u"写真"_s); // every product matches the smart find
            addProduct(db(), fields);
        }
    }
};

TEST_P(CataloguePagingTest, PagesHoldEveryProductOnceInTheListOrder)
{
    Catalogue catalogue(db());
    struct Case {
        const char *what;
        bool smartFind;
        QString field;
        Qt::SortOrder order;
    };
    const QVector<Case> cases{
        {"by name before any find", false, {}, Qt::AscendingOrder},
        {"smart find by number", true, {}, Qt::AscendingOrder},
        {"name up", true, u"名称"_s, Qt::AscendingOrder},
        {"name down", true, u"名称"_s, Qt::DescendingOrder},
        {"stock up", true, u"库存"_s, Qt::AscendingOrder},
        {"stock down", true, u"库存"_s, Qt::DescendingOrder},
        {"money up", false, u"售价"_s, Qt::AscendingOrder},
        {"money down", false, u"售价"_s, Qt::DescendingOrder},
        {"code up", true, u"商品编号"_s, Qt::AscendingOrder},
        {"code down", false, u"商品编号"_s, Qt::DescendingOrder},
    };
    for (const Case &c : cases) {
        CatalogueQuery query;
        query.smartFind = c.smartFind;
        query.text = c.smartFind ? u"写"_s : QString();
        query.sortField = c.field;
        query.sortOrder = c.order;
        const QVector<qint64> whole = keysOf(catalogue.list(query));
        ASSERT_EQ(whole.size(), 13) << c.what;
        for (int pageSize : {1, 3, 5}) {
            const QVector<qint64> paged = keysOf(readInPages(catalogue, query, pageSize));
            EXPECT_EQ(paged, whole) << c.what << ", pages of " << pageSize;
        }
    }
}

TEST_P(CataloguePagingTest, ChangesBetweenPagesNeitherRepeatNorShiftTheRest)
{
    Catalogue catalogue(db());
    CatalogueQuery query; // by name, in pinyin order
    query.limit = 4;
    const QVector<Product> first = catalogue.list(query);
    ASSERT_EQ(first.size(), 4);
    const QVector<qint64> before = keysOf(catalogue.list({}));

    // The last product shown goes, one arrives ahead of the page read (阿 before 阿里) and
    // one behind it (张 sorts last).
    catalogue.remove(first.constLast().value(Catalogue::Key).toLongLong());
    addProduct(db(), {{u"名称"_s, u"阿"_s}, {u"商品编号"_s, u"N1"_s}});
    const qint64 behind = addProduct(db(), {{u"名称"_s, u"张记"_s}, {u"商品编号"_s, u"N2"_s}});

    CatalogueQuery next;
    next.after = first.constLast();
    const QVector<qint64> rest = keysOf(readInPages(catalogue, next, 3));
    EXPECT_EQ(rest, before.mid(4) + QVector<qint64>{behind});
}

TEST_P(CataloguePagingTest, ExportStreamsEveryProductWithPendingEditsThenTheNewRows)
{
    Catalogue catalogue(db());
    CatalogueEditBuffer buffer(catalogue);
    CatalogueQuery first;
    first.limit = 2; // only a page is held; the export still takes every product
    const QVector<QVariantMap> shown = buffer.rowsFor(catalogue.list(first));
    buffer.recordEdit(1, u"名称"_s, u"改过"_s);
    buffer.recordEdit(buffer.addNew(), u"商品编号"_s, u"NEW"_s);

    const auto next = buffer.shownRows(catalogue.read({}));
    QVector<QVariantMap> rows;
    for (QVariantMap row; next(row);)
        rows << row;
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows.at(1).value(Catalogue::Key), shown.at(1).value(Catalogue::Key));
    EXPECT_EQ(rows.at(1).value(u"名称"_s), u"改过"_s);
    EXPECT_EQ(rows.constLast().value(u"商品编号"_s), u"NEW"_s);
    QSet<qint64> keys;
    for (int i = 0; i < 13; ++i)
        keys.insert(rows.at(i).value(Catalogue::Key).toLongLong());
    EXPECT_EQ(keys.size(), 13);
}

VELMORA_INSTANTIATE_ENGINES(CataloguePagingTest);

} // namespace
