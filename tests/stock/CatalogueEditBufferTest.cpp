// The catalogue list's pending edits without the window: what the list shows, what a
// save writes and which key each row holds afterwards, deletes, and a refused value.
#include "stock/CatalogueEditBuffer.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "stock/Catalogue.h"
#include "support/TestDatabase.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::stock::Catalogue;
using velmora::stock::CatalogueEditBuffer;
using velmora::stock::CatalogueQuery;

namespace {

const QString Code = u"商品编号"_s;
const QString Fee = u"制作费"_s;

class CatalogueEditBufferTest : public velmora::test::DbTest {
  protected:
    void SetUpStore() override
    {
        catalogue.emplace(db());
        buffer.emplace(*catalogue);
        // Named so that the list's order (by 名称) is P1, P2.
        for (const auto &[code, fee] : {std::pair{u"P1"_s, 2.0}, std::pair{u"P2"_s, 0.5}})
            db().exec(SqlText(u"INSERT INTO sp (\"商品编号\", \"名称\", \"制作费\") VALUES (:c, :n, :f)"_s)
                          .bind(u"c"_s, code)
                          .bind(u"n"_s, code)
                          .bind(u"f"_s, fee));
        load();
    }

    // Reads the list again, as the window does after every change of query and save.
    void load() { m_rows = buffer->rowsFor(catalogue->list(CatalogueQuery{})); }

    int rowOf(const QString &code) const
    {
        for (int r = 0; r < m_rows.size(); ++r)
            if (m_rows.at(r).value(Code) == code)
                return r;
        return -1;
    }

    qint64 keyOfCode(const QString &code)
    {
        return db()
            .scalar(SqlText(u"SELECT \"编号\" FROM sp WHERE \"商品编号\" = :c"_s).bind(u"c"_s, code))
            .toLongLong();
    }

    double storedFee(const QString &code)
    {
        return db()
            .scalar(SqlText(u"SELECT \"制作费\" FROM sp WHERE \"商品编号\" = :c"_s).bind(u"c"_s, code))
            .toDouble();
    }

    qint64 productCount() { return db().scalar(SqlText(u"SELECT count(*) FROM sp"_s)).toLongLong(); }

    std::optional<Catalogue> catalogue;
    std::optional<CatalogueEditBuffer> buffer;
    QVector<QVariantMap> m_rows;
};

TEST_F(CatalogueEditBufferTest, EditsAndNewRowsWaitForTheSaveWhichGivesEachRowItsKey)
{
    ASSERT_EQ(buffer->storedCount(), 2);
    EXPECT_EQ(m_rows.at(rowOf(u"P2"_s)).value(Fee), u"0.5"_s) << "numbers are shown as text";
    const int p1 = rowOf(u"P1"_s);
    EXPECT_EQ(buffer->keyOf(p1), keyOfCode(u"P1"_s));

    buffer->recordEdit(p1, Fee, u"3.5"_s);
    const int added = buffer->addNew();
    EXPECT_EQ(added, 2);
    buffer->recordEdit(added, Code, u"N1"_s);
    buffer->addNew(); // left empty: never stored
    EXPECT_EQ(buffer->keyOf(added), -1);
    EXPECT_TRUE(buffer->hasPending());

    // Reading the list again keeps the pending values on top of the stored ones.
    load();
    ASSERT_EQ(m_rows.size(), 4);
    EXPECT_EQ(m_rows.at(rowOf(u"P1"_s)).value(Fee), u"3.5"_s);
    EXPECT_EQ(m_rows.at(2).value(Code), u"N1"_s);
    EXPECT_EQ(storedFee(u"P1"_s), 2.0) << "nothing written before the save";

    // The key the current row holds after saving: the new product's own.
    const qint64 key = buffer->save(added);
    EXPECT_EQ(key, keyOfCode(u"N1"_s));
    EXPECT_GT(key, 0);
    EXPECT_FALSE(buffer->hasPending());
    EXPECT_EQ(storedFee(u"P1"_s), 3.5);
    EXPECT_EQ(productCount(), 3);
    load();
    EXPECT_EQ(buffer->storedCount(), 3);
    EXPECT_EQ(buffer->rowOfKey(key), rowOf(u"N1"_s));

    // A stored row keeps its key; no row has none.
    buffer->recordEdit(rowOf(u"P2"_s), Fee, u"1"_s);
    EXPECT_EQ(buffer->save(rowOf(u"P2"_s)), keyOfCode(u"P2"_s));
    EXPECT_EQ(buffer->save(-1), -1);
}

TEST_F(CatalogueEditBufferTest, ARefusedValueWritesNothingAndStaysToBeCorrected)
{
    const int p1 = rowOf(u"P1"_s);
    buffer->recordEdit(p1, Fee, u"一元"_s);
    buffer->recordEdit(rowOf(u"P2"_s), Fee, u"9"_s);
    const int added = buffer->addNew();
    buffer->recordEdit(added, Code, u"N1"_s);
    try {
        buffer->save(p1);
        FAIL() << "a text fee was saved";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"制作费必须输入数字,“一元”不是数字!"_s);
    }
    EXPECT_EQ(storedFee(u"P2"_s), 0.5) << "one refusal writes nothing";
    EXPECT_EQ(productCount(), 2);
    load();
    EXPECT_EQ(m_rows.at(rowOf(u"P1"_s)).value(Fee), u"一元"_s) << "the text typed is kept";
    EXPECT_EQ(m_rows.at(added).value(Code), u"N1"_s);

    buffer->recordEdit(p1, Fee, u"4"_s);
    buffer->save(p1);
    EXPECT_EQ(storedFee(u"P1"_s), 4.0);
    EXPECT_EQ(storedFee(u"P2"_s), 9.0);
    EXPECT_EQ(productCount(), 3);
}

TEST_F(CatalogueEditBufferTest, DeletesAndCodeEntryKeepRowsAndKeysInStep)
{
    const int p1 = rowOf(u"P1"_s);
    const qint64 p2Key = keyOfCode(u"P2"_s);
    buffer->recordEdit(p1, Fee, u"7"_s);
    const int added = buffer->addNew();
    buffer->recordEdit(added, Code, u"N1"_s);

    // A product entered by its code is stored at once and joins the stored rows, ahead
    // of the new ones; the new row's edits follow it to its new place.
    const auto coded = buffer->addByCode(u" X9 "_s);
    ASSERT_TRUE(coded);
    EXPECT_EQ(coded->first, 2);
    EXPECT_EQ(coded->second.value(Code), u"X9"_s);
    EXPECT_EQ(buffer->keyOf(2), keyOfCode(u"X9"_s));
    buffer->recordEdit(3, Fee, u"5"_s);
    EXPECT_FALSE(buffer->addByCode(u"  "_s));
    EXPECT_THROW(buffer->addByCode(u"X9"_s), UserError);

    // Deleting a stored row is immediate and takes its pending edit along; the rows
    // after it move up with their keys.
    buffer->remove(p1);
    EXPECT_EQ(productCount(), 2);
    EXPECT_EQ(buffer->storedCount(), 2);
    EXPECT_EQ(buffer->keyOf(buffer->rowOfKey(p2Key)), p2Key);
    EXPECT_EQ(buffer->keyOf(1), keyOfCode(u"X9"_s));

    const qint64 key = buffer->save(2);
    EXPECT_EQ(key, keyOfCode(u"N1"_s));
    EXPECT_EQ(storedFee(u"N1"_s), 5.0);
    EXPECT_EQ(productCount(), 3);
    EXPECT_EQ(keyOfCode(u"P1"_s), 0) << "the deleted product's edit was not written back";

    // A new row deleted before the save is never written.
    load();
    const int empty = buffer->addNew();
    buffer->recordEdit(empty, Code, u"N2"_s);
    buffer->remove(empty);
    EXPECT_FALSE(buffer->hasPending());
}

} // namespace
