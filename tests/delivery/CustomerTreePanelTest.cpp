// The customer panel: the four buttons, drag and drop, the start-up selection.
#include "delivery/CustomerTreePanel.h"
#include "core/QStringPrinter.h"
#include "data/Database.h"
#include "delivery/CustomerTreeWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::delivery::CustomerTreePanel;
using velmora::test::ScriptedDialogs;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

// Drives a customer tree panel against a real database and checks the tree, the cust table and the
// emitted signals after each action. Tests seed rows first, then reach the panel through panel(),
// which builds and loads it on the first call. Dialog replies are scripted before a button is
// clicked, and the dialogs shown are read back afterwards. Nodes are looked up by psid, so the
// same id ties a table row, a tree item and a signal argument together.
class CustomerTreePanelTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override { m_dialogs = std::make_unique<ScriptedDialogs>(); }
    void TearDownWindow() override
    {
        // The panel goes first, so it never outlives the scripted dialogs that answer it.
        m_panel.reset();
        m_dialogs.reset();
    }

    // Writes straight to the table and returns the new psid; father 0 means top level. A panel
    // that is already loaded is not told, so rows are added before the first panel() call.
    qint64 addRow(const QString &name, qint64 father)
    {
        return db()
            .insert(SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (:f, :n)"_s)
                        .bind(u"f"_s, father)
                        .bind(u"n"_s, name),
                    u"psid"_s)
            .toLongLong();
    }
    qint64 fatherOf(qint64 psid)
    {
        return db()
            .scalar(SqlText(u"SELECT FatherId FROM cust WHERE psid = :p"_s).bind(u"p"_s, psid))
            .toLongLong();
    }

    // A, with A1 (A11 under it) and A2; then B with B1.
    void seedTree()
    {
        // A parent has to be inserted before its children, because they store the psid it was
        // given. Siblings go in the order the tests expect to see them, A1 before A2.
        a = addRow(u"A"_s, 0);
        b = addRow(u"B"_s, 0);
        a1 = addRow(u"A1"_s, a);
        a2 = addRow(u"A2"_s, a);
        a11 = addRow(u"A11"_s, a1);
        b1 = addRow(u"B1"_s, b);
    }

    CustomerTreePanel &panel()
    {
        // Only the first call reads the table. Later calls return the same panel without a reload,
        // so what a test sees afterwards comes from the panel's own updates.
        if (!m_panel) {
            m_panel = std::make_unique<CustomerTreePanel>(db());
            m_panel->resize(225, 500);
            m_panel->show();
            m_panel->reload();
        }
        return *m_panel;
    }
    QTreeWidgetItem *item(qint64 psid) { return panel().itemFor(psid); }

    // The tree as "caption@depth", depth first.
    QStringList shape()
    {
        QStringList out;
        // The iterator visits a parent before its children, collapsed branches included. Depth is
        // the number of ancestors: A11 has A1 and A above it, giving "A11@2".
        for (QTreeWidgetItemIterator it(panel().trv); *it; ++it) {
            int depth = 0;
            for (auto *p = (*it)->parent(); p; p = p->parent())
                ++depth;
            out << u"%1@%2"_s.arg((*it)->text(0)).arg(depth);
        }
        return out;
    }

    ScriptedDialogs &dialogs() { return *m_dialogs; }

    // Zero until seedTree() fills them with the generated ids.
    qint64 a = 0, b = 0, a1 = 0, a2 = 0, a11 = 0, b1 = 0;

  private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<CustomerTreePanel> m_panel;
};

TEST_F(CustomerTreePanelTest, HasItsNamedControls)
{
    struct Case {
        const char *name;
        QString caption;
    } cases[] = {{"SpeedButton7", u"&F同级客户"_s},
                 {"SpeedButton8", u"&N下级客户"_s},
                 {"SpeedButton9", u"&C客户改名"_s},
                 {"SpeedButton10", u"&L删除客户"_s}};
    for (const Case &c : cases) {
        auto *button = panel().findChild<QToolButton *>(QString::fromLatin1(c.name));
        // Stops the test here, since the next checks dereference the button.
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), c.caption);
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_EQ(panel().findChild<QTreeWidget *>(u"trv"_s), panel().trv);
}

TEST_F(CustomerTreePanelTest, StartsOnTheFirstNodeDownThroughFirstChildren)
{
    seedTree();
    // Evaluating panel() loads the tree before the spy is attached, so the spy counts only what
    // selectInitial() emits.
    QSignalSpy selected(&panel(), &CustomerTreePanel::customerSelected);
    EXPECT_EQ(shape(), (QStringList{u"A@0"_s, u"A1@1"_s, u"A11@2"_s, u"A2@1"_s, u"B@0"_s, u"B1@1"_s}));
    panel().selectInitial();
    // From A to its first child A1, then to A11, which has no children.
    EXPECT_EQ(panel().selectedPsid(), a11);
    EXPECT_EQ(panel().selectedName(), u"A11"_s);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toLongLong(), a11);
    EXPECT_EQ(CustomerTreePanel::psidOf(item(b1)), b1);
}

TEST_F(CustomerTreePanelTest, EmptyTreeSelectsNothing)
{
    QSignalSpy selected(&panel(), &CustomerTreePanel::customerSelected);
    panel().selectInitial();
    EXPECT_EQ(panel().selectedPsid(), 0);
    EXPECT_TRUE(panel().selectedName().isEmpty());
    EXPECT_EQ(selected.count(), 0);
    // Rename and delete do nothing without a selection: no box is shown.
    panel().SpeedButton9->click();
    panel().SpeedButton10->click();
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(CustomerTreePanelTest, ClickTellsWhichCustomer)
{
    seedTree();
    QSignalSpy clicked(&panel(), &CustomerTreePanel::customerClicked);
    QSignalSpy selected(&panel(), &CustomerTreePanel::customerSelected);
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the tree widget. B is a top-level node and needs no expanding to be visible.
    const QRect r = panel().trv->visualItemRect(item(b));
    QTest::mouseClick(panel().trv->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toLongLong(), b);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toLongLong(), b);
}

TEST_F(CustomerTreePanelTest, AddButtonsAskAndPlaceTheNewNode)
{
    // With nothing selected a sub-customer goes to the top level.
    dialogs().answerInput(u"  总公司  "_s);
    QSignalSpy selected(&panel(), &CustomerTreePanel::customerSelected);
    // click() runs the whole handler before it returns, dialog included, which is why the reply is
    // queued beforehand. The blanks around the reply are gone from the stored name.
    panel().SpeedButton8->click();
    const ScriptedDialogs::Call ask = dialogs().last();
    EXPECT_EQ(ask.kind, Kind::Input);
    EXPECT_EQ(ask.caption, u"新增下级客户"_s);
    EXPECT_EQ(ask.text, u"请输入下级客户名称："_s);
    EXPECT_TRUE(ask.detail.isEmpty());
    const qint64 top = panel().selectedPsid();
    EXPECT_EQ(panel().selectedName(), u"总公司"_s);
    EXPECT_EQ(fatherOf(top), 0);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last().first().toLongLong(), top);

    dialogs().answerInput(u"分公司"_s);
    panel().SpeedButton8->click();
    const qint64 branch = panel().selectedPsid();
    EXPECT_EQ(fatherOf(branch), top);

    dialogs().answerInput(u"分公司二"_s);
    // The selection is now 分公司, so its sibling belongs under 总公司. Had the selection stayed on 总公司,
    // the new father would be 0.
    panel().SpeedButton7->click();
    EXPECT_EQ(dialogs().last().caption, u"新增同级客户"_s);
    EXPECT_EQ(dialogs().last().text, u"请输入同级客户名称："_s);
    EXPECT_EQ(fatherOf(panel().selectedPsid()), top);
    EXPECT_EQ(shape(), (QStringList{u"总公司@0"_s, u"分公司@1"_s, u"分公司二@1"_s}));

    // Cancel and blanks change nothing.
    dialogs().cancelInput();
    panel().SpeedButton7->click();
    dialogs().answerInput(u"   "_s);
    panel().SpeedButton8->click();
    EXPECT_EQ(shape().size(), 3);
    // The table is counted as well as the tree, so a row written without a node would show up.
    EXPECT_EQ(db().scalar(SqlText(u"SELECT COUNT(*) FROM cust"_s)).toInt(), 3);
}

TEST_F(CustomerTreePanelTest, RenameButtonRenamesAndReloads)
{
    seedTree();
    panel().selectPsid(a1);
    // Attached after selectPsid(), so the single signal expected below comes from the rename.
    QSignalSpy selected(&panel(), &CustomerTreePanel::customerSelected);
    dialogs().answerInput(u" 新A1 "_s);
    panel().SpeedButton9->click();
    EXPECT_EQ(dialogs().last().caption, u"修改客户名称"_s);
    EXPECT_EQ(dialogs().last().text, u"请输入新的客户名称： "_s);
    EXPECT_EQ(item(a1)->text(0), u"新A1"_s);
    EXPECT_EQ(panel().customers().loadRow(a1).name, u"新A1"_s);
    ASSERT_EQ(selected.count(), 1) << "the header and list are loaded again under the new name";
    EXPECT_EQ(selected.first().first().toLongLong(), a1);

    dialogs().cancelInput();
    panel().SpeedButton9->click();
    EXPECT_EQ(item(a1)->text(0), u"新A1"_s);
}

TEST_F(CustomerTreePanelTest, DeleteButtonAsksAndRefuses)
{
    seedTree();
    panel().selectPsid(a1);

    dialogs().answerNo();
    panel().SpeedButton10->click();
    EXPECT_EQ(dialogs().last().kind, Kind::Question);
    EXPECT_EQ(dialogs().last().caption, u"提示"_s);
    EXPECT_EQ(dialogs().last().text, u"是否删除客户及下级客户？"_s);
    EXPECT_NE(item(a1), nullptr);

    // Refused even after 是: A1 has a sub-customer.
    dialogs().answerYes();
    // Two boxes appear in this click: the question, answered by the script, then the warning,
    // which is the one last() returns.
    panel().SpeedButton10->click();
    EXPECT_EQ(dialogs().last().kind, Kind::Warning);
    EXPECT_EQ(dialogs().last().caption, u"提示信息"_s);
    EXPECT_EQ(dialogs().last().text, u"该客户下有下级客户,不能删除该客户"_s);
    EXPECT_NE(item(a1), nullptr);

    // A leaf goes; the selection passes to the next sibling, else the parent.
    panel().selectPsid(a11);
    dialogs().answerYes();
    panel().SpeedButton10->click();
    EXPECT_EQ(item(a11), nullptr);
    // A11 was the only child of A1, so the selection moves up to the parent.
    EXPECT_EQ(panel().selectedPsid(), a1);
    dialogs().answerYes();
    // A1 is a leaf now and can go; its next sibling A2 takes the selection.
    panel().SpeedButton10->click();
    EXPECT_EQ(item(a1), nullptr);
    EXPECT_EQ(panel().selectedPsid(), a2);
    // Six seeded rows less A11 and A1.
    EXPECT_EQ(db().scalar(SqlText(u"SELECT COUNT(*) FROM cust"_s)).toInt(), 4);
}

TEST_F(CustomerTreePanelTest, DeletingTheLastCustomerClearsTheSelection)
{
    const qint64 only = addRow(u"唯一"_s, 0);
    panel().selectInitial();
    ASSERT_EQ(panel().selectedPsid(), only);
    QSignalSpy selected(&panel(), &CustomerTreePanel::customerSelected);
    dialogs().answerYes();
    panel().SpeedButton10->click();
    EXPECT_EQ(panel().trv->topLevelItemCount(), 0);
    EXPECT_EQ(panel().selectedPsid(), 0);
    ASSERT_EQ(selected.count(), 1);
    // Losing the last customer is announced with psid 0, whereas selectInitial() on an empty tree
    // emits nothing.
    EXPECT_EQ(selected.first().first().toLongLong(), 0);
}

TEST_F(CustomerTreePanelTest, DragOverRule)
{
    seedTree();
    auto *drag = item(a1);
    // Refused are the node itself, its own descendant and empty space. Its present parent, a
    // sibling and a node in another branch are accepted.
    struct Case {
        QTreeWidgetItem *target;
        bool accepted;
    } cases[] = {{item(a1), false}, {item(a11), false}, {nullptr, false},
                 {item(a), true},   {item(a2), true},   {item(b1), true}};
    for (const Case &c : cases)
        EXPECT_EQ(panel().trvDragOver(drag, c.target), c.accepted)
            << (c.target ? c.target->text(0).toStdString() : "nothing");
}

TEST_F(CustomerTreePanelTest, DropMovesTheSubtreeToTheFirstChild)
{
    seedTree();
    // Everything is opened first so that the expansion check after the move has something to lose.
    panel().trv->expandAll();
    panel().selectPsid(a1);
    QSignalSpy selected(&panel(), &CustomerTreePanel::customerSelected);

    // Calls the drop handler directly with source and target; no mouse drag is simulated.
    panel().trvDragDrop(item(a1), item(b));

    EXPECT_EQ(shape(), (QStringList{u"A@0"_s, u"A2@1"_s, u"B@0"_s, u"A1@1"_s, u"A11@2"_s, u"B1@1"_s}));
    EXPECT_EQ(fatherOf(a1), b);
    EXPECT_EQ(fatherOf(a11), a1);
    EXPECT_TRUE(item(a1)->isExpanded()) << "the moved subtree keeps its open nodes";
    // The selection lands on the drop target, not on the node that was moved.
    EXPECT_EQ(panel().selectedPsid(), b);
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.last().first().toLongLong(), b);

    // A drop on its own descendant does nothing.
    panel().trvDragDrop(item(b), item(a11));
    // A11 is below B only because of the drop above, which makes this target a descendant.
    EXPECT_EQ(fatherOf(b), 0);
    EXPECT_TRUE(dialogs().isEmpty());

    // After the next start the order is the stored one again.
    panel().reload();
    EXPECT_EQ(shape(), (QStringList{u"A@0"_s, u"A2@1"_s, u"B@0"_s, u"A1@1"_s, u"A11@2"_s, u"B1@1"_s}));
}

TEST_F(CustomerTreePanelTest, DropOfAVanishedCustomerShowsTheStoredTree)
{
    seedTree();
    // Loads the tree while A2 still exists, so the delete that follows leaves a node without a
    // row.
    panel();
    db().exec(SqlText(u"DELETE FROM cust WHERE psid = :p"_s).bind(u"p"_s, a2)); // another copy deleted it
    // item(a2) still finds the stale node, so the handler meets the vanished row only when it
    // tries the move.
    panel().trvDragDrop(item(a2), item(b));
    EXPECT_EQ(item(a2), nullptr);
    EXPECT_EQ(panel().selectedPsid(), b);
}

} // namespace
