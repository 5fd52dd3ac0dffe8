// Loading, named objects, data binding and the layout of prepared pages.
#include "print/ReportLayout.h"
#include "print/Renderer.h"
#include "print/Report.h"
#include "print/TemplateXml.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// Builds small XML templates, binds generated rows to them and compares the prepared pages with
// literal text and with rectangles in millimetres. Templates come in through this parser and rows
// through amounts(), and lines() turns a page back into one string. Tests usually go through
// Report: set the template, bind the data, prepare, look at the pages; the tests of memory bounds
// call ReportLayout directly. Much of the arithmetic rests on the sheet from smallStatement(), so
// a change to its heights shifts page counts, page sums and positions in many tests.
ReportTemplate parse(const QByteArray &xml)
{
    QString error;
    ReportTemplate t = TemplateXml::fromXml(xml, &error);
    // A non-fatal check: gtest's ASSERT macros return without a value, so they cannot stand in a
    // function that returns one.
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    return t;
}

// Row i holds the amount i, counting from 1, so a sum tells which rows went into it: rows 4 to 6
// give 15, and n rows give n(n+1)/2, 28 for seven. With n = 0 the list is empty.
QVector<QVariantMap> amounts(int n)
{
    QVector<QVariantMap> rows;
    for (int i = 1; i <= n; ++i)
        rows << QVariantMap{{u"金额"_s, double(i)}, {u"名称"_s, u"第%1行"_s.arg(i)}};
    return rows;
}

// Cells beside each other arrive from textLines() already joined by " | ". Comparing the whole
// string also catches a text too many, a missing one or a wrong order.
std::string lines(const PreparedPage &page)
{
    return page.textLines().join(u'\n').toStdString();
}

// A 100 x 60 mm sheet, 5 mm margins: header 10, footer 10, so three 10 mm rows fit a page.
QByteArray smallStatement(const char *summaryAttributes, const char *footerAttributes = "")
{
    // Both arguments are pasted unchanged into the start tags of their bands, so they must be
    // well-formed attributes or empty. The same SUM stands in two bands: in the footer it adds up
    // the rows of its page, in the summary those of the whole report.
    return QByteArray(R"(<report><page paper="custom" width="100" height="60" margins="5 5 5 5">
  <band kind="pageHeader" height="10"><text name="h" w="90" h="10">第[PAGE]页/共[TOTALPAGES]页</text></band>
  <band kind="masterData" height="10" dataset="ds"><text name="n" w="60" h="10">[ds."名称"]</text>
    <text name="v" x="60" w="30" h="10" format="number" decimals="2">[ds."金额"]</text></band>
  <band kind="pageFooter" height="10" )") +
           footerAttributes + R"(><text name="ps" w="90" h="10">本页[SUM(ds."金额")]</text></band>
  <band kind="reportSummary" height="10" )" +
           summaryAttributes + R"(><text name="t" w="90" h="10">总计[SUM(ds."金额")]</text></band>
</page></report>)";
}

TEST(ReportLoad, MissingFileIsAnEmptyReportDamagedFileAMessage)
{
    QTemporaryDir dir;
    Report report;
    EXPECT_TRUE(report.load(dir.filePath(u"dzd.fr3"_s)));
    EXPECT_TRUE(report.isEmpty());
    EXPECT_TRUE(report.errorString().isEmpty());
    // Without a template there are no objects: lookups and setters answer false, and prepare()
    // succeeds with no pages. Code that fills in a report by name can run unchanged when the file
    // is absent.
    EXPECT_FALSE(report.findObject(u"gsmc"_s));
    EXPECT_FALSE(report.setText(u"gsmc"_s, u"x"_s));
    EXPECT_TRUE(report.prepare());
    EXPECT_TRUE(report.pages().isEmpty());

    const QString damaged = dir.filePath(u"坏.fr3"_s);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<report><page><band kind=\"masterData\"><text name=\"gsmc\">");
    f.close();
    EXPECT_FALSE(report.load(damaged));
    EXPECT_TRUE(report.isEmpty());
    EXPECT_TRUE(report.errorString().contains(u"坏.fr3"_s)) << qPrintable(report.errorString());
    EXPECT_TRUE(report.errorString().contains(u"第 1 行"_s)) << qPrintable(report.errorString());
    EXPECT_FALSE(report.findObject(u"gsmc"_s));

    // The next good load clears the message.
    const QString good = dir.filePath(u"好.fr3"_s);
    ASSERT_TRUE(TemplateXml::writeFile(good, parse(smallStatement("")), nullptr));
    EXPECT_TRUE(report.load(good));
    EXPECT_TRUE(report.errorString().isEmpty());
    EXPECT_FALSE(report.isEmpty());
}

TEST(ReportLayout, NamedObjectsTakeTextPictureAndVisibility)
{
    Report report;
    report.setTemplate(parse(R"(<report><page>
      <band kind="reportTitle" height="30">
        <text name="gsmc" w="100" h="8">公司</text>
        <picture name="gsbz" x="150" w="20" h="20"/>
        <text name="mc1" y="10" w="50" h="8">一</text>
        <text name="mc2" y="20" w="50" h="8">二</text>
      </band>
      <band kind="masterData" height="8" dataset="sdbst"><text name="shrq" w="50" h="8">x</text></band>
    </page></report>)"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    EXPECT_TRUE(report.setText(u"gsmc"_s, u"星光影像"_s));
    EXPECT_TRUE(report.setPicture(u"gsbz"_s, logo));
    EXPECT_TRUE(report.setVisible(u"mc2"_s, false));
    // The text is set on the template object, not on a row, so both rows of the data band print
    // the same date.
    EXPECT_TRUE(report.setText(u"shrq"_s, u"2024年05月03日"_s));
    EXPECT_FALSE(report.setVisible(u"mc9"_s, false)); // objects the template lacks are skipped
    report.bindDataset(u"sdbst"_s, amounts(2));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 1);
    const PreparedPage &page = report.pages()[0];
    EXPECT_EQ(lines(page), "星光影像\n一\n2024年05月03日\n2024年05月03日");
    EXPECT_TRUE(page.named(u"mc2"_s).isEmpty());
    const auto pictures = page.ofKind(ObjectKind::Picture);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0]->image(), logo);
    // x = 10 + 150 and y = 10 + 0 with the default margins of 10 mm. The 40 x 20 picture does not
    // change its 20 x 20 box.
    EXPECT_EQ(pictures[0]->rect(), QRectF(160, 10, 20, 20)); // band origin is the margin corner

    // Changing an object after preparing is seen by the next preparation.
    report.setVisible(u"mc2"_s, true);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(report.pages()[0].named(u"mc2"_s).size(), 1);
}

TEST(ReportLayout, PageSumsReportTotalAndPageNumbers)
{
    Report report;
    report.setTemplate(parse(smallStatement("")));
    report.bindDataset(u"ds"_s, amounts(7));
    ASSERT_TRUE(report.prepare());
    const auto &pages = report.pages();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(lines(pages[0]), "第1页/共3页\n第1行 | 1.00\n第2行 | 2.00\n第3行 | 3.00\n本页6");
    EXPECT_EQ(lines(pages[1]), "第2页/共3页\n第4行 | 4.00\n第5行 | 5.00\n第6行 | 6.00\n本页15");
    // The summary follows row 7 because there is room below it. Its total is 1 + ... + 7 = 28,
    // while the footer adds up its own page, 7 alone, and comes last because it stands lowest.
    EXPECT_EQ(lines(pages[2]), "第3页/共3页\n第7行 | 7.00\n总计28\n本页7");
    // The footer sits at the bottom margin, whatever the page holds.
    EXPECT_EQ(pages[2].named(u"ps"_s)[0]->rect(), QRectF(5, 45, 90, 10));
    EXPECT_EQ(pages[0].named(u"ps"_s)[0]->rect(), QRectF(5, 45, 90, 10));
    // 5 margin + 10 header + 10 for row 7 = 25: the summary directly follows the last row and is
    // not pushed down to the footer.
    EXPECT_EQ(pages[2].named(u"t"_s)[0]->rect().top(), 25.0);
    for (const PreparedPage &p : pages)
        EXPECT_EQ(p.size, QSizeF(100, 60));

    // The footer can stay off the last page; the space it keeps stays empty.
    report.setTemplate(parse(smallStatement("", "printOnLastPage=\"false\"")));
    report.bindDataset(u"ds"_s, amounts(7));
    ASSERT_TRUE(report.prepare());
    // Page 3 loses its footer but page 2 keeps one with its sum of 15, so the last page has to be
    // known before a footer is settled.
    EXPECT_EQ(lines(report.pages()[2]), "第3页/共3页\n第7行 | 7.00\n总计28");
    EXPECT_EQ(lines(report.pages()[1]), "第2页/共3页\n第4行 | 4.00\n第5行 | 5.00\n第6行 | 6.00\n本页15");
}

TEST(ReportLayout, SummaryKeptWithTheLastRow)
{
    Report report;
    report.setTemplate(parse(smallStatement("")));
    report.bindDataset(u"ds"_s, amounts(6));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 3);
    // Six rows fill two pages exactly, so the summary stands alone on a third. With no row on that
    // page, its sum prints as 0 and not as an empty text.
    EXPECT_EQ(lines(report.pages()[2]), "第3页/共3页\n总计21\n本页0");

    report.setTemplate(parse(smallStatement("keepWithData=\"true\"")));
    report.bindDataset(u"ds"_s, amounts(6));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 3);
    // Row 6 would fit here but moves on with the summary, so it must not count in this page's sum:
    // 4 + 5 = 9. Page 3 counts it, and the total stays 21.
    EXPECT_EQ(lines(report.pages()[1]), "第2页/共3页\n第4行 | 4.00\n第5行 | 5.00\n本页9");
    EXPECT_EQ(lines(report.pages()[2]), "第3页/共3页\n第6行 | 6.00\n总计21\n本页6");
    EXPECT_EQ(report.pages()[2].named(u"n"_s)[0]->rect().top(), 15.0);

    // A single row on its page is never carried (that would only move the problem).
    report.bindDataset(u"ds"_s, amounts(4));
    report.setTemplate(
        parse(QByteArray(smallStatement("keepWithData=\"true\""))
                  .replace("kind=\"reportSummary\" height=\"10\"", "kind=\"reportSummary\" height=\"30\"")));
    ASSERT_TRUE(report.prepare());
    // Row 4 leaves 20 mm on page 2, too little for the 30 mm summary, which then fills page 3.
    // Carrying the row along would need 40 mm where a page offers 30.
    ASSERT_EQ(report.pages().size(), 3);
    EXPECT_EQ(lines(report.pages()[1]), "第2页/共3页\n第4行 | 4.00\n本页4");
}

TEST(ReportLayout, OversizedBandsAndRunawayReportsStop)
{
    Report report;
    // An A5 sheet is 210 mm high, so the 300 mm header alone uses up the room. The next band must
    // still be placed on each new page, since waiting for enough space would start pages without
    // end. Three rows and the summary give four pages.
    report.setTemplate(parse(R"(<report><page paper="A5">
      <band kind="pageHeader" height="300"><text name="h">头</text></band>
      <band kind="masterData" height="400" dataset="ds"><text name="n">[ds."名称"]</text></band>
      <band kind="reportSummary" height="400"><text name="t">完</text></band>
    </page></report>)"));
    report.bindDataset(u"ds"_s, amounts(3));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 4); // one band a page, clipped, never an endless loop
    EXPECT_EQ(lines(report.pages()[3]), "头\n完");

    report.setTemplate(parse(R"(<report><page>
      <band kind="masterData" height="200" dataset="ds"><text name="n">[ds."名称"]</text></band>
    </page></report>)"));
    // A4 offers 277 mm between the default margins, so a second 200 mm row does not fit. One row a
    // page makes this count need one page more than allowed.
    report.bindDataset(u"ds"_s, amounts(Report::MaxPreparedPages + 1));
    EXPECT_FALSE(report.prepare());
    // Pages laid out before the limit was reached are dropped, so part of a report cannot pass for
    // the whole.
    EXPECT_TRUE(report.pages().isEmpty());
    EXPECT_TRUE(report.errorString().contains(QString::number(Report::MaxPreparedPages)))
        << qPrintable(report.errorString());
}

TEST(ReportLayout, DataSetsAliasesVariablesAndDates)
{
    Report report;
    // The dataset is declared as dqry with the alias 细表, and the texts use both names. Field names
    // match in any case: HCOM reads hcom. NOPE is declared nowhere and prints as nothing, which
    // leaves two ~ in a row.
    report.setTemplate(parse(R"(<report>
      <datasets><dataset name="dqry" alias="细表"/></datasets>
      <variables><variable name="FD" value="2024-01-01"/><variable name="TD" value="2024-12-31"/></variables>
      <page>
      <band kind="reportTitle" height="10"><text name="r" w="190">[FD]~[TD]~[NOPE]~[DATE]~[xhbdbst."客户名称"]</text>
        <text name="d" y="5" w="190" format="date" pattern="yyyy年MM月dd日">[DATE]</text></band>
      <band kind="masterData" height="5" dataset="细表"><text name="n" w="190">[LINE]. [dqry.HCOM] [细表."tje"] [xhbdbst."客户名称"]</text></band>
      <band kind="masterData" height="5" dataset="unbound"><text name="u" w="190">never</text></band>
      <band kind="masterData" height="5"><text name="once" w="190">共[COUNT(细表)]行</text></band>
    </page></report>)"));
    report.bindDataset(
        u"dqry"_s,
        QVector<QVariantMap>{{{u"hcom"_s, u"甲"_s}, {u"tje"_s, 1.5}}, {{u"hcom"_s, u"乙"_s}, {u"tje"_s, 2}}},
        {u"hcom"_s, u"tje"_s});
    // Bound but not declared in the template, and driving no band; its field is still readable
    // from the title and from the rows of another dataset.
    report.bindDataset(u"xhbdbst"_s, QVector<QVariantMap>{{{u"客户名称"_s, u"华彩广告"_s}}});
    // A value set from code wins over the one in the template; FD is not set and keeps its own.
    report.setVariable(u"TD"_s, u"2024-03-31"_s);
    // A fixed print time keeps the expected text the same on whatever day the tests run.
    report.setPrintDateTime(QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 1);
    // The band of the unbound dataset prints nothing, while the band without a dataset prints
    // once. [LINE] counts from 1, and numbers without a format print as 1.5 and 2, with no padded
    // decimals.
    EXPECT_EQ(lines(report.pages()[0]), "2024-01-01~2024-03-31~~2024-05-03~华彩广告\n"
                                        "2024年05月03日\n"
                                        "1. 甲 1.5 华彩广告\n"
                                        "2. 乙 2 华彩广告\n"
                                        "共2行");
    EXPECT_EQ(report.variable(u"FD"_s).toString(), u"2024-01-01"_s);
    EXPECT_EQ(report.variable(u"TD"_s).toString(), u"2024-03-31"_s);
}

TEST(ReportLayout, StretchingNewPagesAndFirstPageBands)
{
    Report report;
    // With no margins, positions follow directly from the band heights. startNewPage does not push
    // the first row off page 1, where the title already stands; it takes effect with the second
    // row.
    report.setTemplate(parse(R"(<report><page paper="custom" width="100" height="100" margins="0 0 0 0">
      <band kind="reportTitle" height="5"><text name="title" w="100" h="5">标题</text></band>
      <band kind="pageHeader" height="5" printOnFirstPage="false"><text name="h" w="100" h="5">续页</text></band>
      <band kind="masterData" height="6" dataset="ds" stretch="true" startNewPage="true">
        <text name="long" w="20" h="6" wrap="true" stretch="fit" size="10">[ds."名称"]</text>
        <text name="side" x="20" w="20" h="6" stretch="band" frame="all">[ds."金额"]</text>
        <text name="fixed" x="40" w="20" h="6">[ds."金额"]</text>
      </band>
      <band kind="pageFooter" height="5" printOnFirstPage="false"><text name="f" w="100" h="5">页脚</text></band>
    </page></report>)"));
    auto rows = amounts(2);
    rows[1][u"名称"_s] = u"很长很长很长很长很长很长很长很长很长很长的名称"_s;
    report.bindDataset(u"ds"_s, rows);
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 2);
    const PreparedPage &first = report.pages()[0];
    const PreparedPage &second = report.pages()[1];
    EXPECT_EQ(lines(first), "标题\n第1行 | 1 | 1");
    EXPECT_EQ(lines(second), "续页\n很长很长很长很长很长很长很长很长很长很长的名称 | 2 | 2\n页脚");
    // y = 5 is the height of the title alone: the header left off page 1 takes no room there.
    EXPECT_EQ(first.named(u"long"_s)[0]->rect(), QRectF(0, 5, 20, 6));
    const QRectF grown = second.named(u"long"_s)[0]->rect();
    EXPECT_GT(grown.height(), 20.0); // 23 characters of 3.5 mm in a 19 mm line: six lines and more
    // stretch="band" takes the height the band ends up with, set here by the text that grew. The
    // object without stretch keeps its 6 mm beside it.
    EXPECT_EQ(second.named(u"side"_s)[0]->rect().height(), grown.height());
    EXPECT_EQ(second.named(u"fixed"_s)[0]->rect().height(), 6.0);
}

// Stretched rows keep the height their own text needs when names repeat down a long statement
// and when the rows change between two preparations: every wrapped cell, object by object,
// stands as tall as a fresh measurement of its text says.
TEST(ReportLayout, RepeatedStretchingTextsKeepTheirOwnHeights)
{
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/templates/dzd.fr3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Report report;
    report.setTemplate(parse(file.readAll()));
    // Points into the report's own template, so setTemplate() must not run while the loop below
    // uses it.
    const ReportObject *name = report.templ().findObject(u"d_客户名称"_s);
    ASSERT_TRUE(name);
    const QStringList customers = {u"华彩"_s, u"明日影像制作有限公司东莞分公司"_s, u"星光"_s,
                                   u"远方数码图文设计与喷绘写真输出中心"_s};
    // The first pass gives row i the customer i % 4, the second (i / 2 + 1) % 4. Row 0 thus
    // changes from a short name to a long one, so a height remembered by row number or object name
    // would show up as wrong.
    for (int shift : {0, 1}) {
        QVector<QVariantMap> rows;
        for (int i = 0; i < 300; ++i)
            rows << QVariantMap{{u"客户名称"_s, customers[(i / (shift + 1) + shift) % customers.size()]},
                                {u"金额"_s, double(i)}};
        report.bindDataset(u"dzdbdst"_s, rows);
        ASSERT_TRUE(report.prepare());
        int seen = 0;
        for (const PreparedPage &page : report.pages())
            for (const PlacedObject *cell : page.named(u"d_客户名称"_s)) {
                // Measured with the template object's font and width. Its height is the lower
                // limit, so a short name does not shrink the cell.
                const double needed = Renderer::textHeightMm(*name, cell->text(), name->rect.width());
                EXPECT_DOUBLE_EQ(cell->rect().height(), std::max(name->rect.height(), needed))
                    << cell->text().toStdString() << " on page " << page.number;
                ++seen;
            }
        // Without this count the loops would also pass if rows were missing or no cell had the
        // name.
        EXPECT_EQ(seen, 300);
    }
}

} // namespace

namespace {

// A picture path that is a FIFO or a device is never opened (reading it would hang the report
// or never end); a regular file beside the template is read.
TEST(ReportLayout, PicturesAreReadOnlyFromRegularFiles)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"logo.png"_s);
    // Opening a FIFO for reading blocks until some process opens it for writing, and nothing here
    // does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(u"real.png"_s)));

    QElapsedTimer timer;
    timer.start();
    // The file is refused for its kind, although its name ends in .png, both relative to the base
    // folder and by its absolute path.
    EXPECT_TRUE(Renderer::loadPicture(u"logo.png"_s, dir.path()).isNull());
    EXPECT_TRUE(Renderer::loadPicture(fifo, {}).isNull());
    EXPECT_TRUE(Renderer::loadPicture(u"/dev/zero"_s, {}).isNull());
    EXPECT_TRUE(Renderer::loadPicture(u"/dev/urandom"_s, dir.path()).isNull());
    // A relative name does resolve against the base folder, so the null pictures above are
    // refusals and not wrong paths.
    EXPECT_EQ(Renderer::loadPicture(u"real.png"_s, dir.path()).size(), QSize(8, 8));

    Report report;
    report.setTemplate(parse(R"(<report><page>
      <band kind="reportTitle" height="30"><picture name="p" w="20" h="20" file="logo.png"/>
        <picture name="q" x="30" w="20" h="20" file="real.png"/></band>
    </page></report>)"),
                       dir.filePath(u"t.fr3"_s));
    report.templ().baseDir = dir.path();
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 1);
    // A picture that cannot be loaded does not stop the report: its object is still placed, with a
    // null image, and its neighbour prints.
    EXPECT_TRUE(report.pages()[0].named(u"p"_s).at(0)->image().isNull());
    EXPECT_EQ(report.pages()[0].named(u"q"_s).at(0)->image().size(), QSize(8, 8));
}

// 100 objects a row and 100,000 rows: refused with a message once the prepared pages would
// hold more than the bound, instead of growing until the machine swaps.
TEST(ReportLayout, PreparationIsBoundedInMemory)
{
    // The hundred texts lie in ten columns of 18 mm, x from 0 to 162, ten on top of each other, so
    // a row is heavy but stays 4 mm high.
    QByteArray band = R"(<report><page><band kind="masterData" height="4" dataset="ds">)";
    for (int i = 0; i < 100; ++i)
        band += QByteArray(R"(<text name="t)") + QByteArray::number(i) + R"(" x=")" +
                QByteArray::number(i % 10 * 18) + R"(" w="18" h="4">[ds."名称"]</text>)";
    band += "</band></page></report>";
    const ReportTemplate tmpl = parse(band);
    const QHash<QString, DataSet> data{{u"ds"_s, DataSet{{}, amounts(100000), {}}}};
    ReportLayout::Input in;
    // Input holds plain pointers, so the template and the data must live until the run ends.
    in.tmpl = &tmpl;
    in.datasets = &data;
    // The message reports this bound as 16 MB. The rows come to 100 x 100,000, ten million
    // objects; the 500 rows further down come to 50,000.
    in.maxBytes = qint64(16) * 1024 * 1024;
    QVector<PreparedPage> pages;
    QString error;
    EXPECT_FALSE(ReportLayout::run(in, &pages, &error));
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(error.contains(u"报表内容太多"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"16 MB"_s)) << error.toStdString();
    // A statement within the bound prepares as before.
    const QHash<QString, DataSet> small{{u"ds"_s, DataSet{{}, amounts(500), {}}}};
    in.datasets = &small;
    EXPECT_TRUE(ReportLayout::run(in, &pages, &error)) << error.toStdString();
    EXPECT_FALSE(pages.isEmpty());
}

// Laid out page by page for PDF and printer, the same 100,000 rows fit a bound of a few pages,
// and every page comes with its final texts.
TEST(ReportLayout, StreamedPagesStayWithinTheBound)
{
    const ReportTemplate tmpl = parse(smallStatement(""));
    const QHash<QString, DataSet> data{{u"ds"_s, DataSet{{}, amounts(100000), {}}}};
    ReportLayout::Input in;
    in.tmpl = &tmpl;
    in.datasets = &data;
    in.maxBytes = 64 * 1024;
    in.maxPages = 40000; // three rows a page here; a real statement holds forty
    QString error;
    QVector<PreparedPage> pages;
    EXPECT_FALSE(ReportLayout::run(in, &pages, &error)); // all at once: over the bound

    int count = 0;
    std::string first, last;
    // The callback keeps just the text of a page, so pages need not pile up. Page 1 already shows
    // 共33334页, so the page count must be known before the first page is handed out.
    const bool ok = ReportLayout::stream(
        in,
        [&](PreparedPage &&page) {
            EXPECT_EQ(page.number, ++count);
            if (count == 1)
                first = lines(page);
            last = lines(page);
        },
        &error);
    ASSERT_TRUE(ok) << error.toStdString();
    // Three rows a page; the summary goes with the last row.
    ASSERT_EQ(count, 33334);
    EXPECT_EQ(first, "第1页/共33334页\n第1行 | 1.00\n第2行 | 2.00\n第3行 | 3.00\n本页6");
    // 100,000 = 3 x 33,333 + 1, so the last page holds one row and the summary. The total, 100,000
    // x 100,001 / 2, exceeds 32 bits and must print in full, without an exponent.
    EXPECT_EQ(last, "第33334页/共33334页\n第100000行 | 100000.00\n总计5000050000\n本页100000");

    // A report that was not prepared goes to PDF this way, and keeps no pages.
    QTemporaryDir dir;
    Report report;
    report.setTemplate(tmpl);
    report.bindDataset(u"ds"_s, amounts(7));
    const QString pdf = dir.filePath(u"out.pdf"_s);
    ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    EXPECT_TRUE(report.pages().isEmpty());
    QProcess info;
    // An outside count of the pages. Where pdfinfo is not installed or fails, the condition below
    // is false and the check is skipped.
    info.start(u"pdfinfo"_s, {pdf});
    if (info.waitForFinished(30000) && info.exitCode() == 0) {
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(meta.contains(QRegularExpression(u"Pages:\\s+3\\n"_s))) << meta.toStdString();
    }
    // A refused export leaves no file.
    Report empty;
    EXPECT_FALSE(empty.exportPdf(dir.filePath(u"empty.pdf"_s)));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"empty.pdf"_s)));
}

// Rows read from a source as they are laid out print exactly as rows held: page sums, counts,
// the summary kept with the last row, line numbers, the fields read outside the data band.
TEST(ReportLayout, RowsFromASourcePrintAsRowsHeld)
{
    QByteArray xml = smallStatement("keepWithData=\"true\"");
    // The added expressions need more than the current row: a count, a line number outside the
    // data band and, in the header, a field before the page has printed a row.
    xml.replace("本页[SUM(ds.\"金额\")]", "本页[SUM(ds.\"金额\")] [COUNT(ds)]行 [LINE#]");
    xml.replace("第[PAGE]页/共[TOTALPAGES]页", "第[PAGE]页/共[TOTALPAGES]页 [ds.\"名称\"]");
    const ReportTemplate tmpl = parse(xml);
    // The counts sit around the edges of a three-row page: no row, a full last page whose final
    // row moves on with the summary (3 and 30), and a last page with a single row (1, 4 and 7).
    for (const int n : {0, 1, 3, 4, 7, 30}) {
        SCOPED_TRACE(n);
        const QVector<QVariantMap> rows = amounts(n);
        Report held, read;
        held.setTemplate(tmpl);
        read.setTemplate(tmpl);
        held.bindDataset(u"ds"_s, rows);
        // A source hands its rows to the sink, stops when the sink answers false and returns the
        // number of rows. This one refers to rows, which must outlive the preparation.
        read.bindDataset(u"ds"_s, DataSet{{}, {}, [&rows](const DataSet::RowSink &sink) -> qint64 {
                                              for (const QVariantMap &row : rows)
                                                  if (!sink(row))
                                                      break;
                                              return rows.size();
                                          }});
        ASSERT_TRUE(held.prepare());
        ASSERT_TRUE(read.prepare());
        ASSERT_EQ(read.pageCount(), held.pageCount());
        for (int i = 0; i < held.pageCount(); ++i)
            EXPECT_EQ(lines(*read.page(i)), lines(*held.page(i))) << "page " << i + 1;
        if (n == 7) {
            // The header reads the first row of the page, row 4; the footer adds 4 + 5 + 6 = 15
            // and counts 3, and [LINE#] prints 1 there.
            EXPECT_EQ(lines(*read.page(1)),
                      "第2页/共3页 第4行\n第4行 | 4.00\n第5行 | 5.00\n第6行 | 6.00\n本页15 3行 1");
        }
    }
}

// A source is read once for its totals, whoever reads it first, then once for each layout (the
// page count, the pages); rows bound in its place are added up afresh.
TEST(ReportLayout, ASourceIsReadForItsTotalsOnce)
{
    const ReportTemplate tmpl = parse(smallStatement(""));
    // The source below refers to this vector, so assigning new rows later changes what the same
    // source yields.
    QVector<QVariantMap> rows = amounts(30);
    int reads = 0;
    const DataSet source{{}, {}, [&](const DataSet::RowSink &sink) -> qint64 {
                             ++reads;
                             for (const QVariantMap &row : std::as_const(rows))
                                 if (!sink(row))
                                     break;
                             return rows.size();
                         }};
    Report held, read;
    held.setTemplate(tmpl);
    read.setTemplate(tmpl);
    held.bindDataset(u"ds"_s, rows);
    read.bindDataset(u"ds"_s, source);
    ASSERT_TRUE(held.prepare());
    int seen = 0;
    // Each row is seen, whatever the reader answers: the totals need them all.
    EXPECT_EQ(read.readSource(u"ds"_s, [&](const QVariantMap &) { return ++seen < 3; }), 30);
    EXPECT_EQ(seen, 30);
    EXPECT_EQ(reads, 1);
    QTemporaryDir dir;
    ASSERT_TRUE(read.exportPdf(dir.filePath(u"ds.pdf"_s)));
    // The export adds two reads, one to count the pages for [TOTALPAGES] and one to lay them out;
    // the totals are already there.
    EXPECT_EQ(reads, 3);
    ASSERT_TRUE(read.prepare());
    EXPECT_EQ(reads, 4);
    ASSERT_EQ(read.pageCount(), held.pageCount());
    for (int i = 0; i < held.pageCount(); ++i)
        EXPECT_EQ(lines(*read.page(i)), lines(*held.page(i))) << "page " << i + 1;

    rows = amounts(4);
    held.bindDataset(u"ds"_s, rows);
    read.bindDataset(u"ds"_s, source);
    ASSERT_TRUE(held.prepare());
    ASSERT_TRUE(read.prepare());
    ASSERT_EQ(read.pageCount(), held.pageCount());
    // The last page carries the report total, which must fall from 465 for 30 rows to 10 for four.
    EXPECT_EQ(lines(*read.page(read.pageCount() - 1)), lines(*held.page(held.pageCount() - 1)));
}

// A long report keeps a window of its pages; every page it lays out again is the page a whole
// layout makes, and output from it holds every page.
TEST(ReportLayout, ALongReportKeepsAWindowAndReachesEveryPage)
{
    const ReportTemplate tmpl = parse(smallStatement("keepWithData=\"true\""));
    // 1000 = 3 x 333 + 1, so there are 334 pages and the last has index 333.
    const QVector<QVariantMap> rows = amounts(1000);
    const QHash<QString, DataSet> data{{u"ds"_s, DataSet{{}, rows, {}}}};
    ReportLayout::Input in;
    in.tmpl = &tmpl;
    in.datasets = &data;
    QVector<PreparedPage> whole;
    QString error;
    ASSERT_TRUE(ReportLayout::run(in, &whole, &error));
    // If MaxKeptPages grew to this page count or beyond, the checks below would no longer leave
    // the window; the test would then need more rows.
    ASSERT_GT(whole.size(), Report::MaxKeptPages);

    Report report;
    report.setTemplate(tmpl);
    report.bindDataset(u"ds"_s, rows);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(report.pageCount(), whole.size());
    // pages() holds the window and pageCount() the length of the report, so a loop over pages()
    // misses part of a long one.
    EXPECT_EQ(report.pages().size(), Report::MaxKeptPages);
    // The order jumps to the end, back near the start and into the middle, so the window has to
    // move in both directions.
    for (const int i : {0, 199, 200, 333, int(whole.size()) - 1, 5, 250}) {
        const PreparedPage *page = report.page(i);
        ASSERT_TRUE(page) << i;
        EXPECT_EQ(lines(*page), lines(whole[i])) << "page " << i + 1;
    }
    EXPECT_FALSE(report.page(int(whole.size())));
    EXPECT_FALSE(report.renderPage(int(whole.size()) - 1, 50).isNull());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"long.pdf"_s);
    ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    if (info.waitForFinished(30000) && info.exitCode() == 0) {
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(meta.contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(whole.size()))))
            << meta.toStdString();
    }
}

} // namespace
