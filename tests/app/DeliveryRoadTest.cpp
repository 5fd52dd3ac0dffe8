// The delivery road through the main window, as an operator walks it with the keyboard:
// edits pending in the page when a tree command runs or the selection moves, the shared
// accelerator keys, the number box taking the focus, the records keeping their filter.
#include "app/MainFrame.h"
#include "app/TForm1.h"
#include "app/TepassForm.h"
#include "app/TloginForm.h"
#include "app/TtsForm.h"
#include "data/Database.h"
#include "delivery/CustomerTreePanel.h"
#include "delivery/CustomerTreeWidget.h"
#include "delivery/DeliveryListPanel.h"
#include "delivery/DeliveryPage.h"
#include "delivery/NoteCommands.h"
#include "delivery/RecordsFilterPanel.h"
#include "delivery/RecordsPage.h"
#include "delivery/TSprnForm.h"
#include "delivery/Tsetlm_Form.h"
#include "invoice/TForm2.h"
#include "invoice/TfpForm.h"
#include "invoice/TjsForm.h"
#include "invoice/TzpForm.h"
#include "parties/Tghdwform.h"
#include "parties/Txhdwform.h"
#include "reports/TjhdzForm.h"
#include "reports/Tlrform.h"
#include "reports/Ttj_Form.h"
#include "stock/TJhForm.h"
#include "stock/TSpForm.h"
#include "stock/TkcbjForm.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"
#include "ui/RowTableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::TForm1;
using velmora::data::SqlText;
using velmora::test::ScriptedDialogs;
using velmora::ui::AcceleratorArbiter;

namespace {

// Fixture for keyboard walks through the real main window. A test starts with customers 甲 and 乙,
// one catalogue article P1 and one waiting list row owned by 甲, with 甲 selected. Tests act through
// widgets and then read the database, so a check passes on what was stored and not just on what is
// displayed.
class DeliveryRoadTest : public velmora::test::WindowTest {
  protected:
    // The rows go in before the window is built and startUp() runs, so that its first reading can
    // find them. The window is shown active before that, because focusWidget() and key handling
    // depend on an active window.
    void SetUpWindow() override
    {
        m_jia = addCustomer(u"甲影楼"_s);
        m_yi = addCustomer(u"乙广告"_s);
        db().exec(SqlText(u"INSERT INTO sp (\"商品编号\", \"名称\", \"规格型号\", \"出片尺寸\", \"出片费\", "
                          u"\"制作费\", \"设计费\") VALUES ('P1', '通用', '水晶', '10寸', 1, 2, 0)"_s));
        // The row carries both the psid and the name of 甲. It names no 商品编号, so a later count of
        // P1 rows cannot include it.
        db().exec(SqlText(u"INSERT INTO cust_sp (psid, \"客户名称\", \"规格型号\", \"类别\", \"数量\", "
                          u"\"散数\", \"售价\", \"金额\") VALUES (:p, '甲影楼', '写真', 'A3', 2, 1, 1, 4)"_s)
                      .bind(u"p"_s, m_jia));
        m_window = std::make_unique<TForm1>(db(), m_home.path());
        m_window->resize(1024, 740);
        velmora::test::showActive(m_window.get());
        m_window->startUp();
        // Selecting 甲 here fixes the customer that the tests' typed remarks, codes and saved notes
        // belong to.
        ASSERT_TRUE(w().trvPanel->selectPsid(m_jia));
    }
    // Destroys the window while the scripted dialogs and the temporary directory still exist.
    void TearDownWindow() override { m_window.reset(); }
    TForm1 &w() { return *m_window; }
    velmora::delivery::DeliveryPage &page() { return *w().dlPage; }

    qint64 addCustomer(const QString &name)
    {
        return db()
            .insert(SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (0, :n)"_s).bind(u"n"_s, name),
                    u"psid"_s)
            .toLongLong();
    }
    // A column name cannot be bound as a parameter, so it is joined into the statement: pass
    // literal column names only. A NULL reads as an empty string.
    QString custValue(qint64 psid, const QString &field)
    {
        return db()
            .scalar(SqlText(u"SELECT \""_s + field + u"\" FROM cust WHERE psid = :p"_s).bind(u"p"_s, psid))
            .toString();
    }
    // Counts by the name stored in the row, not by psid. A rename therefore has to reach cust_sp
    // as well, or the count under the new name stays 0.
    int listRows(const QString &owner)
    {
        return db()
            .scalar(SqlText(u"SELECT count(*) FROM cust_sp WHERE \"客户名称\" = :n"_s).bind(u"n"_s, owner))
            .toInt();
    }
    // Sends a real mouse click, so focus and selection change as they do for an operator, which a
    // call to selectPsid() would not reproduce. visualItemRect() is in viewport coordinates, hence
    // the viewport as target. A failed assertion leaves only this helper, not the calling test.
    void clickCustomer(qint64 psid)
    {
        QTreeWidget *tree = w().trvPanel->trv;
        QTreeWidgetItem *item = w().trvPanel->itemFor(psid);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    // Supplies the answers to dialogs and records their texts. An answer must be queued before the
    // action that opens its dialog.
    ScriptedDialogs m_dialogs;
    qint64 m_jia = 0;
    qint64 m_yi = 0;

  private:
    // Declared before the window, so the directory is removed after the window is gone.
    QTemporaryDir m_home;
    std::unique_ptr<TForm1> m_window;
};

} // namespace

TEST_F(DeliveryRoadTest, TreeCommandsStorePendingEditsFirst)
{
    // A remark typed and a list row changed, neither stored, then 客户改名 (its button
    // takes no focus).
    page().hpan->bz->setFocus();
    page().hpan->bz->insert(u"加急"_s); // typed: counts as an edit
    // Changes the quantity from the fixture's 2 to 3 through the model, without opening an editor.
    page().listPanel->hgrid->model()->setData(
        page().listPanel->hgrid->model()->index(0, page().listPanel->hgrid->columnIndex(u"数量"_s)), 3,
        Qt::EditRole);
    m_dialogs.answerInput(u"甲影楼新店"_s);
    // click() itself moves no focus, so the remark box gets no focus loss from it to store its
    // text. The command has to write both pending edits itself.
    w().trvPanel->SpeedButton9->click();

    EXPECT_EQ(custValue(m_jia, u"客户名称"_s), u"甲影楼新店"_s);
    EXPECT_EQ(custValue(m_jia, u"备注"_s), u"加急"_s);
    EXPECT_EQ(listRows(u"甲影楼新店"_s), 1) << "the waiting row follows the new name";
    EXPECT_EQ(page().hpan->custname->text(), u"甲影楼新店"_s);
    ASSERT_EQ(page().listPanel->hgrid->rowCount(), 1);
    // 3 and not 2: the pending list edit survived the rename and the reading that followed it.
    EXPECT_DOUBLE_EQ(page().listPanel->hgrid->value(0, u"数量"_s).toDouble(), 3.0);
}

TEST_F(DeliveryRoadTest, ATypedCodeLandsOnTheCustomerItWasTypedFor)
{
    page().sp->setFocus();
    QTest::keyClicks(page().sp, u"P1"_s); // no Enter
    clickCustomer(m_yi);
    // Lets work queued by the click run before the results are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w().trvPanel->selectedPsid(), m_yi);
    // The fixture's row plus the one made from P1. Had the code been entered after the selection
    // moved, the counts would be 1 for 甲 and 1 for 乙.
    EXPECT_EQ(listRows(u"甲影楼"_s), 2);
    EXPECT_EQ(listRows(u"乙广告"_s), 0);
    EXPECT_EQ(page().listPanel->hgrid->rowCount(), 0);
}

// A code typed into the code box and not entered is part of the note that the save clicked
// next writes; an unknown one stops the save.
TEST_F(DeliveryRoadTest, ATypedCodeIsEnteredBeforeTheClickedSave)
{
    page().sp->setFocus();
    QTest::keyClicks(page().sp, u"P1"_s); // no Enter
    QTest::mouseClick(w().noteCmds->SpeedButton2, Qt::LeftButton);
    QTRY_COMPARE(m_dialogs.lastText(), u"送货单已经保存!"_s);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM shdsp WHERE \"商品编号\" = 'P1'"_s)).toInt(), 1);

    // Drops the first save's message, so that the exact list compared below holds this half's
    // dialogs alone.
    m_dialogs.clear();
    m_dialogs.answerNo(); // not to the catalogue
    page().sp->setFocus();
    QTest::keyClicks(page().sp, u"NOSUCH"_s);
    QTest::mouseClick(w().noteCmds->SpeedButton2, Qt::LeftButton);
    // A fixed wait, since there is nothing to poll for: the point is that no saved message
    // follows. Comparing the whole list, not the last text, shows that.
    QTest::qWait(20);
    EXPECT_EQ(m_dialogs.texts(), QStringList{u"没有找到此商品!\r是否打开产品资料，以此编号增加新商品?"_s});
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toInt(), 1) << "the save stopped";
}

// One key, two commands: the panel holding the focus decides whether Alt+L saves the note or asks
// about deleting the customer.
TEST_F(DeliveryRoadTest, AltLSavesInThePageAndDeletesInTheTree)
{
    EXPECT_EQ(QApplication::focusWidget(), page().hpan->shdno) << "the number on offer takes the focus";
    const QString first = page().noteNumber();

    page().hpan->bz->setFocus();
    QTest::keyClick(page().hpan->bz, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(m_dialogs.lastText(), u"送货单已经保存!"_s);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toInt(), 1);
    EXPECT_NE(page().noteNumber(), first);
    EXPECT_EQ(QApplication::focusWidget(), page().hpan->shdno) << "the next number takes the focus";

    w().trvPanel->trv->setFocus();
    m_dialogs.answerNo();
    QTest::keyClick(w().trvPanel->trv, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(m_dialogs.lastText(), u"是否删除客户及下级客户？"_s);
    // Still 1: the second Alt+L did not also save another note.
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM shd"_s)).toInt(), 1);
}

TEST_F(DeliveryRoadTest, TheRecordsKeepTheirFilterWhenANoteIsSaved)
{
    w().mainpan->pgc->setCurrentIndex(1);
    velmora::delivery::RecordsPage &records = *w().recPage;
    records.Panel9->khedit->setText(u"乙"_s); // notes of 乙 only: none yet
    // The grid follows the filter text with a delay, so the count is polled.
    QTRY_COMPARE(records.shdgrid->rowCount(), 0);
    w().mainpan->pgc->setCurrentIndex(0);
    w().noteCmds->SpeedButton2Click();
    EXPECT_EQ(m_dialogs.lastText(), u"送货单已经保存!"_s);
    EXPECT_EQ(records.Panel9->khedit->text(), u"乙"_s);
    EXPECT_EQ(records.shdgrid->rowCount(), 0) << "the 甲 note stays out of a 乙 filter";
    records.Panel9->khedit->setText(u"甲"_s);
    // Shows that the note exists and matches 甲. Without this step the 0 above would also pass if
    // the save had written nothing.
    QTRY_COMPARE(records.shdgrid->rowCount(), 1);
}

TEST_F(DeliveryRoadTest, ClosingByTheAcceleratorKeepsWhatWasTyped)
{
    page().hpan->bz->setFocus();
    page().hpan->bz->insert(u"带走"_s); // still in the box: not stored yet
    // The handler is called directly, so no click or key takes the focus out of the box first.
    // Closing has to store the text itself.
    w().SpeedButton17Click();
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(custValue(m_jia, u"备注"_s), u"带走"_s);
}

// Every window: every visible, enabled command with an accelerator is reached by its key.
// From a place in the command's panel the key either runs it, or moves the focus along the
// commands of one panel that share it (Enter then runs the focused one).
TEST_F(DeliveryRoadTest, EveryCommandOfEveryWindowIsReachedByItsKey)
{
    // Checks one window that is already shown and active. Buttons are grouped by shortcut; the
    // window() test drops those of child dialogs, which findChildren() also returns. A fatal
    // assertion ends the check of this window only, and the trace names its class.
    const auto check = [](QWidget *window) {
        SCOPED_TRACE(window->metaObject()->className());
        QMap<QKeySequence, QList<QAbstractButton *>> byKey;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            const QKeySequence key = b->shortcut();
            if (!key.isEmpty() && b->isVisible() && b->isEnabled() && b->window() == window)
                byKey[key] << b;
        }
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
            const std::string key = it.key().toString().toStdString();
            for (QAbstractButton *b : it.value()) {
                QWidget *scope = AcceleratorArbiter::scopeOf(b);
                QWidget *place = nullptr;
                // Looks for a starting point that is no button, so that the first press does not
                // begin on one of the commands being cycled through.
                for (QWidget *child : scope->findChildren<QWidget *>())
                    if (child->isVisible() && child->isEnabled() && child->focusPolicy() != Qt::NoFocus &&
                        !qobject_cast<QPushButton *>(child) && !qobject_cast<QToolButton *>(child)) {
                        place = child;
                        break;
                    }
                ASSERT_NE(place, nullptr)
                    << "nowhere to put the focus in the panel of " << b->text().toStdString();
                place->setFocus();
                bool reached = false;
                // Allows one press more than there are buttons on the key: two sharing it get up
                // to three. resolve() names the button and whether it would run; the loop moves
                // the focus itself, so the next press starts from there.
                for (int press = 0; press <= it.value().size() && !reached; ++press) {
                    const AcceleratorArbiter::Press p = AcceleratorArbiter::resolve(window, it.key());
                    ASSERT_NE(p.button, nullptr) << key;
                    reached = p.button == b;
                    if (!p.runs)
                        p.button->setFocus(Qt::ShortcutFocusReason);
                    else if (!reached)
                        break; // it runs another command: this one is out of reach from here
                }
                EXPECT_TRUE(reached) << key << " never reaches " << b->text().toStdString();
                if (reached && qobject_cast<QPushButton *>(b) && QApplication::focusWidget() == b) {
                    // Moved to, not run: Enter runs it.
                    EXPECT_FALSE(static_cast<QPushButton *>(b)->autoDefault());
                }
            }
        }
    };
    // The main window is checked once per tab, because buttons on the hidden page are not visible
    // and would be skipped.
    check(&w());
    w().mainpan->pgc->setCurrentIndex(1);
    check(&w());
    w().mainpan->pgc->setCurrentIndex(0);

    // The windows made at their first opening are made so, and closed at once.
    for (QAction *a : {w().jhAct, w().kcbjAct}) {
        // Queued before trigger(), which may block in a modal window's event loop. The timer fires
        // inside that loop and closes the window.
        QTimer::singleShot(0, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        a->trigger();
    }
    // The list copies the pointers as they are now, so it has to be built after the two actions
    // above have run.
    const QList<QWidget *> dialogs = {w().SpForm,      w().SprnForm,    w().xhdwform,
                                      w().epassForm(), w().loginForm(), page().columnSettingsForm(),
                                      w().tj_Form,     w().lrform,      w().jhdzForm,
                                      w().fpForm,      w().ghdwform,    w().jsForm,
                                      w().zpForm,      w().Form2,       w().JhForm,
                                      w().kcbjForm};
    for (QWidget *d : dialogs) {
        ASSERT_NE(d, nullptr);
        // Shown and active first, since check() skips invisible buttons and moves the focus.
        // Hiding it afterwards clears the way for the next one.
        velmora::test::showActive(d);
        check(d);
        d->hide();
    }
}

// An Alt chord that is no command types nothing over the box's text; Enter on a focused
// command runs it.
TEST_F(DeliveryRoadTest, AnAltChordThatIsNoCommandTypesNothing)
{
    ASSERT_EQ(QApplication::focusWidget(), page().hpan->shdno);
    const QString number = page().hpan->shdno->text();
    // With everything selected, a single typed character would replace the number, so a leaked key
    // shows up in the comparison.
    page().hpan->shdno->selectAll();
    QTest::keyClick(page().hpan->shdno, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(page().hpan->shdno, Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(page().hpan->shdno->text(), number);
    page().hpan->bz->setFocus();
    QTest::keyClick(page().hpan->bz, Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(page().hpan->bz->text().isEmpty());
    // In the list, not in an editor.
    page().listPanel->hgrid->setFocus();
    // A current cell is set because a key typed there could open an editor. The key goes to the
    // inner view, and both the editing state and the cell's value are checked.
    page().listPanel->hgrid->setCurrent(0, u"备注"_s);
    QTest::keyClick(page().listPanel->hgrid->view(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_FALSE(page().listPanel->hgrid->isEditing());
    EXPECT_TRUE(page().listPanel->hgrid->value(0, u"备注"_s).toString().isEmpty());

    // Without Alt, a letter still types.
    page().hpan->bz->setFocus();
    // The counterpart: the same key without Alt reaches the box, so the empty text above was not
    // due to a box that takes no input.
    QTest::keyClick(page().hpan->bz, Qt::Key_Q);
    EXPECT_EQ(page().hpan->bz->text(), u"q"_s);

    w().noteCmds->SpeedButton2->setFocus();
    QTest::keyClick(w().noteCmds->SpeedButton2, Qt::Key_Return);
    EXPECT_EQ(m_dialogs.lastText(), u"送货单已经保存!"_s);
}
