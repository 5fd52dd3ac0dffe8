// The frame of the print-* commands: exit codes and messages of refused words and failed work,
// the shop reached only when the work asks for it, the check before the file is written.
#include "print/PdfCommand.h"
#include "core/UserError.h"
#include "data/DbError.h"
#include "print/TemplateXml.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::print::PdfCommand;
using velmora::print::Report;

namespace {

// The report is returned without prepare(), yet the check step below expects one page, so the
// layout is left to the code under test.
Report oneLine()
{
    QString error;
    Report report;
    report.setTemplate(velmora::print::TemplateXml::fromXml(
        R"(<report><page paper="A5"><band kind="reportTitle" height="20">
             <text name="t" w="100" h="10" font="新宋体">一行</text></band></page></report>)",
        &error));
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    return report;
}

// Names the step that throws. Home is also set for cases with refused words: there it is a trap,
// since reaching the shop would throw and give exit code 1 instead of the expected 2.
enum class Fails { Nothing, Home, Fill, Check };

// A code of 0 means the PDF exists, 1 means the work failed, and 2 means the words were refused
// and nothing was started.
struct Case {
    const char *name;
    QStringList args;
    Fails fails;
    int code;
    QString said; // on out (exit 0) or err
};

TEST(PdfCommandTest, ExitCodesAndMessages)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"out.pdf"_s);
    const QString usage = u"用法: velmora-admin print-x 编号 --pdf 输出.pdf\n"_s;
    const std::vector<Case> cases = {
        {"done, the check's warning first",
         {u"--home"_s, u"/shop"_s, u"print-x"_s, u"7"_s, u"--pdf"_s, pdf},
         Fails::Nothing,
         0,
         u"7 已打印（1 页）\n"_s},
        {"help", {u"print-x"_s, u"--help"_s}, Fails::Nothing, 2, usage},
        {"unknown option",
         {u"print-x"_s, u"7"_s, u"--dpi"_s, u"3"_s, u"--pdf"_s, pdf},
         Fails::Nothing,
         2,
         u"无法识别的参数"_s},
        {"the command's own check", {u"print-x"_s, u"--pdf"_s, pdf}, Fails::Home, 2, u"缺少编号\n"_s + usage},
        {"a blank output",
         {u"print-x"_s, u"7"_s, u"--pdf"_s, u"  "_s},
         Fails::Home,
         2,
         u"请用 --pdf 指定输出文件\n"_s + usage},
        {"no application folder",
         {u"print-x"_s, u"7"_s, u"--pdf"_s, pdf},
         Fails::Home,
         1,
         u"无法创建文件夹\n"_s},
        {"the filling refused", {u"print-x"_s, u"7"_s, u"--pdf"_s, pdf}, Fails::Fill, 1, u"找不到数据库\n"_s},
        {"the check refused", {u"print-x"_s, u"7"_s, u"--pdf"_s, pdf}, Fails::Check, 1, u"条码无效\n"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a PDF behind, which would make the existence check of the later
        // cases fail.
        QFile::remove(pdf);
        // A marker that differs from an empty string, so a lookup made without --home can be told
        // from no lookup at all.
        QString homeAsked = u"(none)"_s;
        // The callback gets the value of --home and returns the application folder. It is expected
        // to run only on demand, which homeAsked makes visible.
        PdfCommand::Shop shop([&](const QString &option) -> QString {
            homeAsked = option;
            if (c.fails == Fails::Home)
                throw velmora::core::UserError(u"无法创建文件夹"_s);
            return dir.path();
        });
        PdfCommand::Steps steps;
        // An empty string accepts the words; other text refuses them with exit code 2 and is
        // followed by the usage. The number is checked first, so the blank output case, which has
        // the number 7, gets as far as outputProblem().
        steps.read = [](const velmora::core::CommandArgs &w) {
            return w.value.isEmpty() ? u"缺少编号"_s : PdfCommand::outputProblem(w);
        };
        steps.fill = [&](PdfCommand::Shop &s) {
            // Asking for the templates folder is what makes this step need the application folder,
            // so in the Home case the callback's UserError prevents the filling.
            EXPECT_EQ(s.templatesDir(), dir.filePath(u"templates"_s));
            if (c.fails == Fails::Fill)
                throw velmora::data::DbError(u"找不到数据库"_s);
            return oneLine();
        };
        // Two outcomes besides silence: returned text is a warning that goes to err while the PDF
        // is still made, and a thrown UserError ends the run with 1 and no PDF.
        steps.check = [&](const Report &prepared) -> QString {
            EXPECT_EQ(prepared.pageCount(), 1);
            if (c.fails == Fails::Check)
                throw velmora::core::UserError(u"条码无效"_s);
            return u"注意：条码太密"_s;
        };
        steps.done = [](const Report &prepared) { return u"7 已打印（%1 页）"_s.arg(prepared.pageCount()); };

        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const int code = PdfCommand(u"print-x"_s, {}, usage).run(c.args, out, err, steps, shop);
        out.flush();
        err.flush();
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE((c.code == 0 ? outText : errText).contains(c.said))
            << outText.toStdString() << "|" << errText.toStdString();
        // This holds in both directions: success must leave the file, and a refusal in any step,
        // the check included, must leave none.
        EXPECT_EQ(QFile::exists(pdf), c.code == 0);
        if (c.code == 0) {
            // An exact comparison: on success the warning is all that err holds, and the closing
            // message goes to out.
            EXPECT_EQ(errText, u"注意：条码太密\n"_s);
            EXPECT_EQ(homeAsked, u"/shop"_s);
        }
        // Refused words never reach the shop.
        if (c.code == 2) {
            EXPECT_EQ(homeAsked, u"(none)"_s);
        }
    }
}

} // namespace
