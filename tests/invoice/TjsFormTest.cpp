// The price-tax calculator window: both directions at the rate typed, the refusals, and
// the radio buttons emptying the other direction's boxes.
#include "invoice/TjsForm.h"
#include "support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::invoice::TjsForm;
using velmora::test::ScriptedDialogs;

namespace {

// Each test gets its own window. dialogs is declared before w, so it exists before the window is
// built and is destroyed after it.
class TjsFormTest : public ::testing::Test {
  protected:
    // Clearing first makes the text replace the box's content. keyClicks sends ASCII only, so
    // input with Chinese characters has to go in through setText.
    void type(QLineEdit *box, const QString &text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }
    ScriptedDialogs dialogs;
    TjsForm w;
};

TEST_F(TjsFormTest, ConvertsInTheCheckedDirectionAtTheRateTyped)
{
    EXPECT_EQ(w.windowTitle(), u"价税计算"_s);
    EXPECT_TRUE(w.rb1->isChecked());
    EXPECT_EQ(w.slEdit->text(), u"13"_s);
    struct Case {
        bool withTaxFirst; // rb1: tax-inclusive → exclusive
        QString rate;
        QString input;
        QString result;
    };
    // Taking the tax out divides by 1 + rate / 100, adding it multiplies: 117 / 1.17 = 100. The
    // uneven results fit rounding to nine decimals with trailing zeros dropped: 1 / 1.17 =
    // 0.8547008547... gives 0.854700855, and 100 / 1.17 gives 85.470085470, shown without its last
    // 0. Spaces around the number and thousands separators are accepted, and a rate of 0 leaves
    // the amount as it is.
    const QVector<Case> cases = {
        {true, u"17"_s, u"117"_s, u"100"_s},         {false, u"17"_s, u"100"_s, u"117"_s},
        {true, u"17"_s, u"100"_s, u"85.47008547"_s}, {true, u"17"_s, u"1"_s, u"0.854700855"_s},
        {true, u"13"_s, u"113"_s, u"100"_s},         {false, u"13"_s, u"100"_s, u"113"_s},
        {true, u"13"_s, u" 1,130.00 "_s, u"1000"_s}, {false, u"0"_s, u"8.8"_s, u"8.8"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.rate + u" % "_s + c.input).toStdString());
        QTest::mouseClick(c.withTaxFirst ? w.rb1 : w.rb2, Qt::LeftButton);
        type(w.slEdit, c.rate);
        QLineEdit *input = c.withTaxFirst ? w.rb1e1 : w.rb2e1;
        QLineEdit *output = c.withTaxFirst ? w.rb1e2 : w.rb2e2;
        type(input, c.input);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(output->text(), c.result);
    }
    // Enter in the input box computes as well.
    w.show();
    QTest::mouseClick(w.rb1, Qt::LeftButton);
    type(w.slEdit, u"17"_s);
    type(w.rb1e1, u"234"_s);
    // 234 / 1.17 = 200. The last case of the table ran in the other direction, which emptied the
    // rb1 boxes, so the 200 can only come from this key.
    QTest::keyClick(w.rb1e1, Qt::Key_Return);
    EXPECT_EQ(w.rb1e2->text(), u"200"_s);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(TjsFormTest, SwitchingDirectionEmptiesOnlyTheOtherDirectionsBoxes)
{
    w.rb1e1->setText(u"117"_s);
    w.rb1e2->setText(u"100"_s);
    QTest::mouseClick(w.rb2, Qt::LeftButton);
    EXPECT_TRUE(w.rb1e1->text().isEmpty());
    EXPECT_TRUE(w.rb1e2->text().isEmpty());
    w.rb2e1->setText(u"100"_s);
    w.rb2e2->setText(u"113"_s);
    QTest::mouseClick(w.rb1, Qt::LeftButton);
    EXPECT_TRUE(w.rb2e1->text().isEmpty());
    EXPECT_TRUE(w.rb2e2->text().isEmpty());
    // rb1 is already checked here, so the click changes no direction and must empty nothing.
    w.rb1e1->setText(u"5"_s);
    QTest::mouseClick(w.rb1, Qt::LeftButton); // choosing it again keeps its own boxes
    EXPECT_EQ(w.rb1e1->text(), u"5"_s);
}

TEST_F(TjsFormTest, RefusalsSayWhyAndKeepTheResult)
{
    struct Case {
        bool withTaxFirst;
        QString rate;
        QString input;
        QString message;
    };
    // A box holding only spaces counts as empty and asks for the price, not for a valid number.
    // 1e5 is refused although Qt's own number parsing would take it.
    const QVector<Case> cases = {
        {true, u"13"_s, u""_s, u"请输入含税价"_s},
        {false, u"13"_s, u"  "_s, u"请输入不含税价"_s},
        {true, u"-5"_s, u"100"_s, u"税率必须是 0 到 100 之间的数字"_s},
        {false, u"1000"_s, u"100"_s, u"税率必须是 0 到 100 之间的数字"_s},
        {true, u"abc"_s, u"100"_s, u"税率必须是 0 到 100 之间的数字"_s},
        {true, u"13"_s, u"一百"_s, u"“一百”不是有效的数字"_s},
        {false, u"13"_s, u"1e5"_s, u"“1e5”不是有效的数字"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QTest::mouseClick(c.withTaxFirst ? w.rb1 : w.rb2, Qt::LeftButton);
        QLineEdit *output = c.withTaxFirst ? w.rb1e2 : w.rb2e2;
        // A text no calculation could give, so a refusal that emptied or overwrote the result
        // would show.
        output->setText(u"上次结果"_s);
        w.slEdit->setText(c.rate);
        (c.withTaxFirst ? w.rb1e1 : w.rb2e1)->setText(c.input);
        dialogs.clear();
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::Warning);
        EXPECT_EQ(dialogs.last().caption, u"信息"_s);
        EXPECT_EQ(dialogs.last().text, c.message);
        EXPECT_EQ(output->text(), u"上次结果"_s);
    }
}

} // namespace
