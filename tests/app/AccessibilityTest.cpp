// What a screen reader finds in the windows: every control named for the user, texts
// read as themselves, nothing named after the program's internals.
#include "app/TForm1.h"
#include "app/TepassForm.h"
#include "app/TtsForm.h"
#include "delivery/DeliveryPage.h"
#include "delivery/TSprnForm.h"
#include "parties/Txhdwform.h"
#include "print/designer/ReportDesigner.h"
#include "stock/TSpForm.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::TForm1;
using velmora::test::sessionFor;

namespace {

// One accessible node copied into plain values, so the checks need no interface pointers after the
// walk. objectName and className stay empty for a node without a QObject; they serve the failure
// messages and the identifier check.
struct Exposed {
    QString name;
    QAccessible::Role role;
    bool focusable;
    QString objectName;
    QString className;
};

// The nodes a screen reader is offered: those not invisible, below a window. Tables,
// lists and trees are not entered (their cells are the data, not controls).
void walk(QAccessibleInterface *node, QList<Exposed> &out)
{
    // An invisible node ends the walk for its whole subtree, which is why windows must be on the
    // screen before they are examined.
    if (!node || node->state().invisible)
        return;
    const QObject *object = node->object();
    // Recorded before the role is looked at, so a table or list is itself in the result and must
    // have a name, although its cells are left out.
    out.append({node->text(QAccessible::Name), node->role(), bool(node->state().focusable),
                object ? object->objectName() : QString(),
                object ? QString::fromLatin1(object->metaObject()->className()) : QString()});
    const QAccessible::Role role = node->role();
    if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out);
}

QList<Exposed> exposed(QWidget *window)
{
    // Filled depth first, with the window's own node at the front.
    QList<Exposed> out;
    walk(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

QString nameOf(QObject *object)
{
    // An object without an interface gives an empty name, so a comparison fails with a message
    // instead of crashing the test.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(object);
    return node ? node->text(QAccessible::Name) : QString();
}

// Controls a user operates must carry a name, and no name may be a program identifier.
void expectNamedControls(QWidget *window)
{
    static const QList<QAccessible::Role> controls{
        QAccessible::EditableText, QAccessible::ComboBox,       QAccessible::PushButton,
        QAccessible::CheckBox,     QAccessible::RadioButton,    QAccessible::SpinBox,
        QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::Table,
        QAccessible::List,         QAccessible::Tree,           QAccessible::PageTabList};
    // Matches ASCII identifiers only: "tempedit" does, "编号/条码 已输入" does not.
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    const QList<Exposed> nodes = exposed(window);
    // An empty walk would let the loop pass without checking a thing. The assertion leaves only
    // this helper; the calling test runs on, already marked as failed.
    ASSERT_FALSE(nodes.isEmpty());
    for (const Exposed &n : nodes) {
        const std::string where = window->objectName().toStdString() + "/" + n.objectName.toStdString() +
                                  " " + n.className.toStdString() + " role " + std::to_string(int(n.role));
        // Roles alone are not enough: a part of a control that cannot take the focus is not
        // required to have a name.
        if (controls.contains(n.role) && n.focusable) {
            EXPECT_FALSE(n.name.trimmed().isEmpty()) << where << " has no name";
        }
        EXPECT_NE(n.name, u"焦点"_s) << where;
        // Looking like an identifier is no failure by itself. A button "OK" with the object name
        // okButton passes; a box qxedit that is read out as "qxedit" fails.
        if (!n.objectName.isEmpty() && identifier.match(n.name).hasMatch()) {
            EXPECT_NE(n.name, n.objectName) << where << " is named by its identifier";
        }
    }
}

bool exposesText(QWidget *window, const QString &part)
{
    const QList<Exposed> nodes = exposed(window);
    // Only static text counts, and a part of it is enough, so the tests need not repeat a whole
    // notice or hint.
    return std::any_of(nodes.cbegin(), nodes.cend(), [&](const Exposed &n) {
        return n.role == QAccessible::StaticText && n.name.contains(part);
    });
}

class AccessibilityTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        // Each test gets a fresh main window, with the manager's session set before any of its
        // child windows is shown.
        m_window = std::make_unique<TForm1>(db(), m_home.path());
        m_window->setSession(sessionFor(u"管理"_s));
    }
    void TearDownWindow() override { m_window.reset(); }
    TForm1 &window() { return *m_window; }

    velmora::test::ScriptedDialogs dialogs;

  private:
    // Declared before the window, so the folder whose path the window was given outlives it.
    QTemporaryDir m_home;
    std::unique_ptr<TForm1> m_window;
};

} // namespace

TEST_F(AccessibilityTest, NoticeAndUsersWindows)
{
    auto *notice = window().tsForm();
    notice->show();
    // Showing is asynchronous on some platforms; waiting makes sure that the walk meets a window
    // that is really up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    expectNamedControls(notice);
    EXPECT_TRUE(exposesText(notice, u"欢迎使用 Velmora影像制作管理软件"_s)) << "the notice reads as its text";
    notice->hide();

    auto *users = window().epassForm();
    users->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(users));
    expectNamedControls(users);
    EXPECT_EQ(nameOf(users->qxedit), u"权限"_s);
    users->hide();

    // An operator's users window hides the role and title boxes with their labels.
    window().setSession(sessionFor(u"操作"_s, u"B"_s));
    // The same window is shown again under the new session. The walk drops invisible nodes, so a
    // label or box left visible by mistake would turn up here by its name.
    users->show();
    for (const Exposed &n : exposed(users))
        EXPECT_FALSE(n.name.startsWith(u"职务"_s) || n.name.startsWith(u"权限"_s))
            << n.objectName.toStdString();
    users->hide();
}

TEST_F(AccessibilityTest, CatalogueReadsItsHint)
{
    velmora::stock::TSpForm *catalogue = window().SpForm;
    catalogue->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(catalogue));
    expectNamedControls(catalogue);
    EXPECT_TRUE(exposesText(catalogue, u"选择送货商品时"_s)) << "the hint reads as its text";
    // The name is compared whole: it must tell what the box is for as well as its state.
    EXPECT_EQ(nameOf(catalogue->findChild<QLineEdit *>(u"tempedit"_s)), u"编号/条码 已输入"_s);

    catalogue->hide();
}

TEST_F(AccessibilityTest, DeliveryPageAndDesigner)
{
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    expectNamedControls(&window());
    EXPECT_EQ(nameOf(window().dlPage->tempedit), u"编号/条码 已输入"_s);
    window().hide();

    velmora::print::ReportDesigner designer;
    designer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
    expectNamedControls(&designer);
    // Tool buttons are made by the toolbar for its actions, so they are found through the toolbar
    // and not by names of their own.
    const QList<QToolButton *> buttons =
        designer.findChild<QToolBar *>(u"toolBar"_s)->findChildren<QToolButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    EXPECT_FALSE(nameOf(buttons.first()).isEmpty()) << "the toolbar's first button";
}

TEST_F(AccessibilityTest, CompanyAndLayoutWindows)
{
    // The element type is spelled out because the two windows are of different classes, from which
    // no common list type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{window().xhdwform, window().SprnForm}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        expectNamedControls(w);
        w->hide();
    }
}
