#include "ui/WidthValidator.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::test::ScriptedDialogs;
using velmora::test::typeText;
using velmora::ui::WidthValidator;
using Kind = ScriptedDialogs::Kind;

namespace {

} // namespace

TEST(WidthValidator, RefusesWhatGrowsPastTheFieldAndSaysSo)
{
    ScriptedDialogs dialogs;
    QLineEdit box;
    box.setMaxLength(10); // a cut without a word; the validator replaces it
    WidthValidator::install(&box, u"备注"_s, 10);
    box.show();
    box.setFocus();

    // A paste longer than the field is refused whole, not cut.
    QGuiApplication::clipboard()->setText(QString(300, u'长'));
    QTest::keySequence(&box, QKeySequence::Paste);
    EXPECT_EQ(box.text(), QString());
    EXPECT_TRUE(dialogs.isEmpty()) << "the message waits until the edit is over";
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.count(Kind::Warning), 1);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.lastText(), u"备注最多只能输入10个字符,现在是300个字符。"_s);

    // Typing fills the field exactly; one character more is refused.
    typeText(&box, u"一二三四五六七八九十"_s);
    typeText(&box, u"多"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.text(), u"一二三四五六七八九十"_s);
    EXPECT_EQ(dialogs.lastText(), u"备注最多只能输入10个字符,现在是11个字符。"_s);
    EXPECT_EQ(dialogs.count(Kind::Warning), 2);

    // Replacing a selection keeps the length: taken.
    box.setSelection(0, 1);
    typeText(&box, u"零"_s);
    EXPECT_EQ(box.text(), u"零二三四五六七八九十"_s);
}

TEST(WidthValidator, KeepsALongerTextTheProgramSetAndLetsItShrink)
{
    ScriptedDialogs dialogs;
    QLineEdit box;
    WidthValidator::install(&box, u"名称"_s, 5);
    box.show();
    box.setFocus();
    box.setText(u"1234567"_s); // stored before the field was narrowed
    QCoreApplication::processEvents();
    EXPECT_EQ(box.text(), u"1234567"_s);
    EXPECT_TRUE(box.hasAcceptableInput());

    box.end(false);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), u"123456"_s);
    typeText(&box, u"x"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.text(), u"123456"_s);
    EXPECT_EQ(dialogs.lastText(), u"名称最多只能输入5个字符,现在是7个字符。"_s);
    EXPECT_EQ(dialogs.count(), 1);
}
