// Output: PDF text that extracts exactly, printing through QPrinter, the non-printing
// background, the default printer, and the render command's arguments.
#include "print/RenderCommand.h"
#include "print/Report.h"
#include "print/TemplateXml.h"
#include "support/PrintQueue.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// %BG% is replaced in chineseReport(), by an encoded picture or by nothing. The detail band is
// repeated for each row bound to sdbst.
const QByteArray chineseTemplate = R"(<report><page paper="A5" orientation="landscape">
  <background>%BG%</background>
  <band kind="reportTitle" height="20">
    <text name="gsmc" w="180" h="10" font="新宋体" size="16" bold="true" align="center">星光影像制作有限公司</text>
    <text name="dxje" y="10" w="180" h="8" font="新宋体" size="11">人民币壹仟贰佰叁拾肆元伍角整</text>
  </band>
  <band kind="masterData" height="7" dataset="sdbst">
    <text name="mc" w="100" h="7" font="宋体">[sdbst."名称"]</text>
    <text name="je" x="100" w="40" h="7" align="right" format="number" decimals="2" thousands="true">[sdbst."金额"]</text>
  </band>
</page></report>)";

// Builds a prepared report with one detail row. Problems are reported with EXPECT, since a
// function that returns a value can't use ASSERT, so the caller still gets a report.
Report chineseReport(bool withBackground = false)
{
    QByteArray xml = chineseTemplate;
    QByteArray background;
    if (withBackground) {
        QImage red(20, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The picture's encoding is taken from the XML writer itself: a template holding only the
        // red image is written out and the text between its background tags is cut from it. That
        // way the test doesn't repeat the encoding.
        background = TemplateXml::toXml(
            ReportTemplate{{}, {}, {}, {ReportPage{{}, PaperSize::A4, {}, false, {}, {}, red, {}}}, {}});
        // 12 is the length of "<background>", so the cut starts just after the opening tag.
        const qsizetype from = background.indexOf("<background>") + 12;
        background = background.mid(from, background.indexOf("</background>") - from);
    }
    xml.replace("%BG%", background);
    QString error;
    Report report;
    report.setTemplate(TemplateXml::fromXml(xml, &error));
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // Rows have to be bound before prepare(), which lays out the detail band from them.
    report.bindDataset(u"sdbst"_s,
                       QVector<QVariantMap>{{{u"名称"_s, u"写真喷绘（户外）"_s}, {u"金额"_s, 1234.5}}});
    EXPECT_TRUE(report.prepare());
    return report;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // The "-" sends the text to standard output. If the tool fails, the result is empty and the
    // caller's contains() checks fail.
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Looks at every third pixel in both directions, which is enough for a background picture and much
// faster than reading them all. The bounds leave room for colours changed slightly by scaling.
bool hasRed(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    return false;
}

TEST(Output, PdfCarriesChineseTextThatExtractsExactly)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"送货单.pdf"_s);
    Report report = chineseReport(true);
    ASSERT_TRUE(report.exportPdf(pdf)) << qPrintable(report.errorString());
    const QString text = pdfText(pdf);
    // Extraction shows that the PDF holds real characters with a correct mapping to Unicode; text
    // drawn as outlines would look right but give nothing here.
    for (const QString &expected :
         {u"星光影像制作有限公司"_s, u"人民币壹仟贰佰叁拾肆元伍角整"_s, u"写真喷绘（户外）"_s, u"1,234.50"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in:\n" << text.toStdString();

    // The same pages through a QPrinter (here writing PDF), as the print dialog path does.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(u"printed.pdf"_s);
    printer.setOutputFileName(printed);
    ASSERT_TRUE(report.print(printer)) << qPrintable(report.errorString());
    EXPECT_TRUE(pdfText(printed).contains(u"星光影像制作有限公司"_s));

    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished(30000);
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    // A5 on its side is 210 × 148 mm, which is 595 × 420 pt when rounded.
    EXPECT_TRUE(meta.contains(u"595 x 420 pts"_s)) << qPrintable(meta); // A5, wider than high
}

TEST(Output, BackgroundShowsInPreviewButNeverPrints)
{
    Report report = chineseReport(true);
    // The last argument decides whether the background is drawn: true as in the preview, false as
    // in print. Both calls use the same report, so the picture is known to be there when it
    // doesn't show.
    EXPECT_TRUE(hasRed(report.renderPage(0, 30, true)));
    EXPECT_FALSE(hasRed(report.renderPage(0, 30, false)));
    // A page number past the end and an absurd resolution both give a null image instead of a
    // crash or a huge allocation.
    EXPECT_TRUE(report.renderPage(5, 30).isNull());
    EXPECT_TRUE(report.renderPage(0, 100000).isNull());

    // A 5 m square sheet at 600 dpi would need 14 GB: refused, not attempted.
    Report huge;
    QString error;
    huge.setTemplate(TemplateXml::fromXml(R"(<report><page paper="custom" width="5000" height="5000">
      <band kind="reportTitle" height="10"><text w="10">大</text></band></page></report>)",
                                          &error));
    ASSERT_TRUE(huge.prepare());
    EXPECT_TRUE(huge.renderPage(0, 600).isNull());
    // The same sheet at 10 dpi is only about 1969 pixels square, so it is the pixel count that is
    // refused and not the paper size.
    EXPECT_FALSE(huge.renderPage(0, 10).isNull());
}

// An amount spread over digit boxes lands in the same boxes whatever the output: the screen,
// a high-resolution render and the PDF a printer gets.
TEST(Output, SpacedDigitsKeepTheirBoxesAtEveryResolution)
{
    QTemporaryDir dir;
    QString error;
    const ReportTemplate t =
        TemplateXml::fromXml(R"(<report><page paper="custom" width="180" height="80" margins="0 0 0 0">
  <band kind="reportTitle" height="40">
    <text name="jexx" x="60" y="10" w="55" h="6" size="11" align="right" valign="center" spacing="3" padding="0">￥123450</text>
    <text name="left" x="10" y="25" w="55" h="6" size="11" spacing="3" padding="0">12</text>
  </band>
</page></report>)",
                             &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    Report report;
    report.setTemplate(t);
    ASSERT_TRUE(report.prepare());
    // inkBox() turns pixels into millimetres using the resolution it is given, so the three
    // results can be compared directly. That number must match the one used for rendering.
    const QRectF screen = velmora::test::PrintQueue::inkBox(report.renderPage(0, 96), 96);
    const QRectF fine = velmora::test::PrintQueue::inkBox(report.renderPage(0, 300), 300);
    const QString pdf = dir.filePath(u"spaced.pdf"_s);
    ASSERT_TRUE(report.exportPdf(pdf));
    const QRectF printed = velmora::test::PrintQueue::inkBoxOfPdf(pdf, 300);
    // The amount ends at its box's right edge (115 mm); "12" starts at 10 mm and, with two
    // digits of about 2 mm and 3 mm between them, ends before 18 mm.
    for (const QRectF &ink : {screen, fine, printed}) {
        EXPECT_NEAR(ink.right(), 115, 0.6);
        EXPECT_NEAR(ink.left(), 10, 0.6);
    }
    // The PDF and the fine render are held to a tighter limit, as neither suffers from the coarse
    // pixels of the screen.
    EXPECT_NEAR(printed.left(), fine.left(), 0.3);
    EXPECT_NEAR(printed.right(), fine.right(), 0.3);
}

TEST(Output, EmptyReportsAndMissingPrintersSayWhy)
{
    QTemporaryDir dir;
    Report empty;
    // Loading a template that doesn't exist succeeds and leaves an empty report; the refusal comes
    // later, when it is printed or exported.
    ASSERT_TRUE(empty.load(dir.filePath(u"无.fr3"_s)));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"x.pdf"_s));
    EXPECT_FALSE(empty.print(printer));
    EXPECT_EQ(empty.errorString(), u"报表没有内容，无法打印。"_s);
    EXPECT_FALSE(empty.exportPdf(dir.filePath(u"x.pdf"_s)));
    EXPECT_EQ(empty.errorString(), u"报表没有内容，无法导出。"_s);

    Report report = chineseReport();
    // The folder is not created on the way; the export fails and names the cause.
    EXPECT_FALSE(report.exportPdf(dir.filePath(u"no/such/folder/x.pdf"_s)));
    EXPECT_TRUE(report.errorString().contains(u"无法写入"_s)) << qPrintable(report.errorString());

    // printDefault() would put a real page on that printer, so the rest runs only where there is
    // none.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer is installed; not printing on it";
    EXPECT_FALSE(report.printDefault());
    EXPECT_EQ(report.errorString(), u"没有找到默认打印机，无法打印。"_s);
}

TEST(Output, RenderCommandArguments)
{
    QTemporaryDir dir;
    const QString tmpl = dir.filePath(u"t.fr3"_s);
    ASSERT_TRUE(TemplateXml::writeFile(tmpl, chineseReport().templ(), nullptr));
    QFile bad(dir.filePath(u"bad.json"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The closing brace is left out on purpose, so the parser has to reject it.
    bad.write("{\"sdbst\": [1, 2]");
    bad.close();
    QFile good(dir.filePath(u"good.json"_s));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(R"({"sdbst": {"columns": ["名称", "金额"], "rows": [["A", 1], ["B", 2.5]]}})");
    // Closing flushes the data to disk before the command opens the file by name.
    good.close();
    // inErr and inOut are parts to look for, not whole outputs. An empty one is found in any text,
    // so it checks nothing.
    struct Case {
        QStringList args;
        int code;
        QString inErr;
        QString inOut;
    };
    // Code 2 stands for wrong arguments, 1 for an input that can't be read or parsed, and 0 for
    // success. In the last case the leading "render" is accepted, "gsmc=甲=乙" is split at its first
    // equals sign so the value keeps the second, and an unknown object name is reported in the
    // errors without failing the run.
    const std::vector<Case> cases = {
        {{}, 2, u"缺少模板文件"_s, {}},
        {{tmpl}, 2, u"--pdf"_s, {}},
        {{tmpl, u"--texts"_s, u"--what"_s}, 2, u"--what"_s, {}},
        {{tmpl, u"--pdf"_s}, 2, u"--pdf"_s, {}},
        {{tmpl, u"--texts"_s, u"--text"_s, u"novalue"_s}, 2, u"--text"_s, {}},
        {{tmpl, u"--texts"_s, u"--dpi"_s, u"0"_s}, 2, u"--dpi"_s, {}},
        {{tmpl, u"--texts"_s, u"--date"_s, u"2024-13-01"_s}, 2, u"--date"_s, {}},
        {{dir.filePath(u"none.fr3"_s), u"--texts"_s}, 1, u"找不到报表模板"_s, {}},
        {{tmpl, u"--texts"_s, u"--data"_s, bad.fileName()}, 1, u"JSON"_s, {}},
        {{tmpl, u"--texts"_s, u"--data"_s, dir.filePath(u"none.json"_s)}, 1, u"无法打开数据文件"_s, {}},
        {{tmpl, u"--texts"_s, u"--picture"_s, u"gsbz=/nonexistent.png"_s}, 1, u"无法读取图片"_s, {}},
        {{u"render"_s, tmpl, u"--texts"_s, u"--data"_s, good.fileName(), u"--text"_s, u"gsmc=甲=乙"_s,
          u"--text"_s, u"nosuch=1"_s},
         0,
         u"nosuch"_s,
         u"甲=乙\n人民币壹仟贰佰叁拾肆元伍角整\nA | 1.00\nB | 2.50\n"_s},
    };
    for (const Case &c : cases) {
        // New buffers for each case, so output from an earlier one can't satisfy a later check.
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        EXPECT_EQ(runRenderCommand(c.args, out, err), c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(errText.contains(c.inErr))
            << c.args.join(u' ').toStdString() << ": " << errText.toStdString();
        EXPECT_TRUE(outText.contains(c.inOut)) << outText.toStdString();
    }

    // The folder doesn't exist yet; the command has to create it.
    const QString pngDir = dir.filePath(u"png"_s);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    ASSERT_EQ(runRenderCommand({tmpl, u"--data"_s, good.fileName(), u"--pdf"_s, dir.filePath(u"o.pdf"_s),
                                u"--png"_s, pngDir, u"--dpi"_s, u"72"_s},
                               out, err),
              0)
        << errText.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(u"o.pdf"_s)));
    const QImage png(pngDir + u"/page-1.png"_s);
    // At 72 dpi a pixel is a point, so the 210 × 148 mm page gives the same numbers as its size in
    // the PDF.
    EXPECT_EQ(png.size(), QSize(595, 420)); // A5 landscape at 72 dpi
}

} // namespace
