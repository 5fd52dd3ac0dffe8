// The buyer units window: typing, saving when the cursor leaves a row, the delete question,
// the close question, and the import through the window.
#include "parties/Tghdwform.h"
#include "data/Database.h"
#include "parties/BuyerUnits.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::parties::BuyerUnits;
using velmora::parties::Tghdwform;
using velmora::test::ScriptedDialogs;

namespace {

class TghdwformTest : public velmora::test::DbTest {
  protected:
    // Types into a cell through its editor, as the user would.
    void typeCell(Tghdwform &w, int row, const QString &field, const QString &text)
    {
        w.ghgrid->setCurrent(row, field);
        w.ghgrid->view()->setFocus();
        QTest::keyClick(w.ghgrid->view(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(w.ghgrid->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insert(text); // as a paste or an input method would: keyClicks knows only ASCII
        EXPECT_TRUE(w.ghgrid->commitEdit()); // the particulars are texts: none is refused
    }
    QStringList stored()
    {
        QStringList names;
        for (const QVariantMap &b : BuyerUnits(db()).list())
            names << b.value(BuyerUnits::Name).toString();
        return names;
    }
    ScriptedDialogs dialogs;
};

TEST_F(TghdwformTest, AnAddedBuyerIsStoredWhenTheCursorLeavesItOrOnClose)
{
    BuyerUnits(db()).add({{BuyerUnits::Name, u"甲公司"_s}});
    Tghdwform w(db());
    w.show();
    EXPECT_EQ(w.windowTitle(), u"购货单位----导入Excel资料格式及资料页名称要求，请看帮助"_s);
    ASSERT_EQ(w.ghgrid->rowCount(), 1);

    QTest::mouseClick(w.addbtn, Qt::LeftButton);
    typeCell(w, 1, BuyerUnits::Name, u"乙公司"_s);
    EXPECT_TRUE(w.hasPendingEdits());
    w.ghgrid->setCurrent(0);
    EXPECT_FALSE(w.hasPendingEdits());
    EXPECT_EQ(stored().size(), 2);

    // An edit pending at closing: 否 keeps it in the window, 是 writes it.
    typeCell(w, 0, BuyerUnits::AddressPhone, u"北京"_s);
    dialogs.answerNo();
    QTest::mouseClick(w.closebtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().text, u"您修改了这笔记录,要保存吗?"_s);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_TRUE(w.hasPendingEdits());
    dialogs.answerYes();
    w.close();
    EXPECT_FALSE(w.hasPendingEdits());
    EXPECT_EQ(BuyerUnits(db()).list().first().value(BuyerUnits::AddressPhone).toString(), u"北京"_s);
}

TEST_F(TghdwformTest, DeleteAsksFirstAndANameTooLongCannotBeTyped)
{
    BuyerUnits(db()).add({{BuyerUnits::Name, u"甲公司"_s}});
    Tghdwform w(db());
    w.show();
    dialogs.answerNo();
    QTest::mouseClick(w.delbtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().text, u"您是否真的要删除这笔记录吗?"_s);
    EXPECT_EQ(dialogs.last().caption, u"提示信息"_s);
    EXPECT_EQ(stored().size(), 1);
    dialogs.answerYes();
    QTest::mouseClick(w.delbtn, Qt::LeftButton);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(w.ghgrid->rowCount(), 0);

    // The editor refuses the 256th character; the grid never holds more than the field.
    QTest::mouseClick(w.addbtn, Qt::LeftButton);
    typeCell(w, 0, BuyerUnits::Name, QString(256, u'长'));
    EXPECT_LE(w.ghgrid->value(0, BuyerUnits::Name).toString().size(), 255);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.lastText().startsWith(u"单位名称最多只能输入255个字符"_s))
        << dialogs.lastText().toStdString();
}

TEST_F(TghdwformTest, ImportShowsTheOutcomeAndTheStoredTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"购货单位.csv"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(u"单位名称,纳税人识别号,地址电话,开户行及帐号\n甲公司,1,2,3\n乙公司,4,5,6\n"_s.toUtf8());
    f.close();

    Tghdwform w(db());
    w.show();
    dialogs.answerOpenFile(path);
    QTest::mouseClick(w.inbtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::Information);
    EXPECT_EQ(dialogs.last().text, u"导入操作成功！"_s);
    EXPECT_EQ(dialogs.last().caption, u"操作提示"_s);
    EXPECT_EQ(w.ghgrid->rowCount(), 2);
    EXPECT_FALSE(w.pgb->isVisible());
    EXPECT_EQ(w.pgb->value(), 0);

    // Cancelling the file dialog imports nothing and says nothing.
    dialogs.clear();
    dialogs.answerOpenFile({});
    QTest::mouseClick(w.inbtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.count(), 1);
}

} // namespace
