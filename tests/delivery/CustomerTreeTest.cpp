// The customer tree service: loading, adding, renaming, deleting and moving customers.
#include "delivery/CustomerTree.h"
#include "core/QStringPrinter.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::delivery::CustomerNode;
using velmora::delivery::CustomerTree;

namespace {

// Checks the customer tree service against real tables, once for each database engine the suite is
// instantiated with. Tests mostly store their rows with plain SQL, call the service and read the
// result back with plain SQL again, so a mistake in the service cannot hide itself. Customers are
// told apart by psid and linked by FatherId, where 0 means the top level; several tests store the
// same name twice to prove that a name never stands in for the key. Refusals arrive as UserError,
// while blank names and vanished customers give an empty or false result.
class CustomerTreeTest : public velmora::test::DbEngineTest {
  protected:
    // Built on first use and kept for the whole test. Rows stored afterwards are still seen,
    // because loadAll reads the table again: the depth-first test loads an empty tree before it
    // inserts.
    CustomerTree &tree()
    {
        if (!m_tree)
            m_tree = std::make_unique<CustomerTree>(db());
        return *m_tree;
    }

    // A customer stored directly, as another copy of the program or an old database has it.
    qint64 addRow(const QString &name, qint64 father)
    {
        // Nothing is trimmed or checked on this path, so a test can store a parent key such as
        // 999999 that no customer has.
        return db()
            .insert(SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (:f, :n)"_s)
                        .bind(u"f"_s, father)
                        .bind(u"n"_s, name),
                    u"psid"_s)
            .toLongLong();
    }
    // A working-list row: picked from the catalogue when psid is given, else by name only.
    void addListRow(const QString &customer, std::optional<qint64> psid)
    {
        // Without a key a Null typed as a 64-bit integer is bound, not 0, so the row belongs to no
        // customer by key.
        db().exec(SqlText(u"INSERT INTO cust_sp (\"客户名称\", psid, \"数量\") VALUES (:n, :p, 1)"_s)
                      .bind(u"n"_s, customer)
                      .bind(u"p"_s, psid ? QVariant(*psid) : QVariant(QMetaType(QMetaType::LongLong))));
    }
    QString nameOf(qint64 psid)
    {
        return db()
            .scalar(SqlText(u"SELECT \"客户名称\" FROM cust WHERE psid = :p"_s).bind(u"p"_s, psid))
            .toString();
    }
    qint64 fatherOf(qint64 psid)
    {
        return db()
            .scalar(SqlText(u"SELECT FatherId FROM cust WHERE psid = :p"_s).bind(u"p"_s, psid))
            .toLongLong();
    }
    int count(const QString &sql, const QString &name = {})
    {
        // The default name is a null string and means that the statement has no :n to bind. An
        // empty but not null name would be bound.
        SqlText text(sql);
        if (!name.isNull())
            text.bind(u"n"_s, name);
        return db().scalar(text).toInt();
    }
    int customers() { return count(u"SELECT COUNT(*) FROM cust"_s); }
    // "name@depth" per node, in the order loadAll lists them.
    QStringList shape()
    {
        QStringList out;
        // The depth is the one the service worked out, so the checks cover both the order and the
        // level of each node.
        for (const CustomerNode &n : tree().loadAll())
            out << u"%1@%2"_s.arg(n.name).arg(n.depth);
        return out;
    }

  private:
    std::unique_ptr<CustomerTree> m_tree;
};

// normalizeName is static and needs no database, so this is a plain test that runs once and not
// for each engine. The limit counts characters, not bytes: 250 times 中 takes 750 bytes in UTF-8
// and is still accepted.
TEST(CustomerTreeName, IsTrimmedAndNeverCut)
{
    struct Case {
        QString typed;
        QString stored;
    } cases[] = {
        {u"  张三  "_s, u"张三"_s},
        {u"\t李四\t"_s, u"李四"_s},
        {u"　王五　"_s, u"王五"_s}, // full-width blanks
        {u"   "_s, QString()},
        {QString(), QString()},
        {u"O'Brien \"%_\\ 客户"_s, u"O'Brien \"%_\\ 客户"_s}, // quotes and wildcards kept as typed
        // The column holds 250 characters, Chinese or not, and blanks around do not count.
        {QString(250, u'中'), QString(250, u'中')},
        {u"  "_s + QString(250, u'x') + u"  "_s, QString(250, u'x')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CustomerTree::normalizeName(c.typed), c.stored) << c.typed.toStdString();

    // The length is taken after trimming: a blank and 251 letters are 252 characters typed, but
    // the message says 251.
    const struct {
        QString typed;
        QString message;
    } refused[] = {
        {QString(300, u'中'), u"客户名称最多只能输入250个字符,现在是300个字符。"_s},
        {u" "_s + QString(251, u'x'), u"客户名称最多只能输入250个字符,现在是251个字符。"_s},
    };
    for (const auto &r : refused) {
        // ADD_FAILURE is reached only when nothing was thrown. An exception of another type is not
        // caught here and fails the test as well.
        try {
            CustomerTree::normalizeName(r.typed);
            ADD_FAILURE() << "a name of " << r.typed.size() << " characters was taken";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
}

TEST_P(CustomerTreeTest, LoadsDepthFirstWithChildrenInKeyOrder)
{
    // An empty table gives an empty list and no error.
    EXPECT_TRUE(tree().loadAll().isEmpty());
    const qint64 a = addRow(u"A"_s, 0);
    const qint64 b = addRow(u"B"_s, 0);
    const qint64 a1 = addRow(u"A1"_s, a);
    addRow(u"B1"_s, b);
    addRow(u"A11"_s, a1);
    addRow(u"A2"_s, a);
    // A11 was stored before A2 and B before A1, yet each child follows its parent, and only
    // siblings are ordered by key.
    EXPECT_EQ(shape(), (QStringList{u"A@0"_s, u"A1@1"_s, u"A11@2"_s, u"A2@1"_s, u"B@0"_s, u"B1@1"_s}));
}

TEST_P(CustomerTreeTest, ShowsLostAndLoopedCustomersAtTheTopLevel)
{
    const qint64 a = addRow(u"A"_s, 0);
    const qint64 orphan = addRow(u"孤儿"_s, 999999); // its parent row is gone
    addRow(u"孤儿下级"_s, orphan);
    const qint64 x = addRow(u"X"_s, 0);
    const qint64 y = addRow(u"Y"_s, x);
    // The loop needs an update, since Y's key is not known until Y has been stored under X. X and
    // Y are then each other's parent, and no top-level customer leads to them.
    db().exec(SqlText(u"UPDATE cust SET FatherId = :y WHERE psid = :x"_s).bind(u"y"_s, y).bind(u"x"_s, x));
    const qint64 self = addRow(u"自己"_s, 0);
    // The shortest loop, a customer that is its own parent.
    db().exec(SqlText(u"UPDATE cust SET FatherId = psid WHERE psid = :s"_s).bind(u"s"_s, self));
    addRow(u"A1"_s, a);

    // All seven rows are listed exactly once. The loop is cut at X, the one with the lower key,
    // and Y stays below it; the orphan keeps its own child at depth 1.
    EXPECT_EQ(shape(), (QStringList{u"A@0"_s, u"A1@1"_s, u"孤儿@0"_s, u"孤儿下级@1"_s, u"X@0"_s, u"Y@1"_s,
                                    u"自己@0"_s}));
    // Index 2 is the orphan. Only its depth is treated as top level; its FatherId is not rewritten
    // to 0.
    EXPECT_EQ(tree().loadAll().at(2).fatherId, 999999) << "the stored parent is kept";
}

TEST_P(CustomerTreeTest, AddsAtTheRightLevel)
{
    // A sub-customer with nothing selected is a top-level customer.
    const auto top = tree().addChild(std::nullopt, u"  总公司  "_s);
    // The result is an optional that is empty when nothing was added, so it has to be checked
    // before it is read.
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, u"总公司"_s);
    EXPECT_EQ(nameOf(top->psid), u"总公司"_s);
    EXPECT_EQ(fatherOf(top->psid), 0);

    const auto child = tree().addChild(top->psid, u"分公司"_s);
    ASSERT_TRUE(child);
    EXPECT_EQ(fatherOf(child->psid), top->psid);

    // A sibling takes the parent of the customer it is given: 分公司 lies under 总公司, so 分公司2 does
    // too.
    const auto sibling = tree().addSibling(child->psid, u"分公司2"_s);
    ASSERT_TRUE(sibling);
    EXPECT_EQ(fatherOf(sibling->psid), top->psid);

    const auto topSibling = tree().addSibling(top->psid, u"另一家"_s);
    ASSERT_TRUE(topSibling);
    EXPECT_EQ(fatherOf(topSibling->psid), 0);
    // With nothing selected there is no parent to copy, and the new customer goes to the top
    // level.
    const auto noSelection = tree().addSibling(std::nullopt, u"再一家"_s);
    ASSERT_TRUE(noSelection);
    EXPECT_EQ(noSelection->fatherId, 0);

    // A customer shown at the top level because its parent is gone gets top-level siblings.
    const qint64 orphan = addRow(u"孤儿"_s, 999999);
    const auto orphanSibling = tree().addSibling(orphan, u"孤儿同级"_s);
    ASSERT_TRUE(orphanSibling);
    // The orphan's dead key 999999 must not be copied, or the new customer would start out as an
    // orphan itself.
    EXPECT_EQ(fatherOf(orphanSibling->psid), 0);
}

TEST_P(CustomerTreeTest, BlankNamesAddAndRenameNothing)
{
    const qint64 a = addRow(u"A"_s, 0);
    const int before = customers();
    // A null string, plain blanks, and a mix of a full-width blank and a tab all count as blank.
    // Each call returns an empty result and does not throw.
    for (const QString &blank : {QString(), u"   "_s, u"　\t "_s}) {
        EXPECT_FALSE(tree().addChild(a, blank));
        EXPECT_FALSE(tree().addSibling(a, blank));
        EXPECT_FALSE(tree().rename(a, blank));
    }
    EXPECT_EQ(customers(), before);
    EXPECT_EQ(nameOf(a), u"A"_s);
}

TEST_P(CustomerTreeTest, StoresOddNamesAsValuesAndRefusesLongOnes)
{
    // Reading this name back unchanged shows that it travels as a bound value: pasted into the
    // statement, its quote would end the string early.
    const QString odd = u"张'三\"; DROP TABLE cust; -- 100%_"_s;
    const auto a = tree().addChild(std::nullopt, odd);
    ASSERT_TRUE(a);
    EXPECT_EQ(nameOf(a->psid), odd);
    const auto fullHan = tree().addSibling(a->psid, QString(250, u'客'));
    ASSERT_TRUE(fullHan);
    EXPECT_EQ(nameOf(fullHan->psid), QString(250, u'客')) << "a Chinese name fills the column uncut";

    // Too long: refused with the width message, nothing added or renamed.
    const QString tooLong(300, u'客');
    const QString message = u"客户名称最多只能输入250个字符,现在是300个字符。"_s;
    // The three ways a name can get in, each expected to refuse the same text with the same
    // message.
    const std::function<void()> attempts[] = {
        [&] { tree().addChild(std::nullopt, tooLong); },
        [&] { tree().addSibling(a->psid, tooLong); },
        [&] { tree().rename(a->psid, tooLong); },
    };
    for (const auto &attempt : attempts) {
        try {
            attempt();
            ADD_FAILURE() << "a 300-character name was taken";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // The rename was among the refused attempts, so the earlier name has to be there still.
    EXPECT_EQ(nameOf(a->psid), odd);
    // A lone wildcard is an ordinary name. The call returns the name as stored.
    EXPECT_EQ(tree().rename(a->psid, u"%"_s), u"%"_s);
    EXPECT_EQ(nameOf(a->psid), u"%"_s);
    // Only the odd name and the one of 250 characters are stored; the refused additions left no
    // row behind.
    EXPECT_EQ(customers(), 2);
}

TEST_P(CustomerTreeTest, RenameFollowsTheKeyNotTheName)
{
    // The same name is put on two customers, on list rows with and without a key, and on a saved
    // note, so an update that went by name would change too much and be noticed.
    const qint64 a = addRow(u"旧名"_s, 0);
    const qint64 twin = addRow(u"旧名"_s, 0); // another customer of the same name
    addListRow(u"旧名"_s, a);                 // picked from the catalogue for a
    addListRow(u"旧名"_s, std::nullopt);      // typed in without the catalogue
    db().exec(
        SqlText(u"INSERT INTO shd (\"送货单号\", \"客户名称\") VALUES ('S1', :n)"_s).bind(u"n"_s, u"旧名"_s));

    EXPECT_EQ(tree().rename(a, u"  新名 "_s), u"新名"_s);

    EXPECT_EQ(nameOf(a), u"新名"_s);
    EXPECT_EQ(nameOf(twin), u"旧名"_s);
    // The list row that carries a's key follows the rename, so the customer and its picked
    // products stay under one name.
    EXPECT_EQ(
        count(u"SELECT COUNT(*) FROM cust_sp WHERE \"客户名称\" = :n AND psid IS NOT NULL"_s, u"新名"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM cust_sp WHERE \"客户名称\" = :n AND psid IS NULL"_s, u"旧名"_s), 1)
        << "a row without the key keeps the old name";
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM shd WHERE \"客户名称\" = :n"_s, u"旧名"_s), 1)
        << "saved notes keep their name";
}

TEST_P(CustomerTreeTest, DeleteRefusals)
{
    const qint64 parent = addRow(u"上级"_s, 0);
    addRow(u"下级"_s, parent);
    const qint64 picked = addRow(u"有产品"_s, 0);
    addListRow(u"有产品"_s, picked);
    const int before = customers();

    // Each customer has just one reason to be refused: the first has a child but no list rows, the
    // second a list row but no child.
    struct Case {
        qint64 psid;
        QString message;
    } cases[] = {
        {parent, u"该客户下有下级客户,不能删除该客户"_s},
        {picked, u"该客户下有产品资料,不能删除该客户"_s},
    };
    for (const Case &c : cases) {
        try {
            tree().remove(c.psid);
            ADD_FAILURE() << "not refused: " << c.message.toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message);
            // Caption and icon travel with the error, so whoever shows it need not choose them.
            EXPECT_EQ(e.caption(), u"提示信息"_s);
            EXPECT_EQ(e.icon(), UserError::Icon::Warning);
        }
    }
    EXPECT_EQ(customers(), before);
}

TEST_P(CustomerTreeTest, DeleteIgnoresNameOnlyRowsAndSavedNotes)
{
    // Both customers have the same name. Only a list row with the psid of the one being deleted
    // may stop the delete, and neither row below has it.
    const qint64 keep = addRow(u"客户"_s, 0);
    const qint64 gone = addRow(u"客户"_s, 0);
    addListRow(u"客户"_s, std::nullopt); // carries only the name
    addListRow(u"客户"_s, keep);         // picked for the other customer of that name
    db().exec(
        SqlText(u"INSERT INTO shd (\"送货单号\", \"客户名称\") VALUES ('S1', :n)"_s).bind(u"n"_s, u"客户"_s));

    tree().remove(gone);

    EXPECT_EQ(customers(), 1);
    EXPECT_EQ(nameOf(keep), u"客户"_s);
    // The delete does not clean up by name either: both list rows and the note outlive the
    // customer.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM cust_sp"_s), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM shd"_s), 1);
}

TEST_P(CustomerTreeTest, MoveTakesTheWholeSubtree)
{
    const qint64 a = addRow(u"A"_s, 0);
    const qint64 b = addRow(u"B"_s, 0);
    const qint64 b1 = addRow(u"B1"_s, b);
    addRow(u"B11"_s, b1);
    addRow(u"A1"_s, a);

    // The first argument is the customer to move, the second its new parent.
    EXPECT_TRUE(tree().move(b, a));

    EXPECT_EQ(fatherOf(b), a);
    EXPECT_EQ(fatherOf(b1), b) << "descendants keep their parent keys";
    // B now comes before A1 because its key is lower, and its whole branch is one level deeper:
    // B11 goes from depth 2 to 3.
    EXPECT_EQ(shape(), (QStringList{u"A@0"_s, u"B@1"_s, u"B1@2"_s, u"B11@3"_s, u"A1@1"_s}));
}

TEST_P(CustomerTreeTest, MoveRefusesItselfAndItsOwnSubtree)
{
    const qint64 a = addRow(u"A"_s, 0);
    const qint64 a1 = addRow(u"A1"_s, a);
    const qint64 a11 = addRow(u"A11"_s, a1);
    // The customer itself, its child and its grandchild: each of these would close a loop and cut
    // the branch off from the top level.
    for (qint64 target : {a, a1, a11}) {
        try {
            tree().move(a, target);
            ADD_FAILURE() << "drop on " << target << " not refused";
        } catch (const UserError &e) {
            EXPECT_EQ(e.caption(), u"提示信息"_s);
        }
    }
    EXPECT_EQ(fatherOf(a), 0);
    EXPECT_EQ(fatherOf(a1), a);
    // The first argument is the customer looked for, the second the top of the subtree; swapping
    // them turns the answer around.
    EXPECT_TRUE(tree().isInSubtree(a11, a));
    EXPECT_FALSE(tree().isInSubtree(a, a11));
}

TEST_P(CustomerTreeTest, MoveFindsSameNamedCustomersByKey)
{
    const qint64 first = addRow(u"同名"_s, 0);
    const qint64 second = addRow(u"同名"_s, 0);
    const qint64 targetTwin = addRow(u"目标"_s, 0);
    const qint64 target = addRow(u"目标"_s, 0);

    // Both arguments are the later of two customers with the same name, so a lookup by name that
    // took the first match would move the wrong one or choose the wrong parent.
    EXPECT_TRUE(tree().move(second, target));

    EXPECT_EQ(fatherOf(second), target);
    EXPECT_EQ(fatherOf(first), 0);
    EXPECT_EQ(
        db().scalar(SqlText(u"SELECT COUNT(*) FROM cust WHERE FatherId = :t"_s).bind(u"t"_s, targetTwin))
            .toInt(),
        0);
}

TEST_P(CustomerTreeTest, MoveOfAVanishedCustomerChangesNothing)
{
    const qint64 a = addRow(u"A"_s, 0);
    const qint64 b = addRow(u"B"_s, 0);
    // First the target is missing, then the customer to move. Both give false and not an
    // exception, and b keeps its parent.
    EXPECT_FALSE(tree().move(b, 999999));
    EXPECT_FALSE(tree().move(999999, a));
    EXPECT_EQ(fatherOf(b), 0);
}

TEST_P(CustomerTreeTest, LoadRowReadsTheWholeRow)
{
    // Every text column gets a different value, so two mixed-up columns would show in the
    // comparison below. The statement does not return the key, which is therefore taken from
    // loadAll.
    db().exec(
        SqlText(u"INSERT INTO cust (FatherId, \"客户名称\", \"送货地址\", \"联系电话\", \"送货车牌\","_s)
            .add(
                u" \"开单人员\", \"发货方式\", \"业务员\", \"收款方式\", \"客户编号\", \"备注\", \"预存金额\")"_s)
            .add(
                u" VALUES (7, '客户', '地址', '电话', '车牌', '开单', '发货', '业务', '收款', 'K01', '备注', 12.5)"_s));
    // Stored with a parent and a name only, so its balance is Null.
    const qint64 bare = addRow(u"无余额"_s, 0);
    const QVector<CustomerNode> nodes = tree().loadAll();
    const qint64 full = nodes.last().psid; // listed after the top-level one: its parent 7 is gone

    const auto row = tree().loadRow(full);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.fatherId, 7);
    EXPECT_EQ((QStringList{row.name, row.address, row.phone, row.plate, row.writer, row.shipping,
                           row.salesperson, row.payment, row.code, row.remark}),
              (QStringList{u"客户"_s, u"地址"_s, u"电话"_s, u"车牌"_s, u"开单"_s, u"发货"_s, u"业务"_s,
                           u"收款"_s, u"K01"_s, u"备注"_s}));
    // 12.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(row.prepaid, 12.5);

    EXPECT_FALSE(tree().loadRow(bare).prepaid.has_value()) << "a Null balance stays empty";
    // An unknown key gives a row that says it is not valid; callers have to ask isValid before
    // using the fields.
    EXPECT_FALSE(tree().loadRow(999999).isValid());
}

// The TEST_P cases run only through this line, once for each engine.
VELMORA_INSTANTIATE_ENGINES(CustomerTreeTest);

} // namespace
