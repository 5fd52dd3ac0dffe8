// The windows of the application: the login window's keys and checks, user
// maintenance by role, and the main window's frame commands.
#include "Printers.h"
#include "app/AppHome.h"
#include "app/HelpViewer.h"
#include "app/MainFrame.h"
#include "app/TForm1.h"
#include "app/TepassForm.h"
#include "app/TloginForm.h"
#include "app/Users.h"
#include "core/PasswordHash.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "delivery/CustomerTreePanel.h"
#include "delivery/DeliveryPage.h"
#include "invoice/InvoicePrintMenu.h"
#include "invoice/TfpForm.h"
#include "reports/Ttj_Form.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/LookupButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using velmora::app::HelpViewer;
using velmora::app::TepassForm;
using velmora::app::TForm1;
using velmora::app::TloginForm;
using velmora::app::Users;
using velmora::data::SqlText;
using velmora::test::ScriptedDialogs;
using velmora::test::sessionFor;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

class WindowsTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override { m_window = std::make_unique<TForm1>(db(), m_home.path()); }
    void TearDownWindow() override { m_window.reset(); }
    TForm1 &window() { return *m_window; }
    QString home() const { return m_home.path(); }

    QVariant storedPassword(const QString &name)
    {
        SqlText sql(uR"(select "密码" from usertable where "用户"=:n)"_s);
        return db().scalar(sql.bind(u"n"_s, name));
    }
    // Reads what the grid shows, which can differ from the table while changes wait to be saved.
    QStringList gridNames(TepassForm *form)
    {
        QStringList names;
        for (int r = 0; r < form->DBGridEh1->rowCount(); ++r)
            names << form->DBGridEh1->value(r, u"用户"_s).toString();
        return names;
    }
    // Gives -1 when the name isn't shown, so a test has to use the name as it stands in the grid
    // at that moment, B2 and not B after a rename.
    int rowOf(TepassForm *form, const QString &name) { return int(gridNames(form).indexOf(name)); }

    // User maintenance, shown for the role as the system menu opens it.
    TepassForm *openUsers(const QString &role, const QString &login = {})
    {
        // The session is set before the window is fetched and shown, since its rows and controls
        // depend on the role.
        window().setSession(sessionFor(role, login));
        TepassForm *form = window().epassForm();
        form->show();
        return form;
    }

  private:
    QTemporaryDir m_home;
    std::unique_ptr<TForm1> m_window;
};

} // namespace

// Return in the login window walks from the name to the password to the button; only the third
// one, on the button itself, logs in.
TEST_F(WindowsTest, LoginEnterMovesFocusWithoutPressing)
{
    TloginForm *login = window().loginForm();
    login->show();
    login->activateWindow();
    // QApplication::focusWidget() reports a widget of the active window only, so the focus checks
    // below would fail on a window not yet active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(login));
    login->UID->setFocus();
    QTest::keyClicks(login->UID, u"a"_s);
    QTest::keyClick(login->UID, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), login->upass);
    QTest::keyClick(login->upass, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), login->dlbtn);
    EXPECT_TRUE(login->isVisible()); // not pressed
    QTest::keyClick(login->dlbtn, Qt::Key_Return);
    // The lower-case "a" was enough for A, who is first in the table and has no password.
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_EQ(login->session().userName, u"A"_s);
}

// Goes through an empty name, a typed name that isn't the candidate, and a pick from the list,
// which are the three ways the window hands its input to the login.
TEST_F(WindowsTest, LoginPickAndRefusals)
{
    ScriptedDialogs dialogs;
    TloginForm *login = window().loginForm();
    login->show();
    EXPECT_EQ(login->pickNames(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(login->SUID->items(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(login->SUID->popupWidth(), 123);

    login->dlbtnClick();
    // The count must be exact before last() is read, hence ASSERT: without a box there would be
    // nothing to look at.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::Warning);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.lastText(), u"请先选择或者输入用户ID!"_s);

    // Typing an existing name does not make it the candidate.
    login->UID->setText(u"B"_s);
    login->dlbtnClick();
    EXPECT_EQ(dialogs.lastText(), u"密码不正确,请重新输入!"_s);
    EXPECT_TRUE(login->isVisible());

    // Index 1 counts from 0 and is B. The pick fills the name box and also makes B the candidate,
    // so the same text that was refused above now logs in.
    login->SUIDClick(1);
    EXPECT_EQ(login->UID->text(), u"B"_s);
    login->dlbtnClick();
    // Still the two refusals from before: a successful login shows no box.
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_EQ(login->session().role, u"操作"_s);
}

// The role of the session decides, not the role stored with the user: B is tried as 操作, as 财务 and
// without a role, and gets the same reduced window each time.
TEST_F(WindowsTest, UsersWindowByRole)
{
    struct Case {
        QString role, login;
        QStringList names;
        bool roleControls;
    };
    const Case cases[] = {
        {u"管理"_s, u"A"_s, {u"A"_s, u"B"_s}, true},
        {u"操作"_s, u"B"_s, {u"B"_s}, false},
        {QString(), u"B"_s, {u"B"_s}, false},
        {u"财务"_s, u"B"_s, {u"B"_s}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        TepassForm *form = openUsers(c.role, c.login);
        EXPECT_EQ(gridNames(form), c.names);
        // Title, role, add and delete belong to managers. isHidden() asks for the widget's own
        // state, without regard to whether its parents are on screen.
        for (QWidget *w : std::initializer_list<QWidget *>{form->zwlab, form->zwedit, form->qxlab,
                                                           form->qxedit, form->addbtn, form->delbtn})
            EXPECT_EQ(!w->isHidden(), c.roleControls) << w->objectName().toStdString();
        // Name, password and the two buttons stay for each role, as users may change their own
        // name and password.
        for (QWidget *w :
             std::initializer_list<QWidget *>{form->uedit, form->DBEdit2, form->BitBtn2, form->BitBtn3})
            EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
        form->BitBtn5Click();
    }
}

// The limit is enforced while typing or pasting, ahead of the save: an entry that is too long is
// turned back as a whole, and the user is told the limit and the length.
TEST_F(WindowsTest, UsersWindowRefusesALongNameOnEntry)
{
    ScriptedDialogs dialogs;
    TepassForm *form = openUsers(u"管理"_s);
    form->DBGridEh1->setCurrent(rowOf(form, u"B"_s));
    form->uedit->setFocus();
    form->uedit->selectAll();
    // Pasting brings the 300 characters in as one edit, the way a user could exceed the limit in a
    // single step.
    QGuiApplication::clipboard()->setText(QString(300, u'名'));
    QTest::keySequence(form->uedit, QKeySequence::Paste);
    // Lets work queued by the paste run before the box and the text are looked at.
    QCoreApplication::processEvents();
    // The earlier text is back in full; the paste isn't cut down to its first 50 characters.
    EXPECT_EQ(form->uedit->text(), u"B"_s);
    EXPECT_EQ(dialogs.lastText(), u"用户最多只能输入50个字符,现在是300个字符。"_s);
    // A save after the refused entry must find the old name in the record too, not just in the
    // box.
    form->BitBtn3Click();
    EXPECT_EQ(gridNames(form), (QStringList{u"A"_s, u"B"_s}));
    form->BitBtn5Click();
}

// Deleting doesn't wait for the save button as edits do. It asks first, and a No must leave the
// table as it was.
TEST_F(WindowsTest, DeleteTakesEffectAtOnce)
{
    ScriptedDialogs dialogs;
    TepassForm *form = openUsers(u"管理"_s);
    form->DBGridEh1->setCurrent(rowOf(form, u"B"_s));
    dialogs.answerNo();
    form->delbtnClick();
    EXPECT_EQ(dialogs.last().kind, Kind::Question);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.lastText(), u"您是否真的要删除这笔用户记录吗?"_s);
    EXPECT_EQ(Users(db()).all().size(), 2);

    dialogs.answerYes();
    form->delbtnClick();
    EXPECT_EQ(gridNames(form), QStringList{u"A"_s});
    form->BitBtn5Click(); // closed without "&S保存"
    // The window was closed without saving, so a single remaining user shows that the deletion was
    // written by the button itself.
    ASSERT_EQ(Users(db()).all().size(), 1);
    EXPECT_EQ(Users(db()).all().first().name, u"A"_s);
}

// Follows one password through the window: set, kept during a rename, replaced and removed. Each
// step saves and then reads the table, because the box itself doesn't reveal the stored value.
TEST_F(WindowsTest, PasswordBoxHashesKeepsAndRemoves)
{
    ScriptedDialogs dialogs;
    TepassForm *form = openUsers(u"管理"_s);
    form->DBGridEh1->setCurrent(rowOf(form, u"B"_s));
    EXPECT_TRUE(form->DBEdit2->text().isEmpty());
    EXPECT_EQ(form->DBEdit2->echoMode(), QLineEdit::Password);
    QTest::keyClicks(form->DBEdit2, u" pw1 "_s);
    form->BitBtn3Click();
    EXPECT_EQ(dialogs.last().kind, Kind::Information);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.lastText(), u"资料已保存!"_s);
    const QString hash = storedPassword(u"B"_s).toString();
    EXPECT_TRUE(velmora::core::isPasswordHash(hash));
    // " pw1 " was typed, and "pw1" verifies against the stored hash.
    EXPECT_TRUE(velmora::core::verifyPassword(hash, u"pw1"_s));

    // The box shows that there is a password, never the stored value; untouched, it keeps it.
    form->DBGridEh1->setCurrent(rowOf(form, u"B"_s));
    EXPECT_FALSE(form->DBEdit2->text().isEmpty());
    EXPECT_FALSE(form->DBEdit2->text().contains(u"pw1"_s));
    EXPECT_NE(form->DBEdit2->text(), hash);
    // The keys land behind the "B" in the name box and make it B2. From here on the row has to be
    // looked up under the new name.
    QTest::keyClicks(form->uedit, u"2"_s); // rename B to B2, password untouched
    form->BitBtn3Click();
    // The same hash, character for character: the marker in the box was not taken for a typed
    // password and hashed.
    EXPECT_EQ(storedPassword(u"B2"_s).toString(), hash);

    // Typing after the marker gives only the typed text.
    form->DBGridEh1->setCurrent(rowOf(form, u"B2"_s));
    // Puts the caret behind the marker without selecting it. An ordinary line edit would append
    // "xy" there, so the next check shows that the first key replaces the marker.
    form->DBEdit2->end(false);
    QTest::keyClicks(form->DBEdit2, u"xy"_s);
    EXPECT_EQ(form->DBEdit2->text(), u"xy"_s);
    form->BitBtn3Click();
    EXPECT_TRUE(velmora::core::verifyPassword(storedPassword(u"B2"_s).toString(), u"xy"_s));

    // An emptied box removes the password.
    form->DBGridEh1->setCurrent(rowOf(form, u"B2"_s));
    form->DBEdit2->end(false);
    // A single Backspace clears the whole marker; removing just its last character would leave a
    // text that could be saved as a password.
    QTest::keyClick(form->DBEdit2, Qt::Key_Backspace);
    EXPECT_TRUE(form->DBEdit2->text().isEmpty());
    form->BitBtn3Click();
    // Null again, as for a user who never had a password, and the login below passes with an empty
    // box.
    EXPECT_TRUE(storedPassword(u"B2"_s).isNull());
    EXPECT_NO_THROW(Users(db()).login(u"b2"_s, QString(), Users(db()).all().at(1).key));
}

// A new row lives in the window until it is saved. A refused save must neither write it nor lose
// it, so that the user can complete the same row.
TEST_F(WindowsTest, AddUserRefusesEmptyThenSaves)
{
    ScriptedDialogs dialogs;
    TepassForm *form = openUsers(u"管理"_s);
    form->addbtnClick();
    // Two seeded users and the new, still empty row; the table itself stays at two until the save
    // succeeds.
    EXPECT_EQ(form->DBGridEh1->rowCount(), 3);
    form->BitBtn3Click();
    EXPECT_EQ(dialogs.last().kind, Kind::Warning);
    EXPECT_EQ(dialogs.lastText(), u"用户名不能为空,请输入用户名!"_s);
    EXPECT_EQ(Users(db()).all().size(), 2);
    EXPECT_TRUE(form->hasPendingChanges()); // the edit stays in the window

    QTest::keyClicks(form->uedit, u"C"_s);
    form->zwedit->insert(u"会计"_s);
    // findText() gives -1 for a missing text, so 财务 has to be among the roles offered.
    const int finance = form->qxedit->findText(u"财务"_s);
    form->qxedit->setCurrentIndex(finance);
    // setCurrentIndex() alone doesn't emit activated(), which Qt sends for a choice made by the
    // user, so the test sends it by hand.
    Q_EMIT form->qxedit->activated(finance);
    form->BitBtn3Click();
    EXPECT_EQ(dialogs.lastText(), u"资料已保存!"_s);
    EXPECT_FALSE(form->hasPendingChanges());
    // Index 2 is the third row, the new user. No password was typed for it, so an empty one logs
    // in.
    const auto s = Users(db()).login(u"c"_s, QString(), Users(db()).all().at(2).key);
    EXPECT_EQ(s.role, u"财务"_s);
    // The selection must still be on C after the save, not back on the first row.
    EXPECT_EQ(form->DBGridEh1->value(form->DBGridEh1->currentRow(), u"用户"_s).toString(), u"C"_s);
}

TEST_F(WindowsTest, ReportsButtonGateByRole)
{
    // The gate table has its own table test (GatesTest): one allowed and one refused role here.
    const std::pair<QString, bool> roles[] = {{u"财务"_s, true}, {u"操作"_s, false}};
    for (const auto &[role, passes] : roles) {
        SCOPED_TRACE(role.toStdString());
        ScriptedDialogs dialogs;
        window().setSession(sessionFor(role));
        window().BitBtn2Click();
        if (passes) {
            EXPECT_TRUE(dialogs.isEmpty());
        } else {
            ASSERT_EQ(dialogs.count(), 1);
            EXPECT_EQ(dialogs.last().kind, Kind::Warning);
            EXPECT_EQ(dialogs.last().caption, u"信息"_s);
            EXPECT_EQ(dialogs.lastText(), u"您没有权限使用此功能！"_s);
        }
        // The menu stays open after the click returns. Hiding it keeps it from being in the way of
        // the next role.
        window().reportsMenu()->hide();
    }
}

// "产品资料" is gated like the reports; "&M商品" opens the same catalogue for everyone.
TEST_F(WindowsTest, ProductDataGateByRole)
{
    // The gate table has its own table test (GatesTest): one allowed and one refused role here.
    const std::pair<QString, bool> roles[] = {{u"财务"_s, true}, {u"操作"_s, false}};
    for (const auto &[role, passes] : roles) {
        SCOPED_TRACE(role.toStdString());
        ScriptedDialogs dialogs;
        window().setSession(sessionFor(role));
        bool opened = false;
        // The command blocks while its modal window is open, so the closing has to be arranged
        // beforehand: the timer fires inside the window's own event loop. Without a modal window
        // the callback changes nothing, and `opened` stays false.
        QTimer::singleShot(0, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        window().cpActClick();
        EXPECT_EQ(opened, passes);
        if (!passes) {
            ASSERT_EQ(dialogs.count(), 1);
            EXPECT_EQ(dialogs.lastText(), u"您没有权限使用此功能！"_s);
            opened = false;
            QTimer::singleShot(0, [&] {
                if (QWidget *w = QApplication::activeModalWidget()) {
                    opened = true;
                    w->close();
                }
            });
            // The role just refused gets through here: the gate belongs to the 产品资料 command, not
            // to the catalogue window.
            window().BitBtn1Click();
            EXPECT_TRUE(opened);
        }
    }
}

// "进货入库&J" pops the stock menu; its entries open the purchase window (maximised) and the
// stock alarm, both modal.
TEST_F(WindowsTest, StockMenuOpensPurchasesAndTheAlarm)
{
    ScriptedDialogs dialogs;
    TForm1 &w = window();
    QStringList menu;
    for (QAction *a : w.stockMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{u"进货入库"_s, u"库存报警查询"_s}));
    EXPECT_EQ(w.mainpan->BitBtn5->text(), u"进货入库&J"_s);

    const std::pair<QAction *, QString> entries[] = {{w.jhAct, u"TJhForm"_s}, {w.kcbjAct, u"TkcbjForm"_s}};
    for (const auto &[action, form] : entries) {
        SCOPED_TRACE(form.toStdString());
        QString opened;
        bool maximised = false;
        QTimer::singleShot(0, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(m->metaObject()->className()).section(u"::"_s, -1);
                maximised = m->isMaximized();
                m->close();
            }
        });
        action->trigger();
        EXPECT_EQ(opened, form);
        if (form == u"TJhForm"_s) {
            EXPECT_TRUE(maximised);
        }
    }
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();

    // Like the other windows, both keep what the user chose between showings: the purchase
    // window its smart query, the alarm its list.
    const auto openAndThen = [](QAction *action, const std::function<void(QWidget *)> &inside) {
        QWidget *shown = nullptr;
        QTimer::singleShot(0, [&] {
            shown = QApplication::activeModalWidget();
            if (shown) {
                inside(shown);
                shown->close();
            }
        });
        action->trigger();
        return shown;
    };
    QWidget *firstPurchases =
        openAndThen(w.jhAct, [](QWidget *jh) { jh->findChild<QLineEdit *>(u"jhloc"_s)->setText(u"JH"_s); });
    QWidget *firstAlarm =
        openAndThen(w.kcbjAct, [](QWidget *alarm) { alarm->findChild<QPushButton *>(u"dxbtn"_s)->click(); });
    QString query;
    QString list;
    EXPECT_EQ(
        openAndThen(w.jhAct, [&](QWidget *jh) { query = jh->findChild<QLineEdit *>(u"jhloc"_s)->text(); }),
        firstPurchases);
    EXPECT_EQ(openAndThen(w.kcbjAct,
                          [&](QWidget *alarm) { list = alarm->findChild<QLabel *>(u"ptype"_s)->text(); }),
              firstAlarm);
    EXPECT_EQ(query, u"JH"_s);
    EXPECT_EQ(list, u"低于库存下限产品"_s);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();
}

// The reports menu holds every report, the once hidden ones shown; each entry opens its kept
// window modally, the statistics with the entry's kind set first ("送货单统计" keeps it).
TEST_F(WindowsTest, ReportsMenuOpensTheKeptReportWindows)
{
    ScriptedDialogs dialogs;
    TForm1 &w = window();
    QStringList menu;
    // Separators are noted as "-", so the list fixes the grouping as well as the texts and their
    // order.
    for (QAction *a : w.reportsMenu()->actions()) {
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
        menu << (a->isSeparator() ? u"-"_s : a->text());
    }
    EXPECT_EQ(menu, (QStringList{u"送货单统计"_s, u"送货对账单"_s, u"进货对账单"_s, u"-"_s,
                                 u"送货统计报表(客户、月份)"_s, u"送货统计报表(客户)"_s,
                                 u"送货统计报表(车牌、月份)"_s, u"送货统计报表(车牌)"_s,
                                 u"送货统计报表(业务员、月份)"_s, u"送货统计报表(业务员)"_s,
                                 u"送货统计报表(月份)"_s, u"-"_s, u"利润统计"_s}));

    // Finds an entry by its exact text. It may return null, which the loop below checks before
    // triggering.
    const auto entry = [&](const QString &text) -> QAction * {
        for (QAction *a : w.reportsMenu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    // The order counts: 送货单统计 sets no kind of its own, so it expects 送货统计报表(客户) left over from the
    // row before it. An empty kind stands for windows that have none to check.
    const struct {
        QString entry, form, kind;
        bool maximised;
    } cases[] = {
        {u"送货统计报表(客户)"_s, u"Ttj_Form"_s, u"送货统计报表(客户)"_s, true},
        {u"送货单统计"_s, u"Ttj_Form"_s, u"送货统计报表(客户)"_s, true},
        {u"送货对账单"_s, u"Ttj_Form"_s, u"送货对账单"_s, true},
        {u"进货对账单"_s, u"TjhdzForm"_s, {}, true},
        {u"利润统计"_s, u"Tlrform"_s, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        QString opened;
        bool maximised = false;
        QWidget *form = nullptr;
        QTimer::singleShot(0, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(m->metaObject()->className()).section(u"::"_s, -1);
                maximised = m->isMaximized();
                form = m;
                m->close();
            }
        });
        QAction *action = entry(c.entry);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(opened, c.form);
        EXPECT_EQ(maximised, c.maximised);
        if (c.form == u"Ttj_Form"_s) {
            // Comparing the pointers shows that the menu reuses the one window instead of building
            // a new one for each entry.
            EXPECT_EQ(form, w.tj_Form) << "the one kept window";
            EXPECT_EQ(w.tj_Form->kind(), c.kind);
        }
    }
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();
}

// The invoice windows: the invoice window, the buyer units and the price-tax calculator from the
// system menu; the buyer units, the calculator and the payment summaries from the invoice window.
TEST_F(WindowsTest, InvoiceWindowsAreReachable)
{
    ScriptedDialogs dialogs;
    TForm1 &w = window();
    // Runs a command that opens a modal window, closes that window from a timer and returns its
    // bare class name. An empty result means that no modal window appeared, and the comparison
    // then shows "" against the expected class.
    const auto opens = [&](const std::function<void()> &command) {
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(m->metaObject()->className()).section(u"::"_s, -1);
                m->close();
            }
        });
        command();
        return opened;
    };
    EXPECT_EQ(opens([&] { w.fpAct->trigger(); }), u"TfpForm"_s);
    EXPECT_EQ(opens([&] { w.ghdwAct->trigger(); }), u"Tghdwform"_s);
    EXPECT_EQ(opens([&] { w.jsAct->trigger(); }), u"TjsForm"_s);
    // The invoice window has been closed again by now, but the main window keeps it, and click()
    // works on its buttons while it is hidden.
    EXPECT_EQ(opens([&] { w.fpForm->ghdwbtn->click(); }), u"Tghdwform"_s);
    EXPECT_EQ(opens([&] { w.fpForm->jsbtn->click(); }), u"TjsForm"_s);
    EXPECT_EQ(opens([&] { w.fpForm->printMenu()->N4->trigger(); }), u"TForm2"_s);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();
}

// Start-up on an empty customer table still sets the date and the number.
TEST_F(WindowsTest, StartUpWithoutCustomers)
{
    ScriptedDialogs dialogs;
    window().startUp();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(window().trvPanel->selectedPsid(), 0);
    EXPECT_TRUE(window().dlPage->noteNumber().endsWith(u"0001"_s));
    EXPECT_EQ(window().dlPage->pickerDate(), QDate::currentDate());
    // The page says how to begin, until the first customer is added with "F同级客户".
    EXPECT_FALSE(window().dlPage->beginHint->isHidden());
    dialogs.answerInput(u"第一家客户"_s);
    window().trvPanel->SpeedButton7->click();
    EXPECT_GT(window().trvPanel->selectedPsid(), 0);
    EXPECT_TRUE(window().dlPage->beginHint->isHidden());
    EXPECT_EQ(window().dlPage->hpan->custname->text(), u"第一家客户"_s);
}

// The day's first start writes the automatic backup on a thread of its own, with notes in the
// status bar; later starts that day leave it; closing writes the copy again.
TEST_F(WindowsTest, AutomaticBackupInTheBackground)
{
    // The checks below look for a copied file, which applies to SQLite only; with another driver
    // the test is skipped.
    if (db().dialect().driver() != velmora::data::DbSettings::Driver::Sqlite)
        GTEST_SKIP() << "a server's backups are pg_dump's";
    // Folder and file name come from the same functions the backup offers, so the test doesn't
    // repeat its naming rules.
    const QString folder = velmora::data::AutoBackup::folderFor(db().settings(), QString());
    const QString today = velmora::data::AutoBackup(db().settings(), folder).fileFor(QDate::currentDate());
    QStatusBar *bar = window().statusBar();
    window().startAutoBackup();
    // Checked right after the call, before the event loop runs again, so the first note has to be
    // set by the call itself.
    EXPECT_EQ(bar->currentMessage(), u"正在备份数据库……"_s);
    // Waiting this way keeps the event loop running, which the note from the other thread needs to
    // arrive. It gives up after 20 seconds and then prints the message that stood there.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bar->currentMessage().startsWith(u"数据库已自动备份到"_s); }, 20000))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(QFile::exists(today));
    // Without clearing, the note of the first run would still be there and hide whether the second
    // start wrote one.
    bar->clearMessage();
    window().startAutoBackup();
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    // With today's copy removed, only closeBackup() can bring the file back. It is looked for at
    // once, so the copy must be finished when the call returns.
    QFile::remove(today);
    window().closeBackup();
    EXPECT_TRUE(QFile::exists(today));
}

// Moving through the user rows must not touch the session: with B, an operator, selected, the
// manager still opens the reports without a refusal.
TEST_F(WindowsTest, ManagerKeepsGatesAfterPickingAnOperatorRow)
{
    ScriptedDialogs dialogs;
    TepassForm *form = openUsers(u"管理"_s);
    form->DBGridEh1->setCurrent(rowOf(form, u"B"_s));
    form->BitBtn5Click();
    window().BitBtn2Click();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(window().session().role, u"管理"_s);
    window().reportsMenu()->hide();
}

TEST_F(WindowsTest, FrameLayoutAndCustomerPanelSwitch)
{
    TForm1 &w = window();
    EXPECT_EQ(w.windowTitle(), u"Velmora影像制作管理软件 V1.2 标准版"_s);
    EXPECT_EQ(w.mainpan->pgc->count(), 2);
    EXPECT_EQ(w.mainpan->pgc->tabText(0), u"客户送货清单"_s);
    EXPECT_EQ(w.mainpan->pgc->tabText(1), u"客户送货单记录"_s);
    EXPECT_EQ(w.mainpan->pgc->currentIndex(), 0);
    EXPECT_EQ(w.mainpan->khpan->width(), 225);
    QStringList menu;
    for (QAction *a : w.systemMenu()->actions())
        menu << (a->isSeparator() ? u"-"_s : a->text());
    EXPECT_EQ(menu,
              (QStringList{u"帮助"_s, u"-"_s, u"用户管理"_s, u"公司资料"_s, u"产品资料"_s, u"发票管理"_s,
                           u"购货单位"_s, u"从旧版数据库导入..."_s, u"-"_s, u"计算器"_s, u"价税计算"_s}));

    w.show();
    EXPECT_TRUE(w.mainpan->xskh->isChecked());
    EXPECT_TRUE(w.mainpan->khpan->isVisible());
    w.mainpan->xskh->click();
    EXPECT_FALSE(w.mainpan->khpan->isVisible());
    w.mainpan->xskh->click();
    EXPECT_TRUE(w.mainpan->khpan->isVisible());
}

// Covers the help with its document in place and with the document removed, in the same main
// window.
TEST_F(WindowsTest, HelpShowsInTheProgramsOwnViewer)
{
    ScriptedDialogs dialogs;
    const QString help = velmora::app::AppHome::helpDocument(home());
    // QFile::copy() doesn't create folders, and the temporary home starts empty, so the path is
    // made first.
    QDir().mkpath(QFileInfo(help).path());
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/templates/") + QFileInfo(help).fileName(), help));

    window().helpActClick();
    // The viewer is found by its object name among the children of the main window; ASSERT guards
    // the accesses that follow.
    auto *viewer = window().findChild<HelpViewer *>(u"helpViewer"_s);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), u"帮助"_s);
    EXPECT_TRUE(viewer->browser->toPlainText().contains(u"导入产品资料"_s));
    EXPECT_TRUE(dialogs.isEmpty());
    // A link inside the document stays in the viewer.
    viewer->browser->setSource(QUrl(u"#products"_s));
    // A link of the form "#products" names a place within the current document, so the text must
    // still be loaded after it.
    EXPECT_TRUE(viewer->browser->toPlainText().contains(u"导入产品资料"_s));
    viewer->close();

    // A missing document is said, not silently ignored.
    ASSERT_TRUE(QFile::remove(help));
    // The second call has to look for the file again: it warns with the full path in the system's
    // own notation, and the viewer closed above stays closed.
    window().helpActClick();
    ASSERT_EQ(dialogs.count(Kind::Warning), 1);
    EXPECT_EQ(dialogs.lastText(), u"找不到帮助文件:\n"_s + QDir::toNativeSeparators(help));
    EXPECT_FALSE(viewer->isVisible());
}

// A missing calculator is no error of the program, hence an information box with advice instead of
// a warning.
TEST_F(WindowsTest, CalculatorNotFoundIsSaid)
{
    ScriptedDialogs dialogs;
    // An empty folder as the whole PATH makes the search fail on a machine that does have a
    // calculator installed.
    QTemporaryDir emptyPath;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    window().calcActClick();
    // Put back before the checks: a failing ASSERT leaves the test at once, and the later tests of
    // the process would run with the empty PATH.
    qputenv("PATH", oldPath);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::Information);
    EXPECT_EQ(dialogs.lastText(), u"没有找到计算器程序,请先安装一个计算器(如 gnome-calculator 或 kcalc)。"_s);
}
