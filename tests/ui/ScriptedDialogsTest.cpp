#include "support/ScriptedDialogs.h"

#include "core/UserError.h"
#include "ui/Dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::test::ScriptedDialogs;
using velmora::ui::Dialogs;
using Kind = ScriptedDialogs::Kind;

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryCall)
{
    ScriptedDialogs dialogs;
    // Answers are taken in the order they are queued, so this sequence has to match the calls
    // below.
    dialogs.answerYes();
    dialogs.answerNo();
    dialogs.answerInput(u"新客户"_s);
    dialogs.cancelInput();
    dialogs.answerOpenFile(u"/tmp/sp.xls"_s);
    dialogs.answerSaveFile(QString());

    Dialogs &d = Dialogs::instance();
    EXPECT_EQ(&d, &dialogs);
    EXPECT_TRUE(d.question(nullptr, u"提示信息"_s, u"您是否真的要删除这笔送货单记录吗?"_s));
    EXPECT_FALSE(d.question(nullptr, u"信息"_s, u"是否扣除预存金额?"_s));
    EXPECT_EQ(d.inputText(nullptr, u"增加"_s, u"名称"_s, u"旧"_s), std::optional<QString>(u"新客户"_s));
    // Cancelling gives nullopt, which differs from confirming an empty text. The file box has no
    // such distinction here: an empty path is simply returned.
    EXPECT_EQ(d.inputText(nullptr, u"增加"_s, u"名称"_s, QString()), std::nullopt);
    EXPECT_EQ(d.openFileName(nullptr, u"打开"_s, u"/tmp"_s, u"Excel (*.xls)"_s), u"/tmp/sp.xls"_s);
    EXPECT_EQ(d.saveFileName(nullptr, u"保存"_s, u"/tmp"_s, u"PDF (*.pdf)"_s), QString());
    d.information(nullptr, u"信息"_s, u"设置已经保存！"_s);

    // Six answers serve seven calls, since an information box needs no answer but is still
    // recorded.
    ASSERT_EQ(dialogs.count(), 7);
    EXPECT_EQ(dialogs.count(Kind::Question), 2);
    EXPECT_EQ(dialogs.calls()[0].caption, u"提示信息"_s);
    EXPECT_EQ(dialogs.calls()[2].detail, u"旧"_s);
    EXPECT_EQ(dialogs.last().kind, Kind::Information);
    EXPECT_EQ(dialogs.lastText(), u"设置已经保存！"_s);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

TEST(ScriptedDialogs, ShowMapsTheUserErrorIcon)
{
    ScriptedDialogs dialogs;
    using velmora::core::UserError;
    // Given only a text, the error is shown as a warning with the caption 信息.
    Dialogs::instance().show(nullptr, UserError(u"客户不能为空!"_s));
    Dialogs::instance().show(nullptr,
                             UserError(u"导入操作成功！"_s, u"操作提示"_s, UserError::Icon::Information));
    Dialogs::instance().show(nullptr, UserError(u"无效的数据文件"_s, u"错误提示"_s, UserError::Icon::Error));
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_EQ(dialogs.calls()[0].kind, Kind::Warning);
    EXPECT_EQ(dialogs.calls()[0].caption, u"信息"_s);
    EXPECT_EQ(dialogs.calls()[1].kind, Kind::Information);
    EXPECT_EQ(dialogs.calls()[1].caption, u"操作提示"_s);
    EXPECT_EQ(dialogs.calls()[2].kind, Kind::Error);
}

TEST(ScriptedDialogs, UnscriptedOrMismatchedAnswersFailInsteadOfBlocking)
{
    // The macro accepts exactly one failure, so question must also return false here; otherwise
    // the inner check would add a second one.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_FALSE(Dialogs::instance().question(nullptr, u"信息"_s, u"您真的要删除这个商品吗?"_s));
        },
        "unscripted question");
    // The dialogs object dies inside the statement, so the wrong answer must be reported once, not
    // again as left over.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.answerOpenFile(u"/tmp/x.xls"_s);
            EXPECT_FALSE(Dialogs::instance().question(nullptr, u"信息"_s, u"?"_s));
        },
        "next scripted answer is for a open file box");
    // This failure comes from the destructor, so the object has to be declared inside the block
    // the macro watches.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.answerYes();
        },
        "never asked for");
}

TEST(ScriptedDialogs, UninstallsOnDestruction)
{
    // Taken before the scripted object exists, so the last check can compare against the same
    // address.
    Dialogs *real = &Dialogs::instance();
    {
        ScriptedDialogs dialogs;
        EXPECT_NE(&Dialogs::instance(), real);
    }
    EXPECT_EQ(&Dialogs::instance(), real);
}
