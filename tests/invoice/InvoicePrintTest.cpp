// Invoice printing: the 67 texts of the invoice forms, the data sets every layout reads, the
// shipped layouts prepared with an invoice (positions on the pre-printed form, each sales list
// with its own totals), and velmora-admin print-invoice, on both engines.
#include "invoice/InvoicePrint.h"
#include "invoice/PrintInvoiceCommand.h"

#include "InvoicePrintFixtures.h"
#include "core/Capitals.h"
#include "core/UserError.h"
#include "print/Renderer.h"
#include "print/TemplateXml.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::invoice;
using namespace velmora::invoicetest;

namespace {

// The layouts are read from the source tree through a path fixed at compile time, so tests that
// need a missing or damaged template must work in their own temporary folder and never write here.
const QString Shipped = QStringLiteral(VELMORA_SOURCE_DIR "/templates");

// Builds a goods line in memory under the column names that fillInvoiceTexts looks up. The unit is
// fixed to 个, so it turns up as text 3 in each expected row. The QVariant parameters let a case
// pass a number, a number written as text, or no value.
QVariantMap line(const QString &name, const QVariant &spec, double quantity, const QVariant &price,
                 const QVariant &amount, const QVariant &rate, const QVariant &tax)
{
    return {{u"货物应税名称"_s, name}, {u"规格型号"_s, spec}, {u"单位"_s, u"个"_s}, {u"数量"_s, quantity},
            {u"单价"_s, price},        {u"金额"_s, amount},   {u"税率"_s, rate},    {u"税额"_s, tax}};
}

// The text of the first placed object of that name on the page; a null string when none.
QString placed(const print::PreparedPage &page, const QString &name)
{
    // Qt compares a null string equal to an empty one, so a missing object can't be told from an
    // empty one here; callers should compare with text that isn't empty.
    const auto objects = page.named(name);
    return objects.isEmpty() ? QString() : objects.first()->text();
}

} // namespace

// Texts 1 to 64 are eight rows of eight columns, numbered row by row: row k, column c is text 8 ×
// (k − 1) + c. Texts 65, 66 and 67 are the totals of quantity, amount and tax.
TEST(InvoiceTexts, TheFirstEightLinesAreGridTextsAndTheTotalsCountEveryLine)
{
    QVector<QVariantMap> lines;
    // Ten lines are two more than the grid has rows. With quantity k, amount 10 × k and tax 1.7 ×
    // k, every total is a multiple of 1 + … + 10.
    for (int k = 1; k <= 10; ++k)
        lines << line(u"品名%1"_s.arg(k), u"型号%1"_s.arg(k), k, 10.0, 10.0 * k, 17.0, 1.7 * k);
    const InvoiceTexts t = fillInvoiceTexts(lines);
    // Column 1 is the name and column 4 the quantity, which is written without decimals when it is
    // whole.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(t.cell(k, 1), u"品名%1"_s.arg(k));
        EXPECT_EQ(t.cell(k, 4), QString::number(k));
    }
    // Row 8, column 1 is text 8 × 7 + 1 = 57, which ties the running index to cell().
    EXPECT_EQ(t[57], u"品名8"_s);
    // 1 + … + 10 = 55: the ninth and tenth lines count, though they are not placed.
    EXPECT_EQ(t[65], u"55"_s);
    // 10 × 55 = 550 and 1.7 × 55 = 93.5. Counting only the eight placed lines would give 36,
    // 360.00 and 61.20.
    EXPECT_EQ(t[66], u"550.00"_s);
    EXPECT_EQ(t[67], u"93.50"_s);
    // Looks through all texts, so an extra line that slipped into a wrong cell is found too.
    for (const QString &s : t.texts)
        EXPECT_FALSE(s.contains(u"品名9"_s) || s.contains(u"品名10"_s));

    // Fewer lines leave the rest of the grid empty, totals over what there is.
    const InvoiceTexts three = fillInvoiceTexts(lines.mid(0, 3));
    // Three lines fill 3 × 8 = 24 texts, so 25 is the first one left empty.
    for (int i = 25; i <= 64; ++i)
        EXPECT_TRUE(three[i].isEmpty()) << i;
    // 1 + 2 + 3 = 6. Without any line the quantity total is empty, not "0".
    EXPECT_EQ(three[65], u"6"_s);
    EXPECT_TRUE(fillInvoiceTexts({})[65].isEmpty());
}

// Each case puts a single line through one form and compares the whole first row, so a change to
// one column's format shows beside its neighbours.
TEST(InvoiceTexts, EachColumnHasItsForm)
{
    struct Case {
        QVariantMap line;
        TextForm form;
        QStringList expected; // texts 1 … 8
    };
    // An invalid QVariant plays the part of a database field without a value.
    const QVariant none;
    // The first two cases differ only in the form: 1234.5 becomes "1234.50" for Print and stays
    // "1234.5" for Review, while the unit price keeps its seven decimals in both. In the last case
    // 0.125 lies halfway between 0.12 and 0.13 and goes to 0.12, because 2 is even.
    const Case cases[] = {
        {line(u"相纸"_s, u"A4"_s, 3, 0.8547009, 1234.5, 17, 209.87),
         TextForm::Print,
         {u"相纸"_s, u"A4"_s, u"个"_s, u"3"_s, u"0.8547009"_s, u"1234.50"_s, u"17%"_s, u"209.87"_s}},
        // The review form writes amounts as they are stored, in the shortest form.
        {line(u"相纸"_s, u"A4"_s, 3, 0.8547009, 1234.5, 17, 209.87),
         TextForm::Review,
         {u"相纸"_s, u"A4"_s, u"个"_s, u"3"_s, u"0.8547009"_s, u"1234.5"_s, u"17%"_s, u"209.87"_s}},
        {line(u"喷绘"_s, none, 12.5, 100, 1250, 13, 162.5),
         TextForm::Review,
         {u"喷绘"_s, u""_s, u"个"_s, u"12.5"_s, u"100"_s, u"1250"_s, u"13%"_s, u"162.5"_s}},
        // Fields without a value leave their texts empty, the rate without "%".
        {line(u"设计"_s, none, 1, none, none, none, none),
         TextForm::Print,
         {u"设计"_s, u""_s, u"个"_s, u"1"_s, u""_s, u""_s, u""_s, u""_s}},
        // Numbers stored as texts (PostgreSQL's money columns) read as numbers; halves of a fen to even.
        {line(u"装裱"_s, u""_s, 2, u"0.5"_s, u"1.005"_s, 6, u"0.125"_s),
         TextForm::Print,
         {u"装裱"_s, u""_s, u"个"_s, u"2"_s, u"0.5"_s, u"1.00"_s, u"6%"_s, u"0.12"_s}},
    };
    for (const Case &c : cases) {
        const InvoiceTexts t = fillInvoiceTexts({c.line}, c.form);
        // The texts are collected from index 1, as the numbering of the form starts there, and
        // compared as one list so that a failure prints the full row.
        QStringList got;
        for (int i = 1; i <= 8; ++i)
            got << t[i];
        EXPECT_EQ(got, c.expected);
    }
    // The review totals keep their decimals as well: 1.5 + 2 = 3.5, 100.1 + 200 = 300.1 and 17.017
    // + 34 = 51.017, where two decimals would turn the tax into 51.02.
    const InvoiceTexts review = fillInvoiceTexts(
        {line(u"a"_s, {}, 1.5, 1, 100.1, 17, 17.017), line(u"b"_s, {}, 2, 1, 200, 17, 34)}, TextForm::Review);
    EXPECT_EQ((QStringList{review[65], review[66], review[67]}),
              (QStringList{u"3.5"_s, u"300.1"_s, u"51.017"_s}));
}

// Fixture of the tests that need stored invoices. Each TEST_P below runs once for every engine the
// macro at the end names, with a fresh fixture and so a fresh folder each time.
class InvoicePrintTest : public test::DbEngineTest {
  protected:
    // Holds PDFs and broken templates; QTemporaryDir deletes the folder together with the fixture.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
};

TEST_P(InvoicePrintTest, ReadsTheHeaderItsLinesInOrderAndTheirTotals)
{
    // Another invoice with two lines is stored first, so a read that ignored the invoice id would
    // show in the line count and in the sums.
    const qint64 other = addInvoice(db(), u"别家"_s);
    addNumberedLines(db(), other, 2);
    const qint64 cid = addInvoice(db(), u"广州红星广告有限公司"_s);
    addLine(db(), cid, {u"相纸"_s, {}, u"张"_s, 3.0, 100.0, 300.0, 17.0, 51.0});
    // The amount is 300.5 although 1.5 × 200 is 300. The expected total of 600.5 therefore holds
    // only if stored amounts are added, not quantity times price.
    addLine(db(), cid, {u"喷绘"_s, u"3m"_s, u"平方"_s, 1.5, 200.0, 300.5, 17.0, 51.09});

    const InvoicePrintData data = InvoicePrint(db(), Shipped).read(cid);
    EXPECT_EQ(data.header.value(u"购货单位名称"_s).toString(), u"广州红星广告有限公司"_s);
    ASSERT_EQ(data.lines.size(), 2);
    EXPECT_EQ(data.lines[0].value(u"货物应税名称"_s).toString(), u"相纸"_s);
    EXPECT_EQ(data.lines[1].value(u"货物应税名称"_s).toString(), u"喷绘"_s);
    // The sums are 3 + 1.5 for zsl, 300 + 300.5 for zje and 51 + 51.09 for zse; amountDue adds the
    // last two, 600.5 + 102.09 = 702.59.
    EXPECT_DOUBLE_EQ(data.sums.value(u"zsl"_s).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(data.sums.value(u"zje"_s).toDouble(), 600.5);
    EXPECT_DOUBLE_EQ(data.sums.value(u"zse"_s).toDouble(), 102.09);
    EXPECT_DOUBLE_EQ(amountDue(data.sums), 702.59);
    const InvoiceTexts t = fillInvoiceTexts(data.lines);
    // Text 14 is row 2, column 6 (8 + 6), and text 10 is row 2, column 2 (8 + 2).
    EXPECT_EQ(t[14], u"300.50"_s);
    EXPECT_EQ(t[2], u""_s); // 规格型号 without a value
    EXPECT_EQ(t[10], u"3m"_s);

    // No current invoice, and one another workstation deleted.
    for (const qint64 missing : {qint64(0), cid + 100}) {
        // A plain EXPECT_THROW could not look at the message, so the failure for a read that
        // succeeds is added by hand.
        try {
            InvoicePrint(db(), Shipped).read(missing);
            ADD_FAILURE() << "read " << missing;
        } catch (const core::UserError &e) {
            // The comparison works both ways: id 0 must give the request to choose an invoice, and
            // any other missing id must give a different message.
            EXPECT_EQ(e.message().contains(u"请先选择一张发票"_s), missing == 0) << e.message().toStdString();
        }
    }
}

TEST_P(InvoicePrintTest, ThePrePrintedFormPlacesEachTextWhereItsTemplateSays)
{
    const qint64 cid = addInvoice(db(), u"广州红星广告有限公司"_s);
    // 3 × 411.5 = 1234.5, and 17% of that, rounded, is 209.87; together they make the 1444.37
    // checked in figures and in capitals below.
    addLine(db(), cid, {u"相纸"_s, u"A4"_s, u"张"_s, 3.0, 411.5, 1234.5, 17.0, 209.87});
    print::Report report = InvoicePrint(db(), Shipped).report(layouts::PrePrinted, cid);
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 1);
    const print::PreparedPage &page = report.pages().first();
    EXPECT_NEAR(page.size.width(), 240, 0.01);
    EXPECT_NEAR(page.size.height(), 140, 0.01);
    EXPECT_FALSE(page.background.isNull()); // the blank form, for aligning; never printed

    // The template is read a second time, apart from the report, so the placed rectangles are
    // compared with what the layout file says. A changed position there needs no change in the
    // loop below.
    QString error;
    const print::ReportTemplate tmpl = print::TemplateXml::readFile(Shipped + u"/zzsfp.fr3"_s, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    struct Case {
        QString object;
        QString text;
    };
    // Computed here for the case table; the literal further down pins the wording itself, so a
    // fault in the conversion can't confirm itself.
    const QString capitals = core::amountToCapitals(1444.37);
    // T9 opens the second row and must be empty, as there is only one line. T66 and T67 are the
    // totals and equal that line's amount and tax.
    const Case cases[] = {
        {u"gmc"_s, u"广州红星广告有限公司"_s},
        {u"gsh"_s, u"440100000000001"_s},
        {u"xmc"_s, u"星光影像制作部"_s},
        {u"kprq"_s, u"2024年05月03日"_s},
        {u"mm1"_s, u"<3*-+12>90/8"_s},
        {u"T1"_s, u"相纸"_s},
        {u"T6"_s, u"1234.50"_s},
        {u"T7"_s, u"17%"_s},
        {u"T9"_s, u""_s},
        {u"T66"_s, u"1234.50"_s},
        {u"T67"_s, u"209.87"_s},
        {u"dxje"_s, capitals},
        {u"jshj"_s, u"¥1444.37"_s},
        {u"skr"_s, u"王芳"_s},
    };
    for (const Case &c : cases) {
        // Exactly one object per name is asserted first, as first() on an empty list would be
        // undefined.
        const auto objects = page.named(c.object);
        ASSERT_EQ(objects.size(), 1) << c.object.toStdString();
        EXPECT_EQ(objects.first()->text().trimmed(), c.text) << c.object.toStdString();
        const print::ReportObject *source = tmpl.findObject(c.object);
        ASSERT_NE(source, nullptr) << c.object.toStdString();
        // One band at the top of a sheet without margins: template positions are form positions.
        const QRectF got = objects.first()->rect();
        EXPECT_NEAR(got.left(), source->rect.left(), 0.5) << c.object.toStdString();
        EXPECT_NEAR(got.top(), source->rect.top(), 0.5) << c.object.toStdString();
    }
    EXPECT_EQ(capitals, u"壹仟肆佰肆拾肆圆叁角柒分"_s);
    // Where the blank form has its boxes: the buyer's name right of its caption in the first
    // row, the first goods line under the column captions, the amount due in 价税合计.
    EXPECT_NEAR(page.named(u"gmc"_s).first()->rect().left(), 40.5, 0.5);
    EXPECT_NEAR(page.named(u"gmc"_s).first()->rect().top(), 24, 0.5);
    EXPECT_NEAR(page.named(u"T1"_s).first()->rect().top(), 50, 0.5);
    // T57 begins row 8. From 50 to 81.5 there are seven steps of 4.5, so the rows keep the spacing
    // of the blank form right to the last.
    EXPECT_NEAR(page.named(u"T57"_s).first()->rect().top(), 81.5, 0.5);
    EXPECT_NEAR(page.named(u"dxje"_s).first()->rect().top(), 92, 0.5);
}

// One service prepares all layouts for both invoices in turn, so a total or buyer carried over
// from the report before would show up.
TEST_P(InvoicePrintTest, EverySalesListTotalsItsOwnInvoice)
{
    const qint64 a = addInvoice(db(), u"甲公司"_s, u"A0001"_s);
    addLine(db(), a, {u"相纸"_s, {}, u"张"_s, 2.0, 50.0, 100.0, 17.0, 17.0});
    const qint64 b = addInvoice(db(), u"乙公司"_s, u"B0002"_s);
    addLine(db(), b, {u"喷绘"_s, {}, u"平方"_s, 5.0, 40.0, 200.0, 17.0, 34.0});
    // Invoice b gets two lines to make its totals real sums: 200 + 7 = 207 and 34 + 1.19 = 35.19.
    addLine(db(), b, {u"装裱"_s, {}, u"幅"_s, 1.0, 7.0, 7.0, 17.0, 1.19});

    InvoicePrint service(db(), Shipped);
    for (const QString &layout :
         {layouts::List01, layouts::ListA4, layouts::List02, layouts::ListPrePrinted}) {
        for (const auto &[cid, amount, tax, buyer] : {std::tuple{a, u"100.00"_s, u"17.00"_s, u"甲公司"_s},
                                                      std::tuple{b, u"207.00"_s, u"35.19"_s, u"乙公司"_s}}) {
            print::Report report = service.report(layout, cid);
            ASSERT_TRUE(report.prepare()) << layout.toStdString();
            ASSERT_FALSE(report.pages().isEmpty()) << layout.toStdString();
            const print::PreparedPage &page = report.pages().first();
            EXPECT_EQ(placed(page, u"zje"_s), amount) << layout.toStdString();
            EXPECT_EQ(placed(page, u"zse"_s), tax) << layout.toStdString();
            EXPECT_TRUE(placed(page, u"gmc"_s).contains(buyer)) << layout.toStdString();
            // The object d1 is placed once per goods line, so its count is the number of printed
            // rows.
            EXPECT_EQ(page.named(u"d1"_s).size(), cid == a ? 1 : 2) << layout.toStdString();
        }
    }
}

// The first line has long texts and neither rate nor tax; the second has a rate of 13, which shows
// that an empty rate text comes from the missing value and not from a column that never prints.
TEST_P(InvoicePrintTest, LongNamesStandWholeTheCipherIsMonospacedAndNoRateLeavesNoPercent)
{
    const QString buyer = u"广州市天河区红星广告传媒文化发展有限公司第一分公司（天河北路营业部）"_s;
    const QString goods = u"户外高清写真喷绘（防水背胶、覆哑膜、含安装）"_s;
    const QString model = u"1200×2400mm 440g"_s;
    const qint64 cid = addInvoice(db(), buyer);
    addLine(db(), cid, {goods, model, u"平方"_s, 3.0, 100.0, 300.0, {}, {}});
    addLine(db(), cid, {u"相纸"_s, {}, u"张"_s, 1.0, 10.0, 10.0, 13.0, 1.3});
    InvoicePrint service(db(), Shipped);

    // The invoice forms: names wrap in their row and shrink; none is cut or marked.
    for (const QString &layout : {layouts::PrePrinted, layouts::A4}) {
        SCOPED_TRACE(layout.toStdString());
        print::Report report = service.report(layout, cid);
        ASSERT_TRUE(report.prepare());
        const print::PreparedPage &page = report.pages().first();
        // T7 is the rate in row 1 and T15 the rate in row 2 (8 + 7).
        for (const auto &[object, text] :
             {std::pair{u"gmc"_s, buyer}, std::pair{u"T1"_s, goods}, std::pair{u"T2"_s, model},
              std::pair{u"T7"_s, QString()}, std::pair{u"T15"_s, u"13%"_s}}) {
            ASSERT_EQ(page.named(object).size(), 1) << object.toStdString();
            const print::PlacedObject &p = *page.named(object).first();
            EXPECT_EQ(p.text(), text) << object.toStdString();
            // The enum values are cast to int so that a failure can print them.
            EXPECT_NE(int(p.fit), int(print::TextFit::Marked)) << object.toStdString();
        }
        // The cipher rows: a monospaced font that is installed, so the rows keep their columns.
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(page.named(u"mm%1"_s.arg(i)).size(), 1) << i;
            const print::PlacedObject &p = *page.named(u"mm%1"_s.arg(i)).first();
            // resolveFont gives the font the renderer draws with, so the widths are measured on
            // that one and not on the bare family name of the template.
            const QFont font = print::Renderer::resolveFont(p.source->font);
            // Qt silently substitutes a family that isn't installed, and QFontInfo names the one
            // really used; equal names mean there was no substitution.
            EXPECT_EQ(QFontInfo(font).family(), p.source->font.family) << i;
            const QFontMetricsF fm(font);
            // Digits often share one width even in proportional fonts, so i, W and m are added to
            // tell a truly monospaced font.
            for (const QChar c : u"<>*-+/0123456789iWm"_s)
                EXPECT_DOUBLE_EQ(fm.horizontalAdvance(c), fm.horizontalAdvance(u'0')) << c.toLatin1();
        }
    }
    // Every layout with a goods line per row: a line without a rate prints no lone "%".
    for (const QString &layout :
         {layouts::List01, layouts::ListA4, layouts::List02, layouts::ListPrePrinted, layouts::Plain}) {
        SCOPED_TRACE(layout.toStdString());
        print::Report report = service.report(layout, cid);
        ASSERT_TRUE(report.prepare());
        // Two goods lines give two d7 objects in line order: the one without a rate, then the one
        // with 13%.
        const auto rates = report.pages().first().named(u"d7"_s);
        ASSERT_EQ(rates.size(), 2);
        EXPECT_EQ(rates[0]->text(), QString());
        EXPECT_EQ(rates[1]->text(), u"13%"_s);
        for (const QString &object : {u"d1"_s, u"d2"_s, u"gmc"_s}) {
            if (layout == layouts::Plain && object == u"gmc"_s)
                continue; // its particulars have no names
            // This local list hides the helper function of the same name inside the loop.
            const auto placed = report.pages().first().named(object);
            ASSERT_FALSE(placed.isEmpty()) << object.toStdString();
            EXPECT_NE(int(placed.first()->fit), int(print::TextFit::Marked)) << object.toStdString();
        }
    }
}

TEST_P(InvoicePrintTest, ListsRunOverPagesWithPageNumbersAndTheSameTotals)
{
    const qint64 cid = addInvoice(db(), u"丙公司"_s);
    addNumberedLines(db(), cid, 45); // 30 lines a page on the pre-printed list
    for (const QString &layout : {layouts::ListA4, layouts::ListPrePrinted}) {
        print::Report report = InvoicePrint(db(), Shipped).report(layout, cid);
        ASSERT_TRUE(report.prepare());
        // At 30 lines a page the 45 lines leave 15 for the second page.
        ASSERT_EQ(report.pages().size(), 2) << layout.toStdString();
        // The grand total has to stand on each page, not just on the last.
        for (const print::PreparedPage &page : report.pages())
            EXPECT_EQ(placed(page, u"zje"_s), u"10350.00"_s) << layout.toStdString();
        // Subtotals of each page add up to the total.
        const double first = placed(report.pages()[0], u"xjje"_s).toDouble();
        const double second = placed(report.pages()[1], u"xjje"_s).toDouble();
        EXPECT_DOUBLE_EQ(first + second, 10350.0) << layout.toStdString();
    }
}

TEST_P(InvoicePrintTest, TemplatesAreLoadedByPlainNameOnly)
{
    const qint64 cid = addInvoice(db(), u"丁公司"_s);
    // The service points at the empty temporary folder instead of the shipped templates. The
    // invoice exists, so an empty report can only come from the missing layout.
    InvoicePrint service(db(), m_dir.path());
    // A missing layout is an empty report, no message.
    EXPECT_TRUE(service.report(layouts::PrePrinted, cid).isEmpty());
    QFile damaged(path(u"zzsfp.fr3"_s));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The XML breaks off inside an attribute, which no parser can accept.
    damaged.write("<report version=\"1\"><page paper=");
    // Closing writes out the buffered text; before that the service might find an empty file.
    damaged.close();
    // The same service that has just found no file now meets the damaged one, so a missing layout
    // must not be remembered between calls.
    EXPECT_THROW(service.report(layouts::PrePrinted, cid), core::UserError);
    // A name with a path separator, a leading dot or a colon, or no name, is refused before any
    // file is touched. A plain name gets ".fr3" added inside the folder.
    for (const QString &name : {u"../zzsfp"_s, u"a/b"_s, u""_s, u".hidden"_s, u"c:zzsfp"_s})
        EXPECT_THROW(InvoicePrint::templatePath(m_dir.path(), name), core::UserError) << name.toStdString();
    EXPECT_EQ(InvoicePrint::templatePath(m_dir.path(), u"fpqdA4"_s), path(u"fpqdA4.fr3"_s));
}

TEST_P(InvoicePrintTest, PrintInvoiceWritesThePdf)
{
    const qint64 cid = addInvoice(db(), u"广州红星广告有限公司"_s);
    addLine(db(), cid, {u"相纸"_s, u"A4"_s, u"张"_s, 3.0, 411.5, 1234.5, 17.0, 209.87});
    // Runs the command inside the test process, on the test's database. The command name goes
    // first in the arguments, as runPrintInvoiceCommand expects it there, and both streams write
    // straight into the caller's strings.
    auto run = [&](QStringList args, QString *out, QString *err) {
        args.prepend(u"print-invoice"_s);
        QTextStream o(out), e(err);
        return runPrintInvoiceCommand(args, o, e, db(), Shipped);
    };
    QString out, err;
    const QString pdf = path(u"invoice.pdf"_s);
    ASSERT_EQ(run({QString::number(cid), u"--pdf"_s, pdf}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    // Without pdftotext on the machine the content is not checked, and the test shows only that
    // the command succeeded and wrote a file.
    if (!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        QProcess p;
        // The "-" sends the text to standard output, and the encoding has to match the fromUtf8
        // below or the Chinese names would not be found.
        p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(u"广州红星广告有限公司"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"壹仟肆佰肆拾肆圆叁角柒分"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"1444.37"_s)) << text.toStdString();
    }

    struct Refusal {
        QStringList args;
        int code;
        QString message;
    };
    // Code 2 stands for arguments that are wrong in themselves: a path as layout name, an id that
    // isn't a number, no --pdf. Code 1 stands for well-formed arguments whose invoice or layout
    // doesn't exist.
    const Refusal refusals[] = {
        {{QString::number(cid + 50), u"--pdf"_s, path(u"x.pdf"_s)}, 1, u"没有找到这张发票"_s},
        {{QString::number(cid), u"--layout"_s, u"../zzsfp"_s, u"--pdf"_s, path(u"x.pdf"_s)},
         2,
         u"不能用作文件名"_s},
        {{QString::number(cid), u"--layout"_s, u"nosuch"_s, u"--pdf"_s, path(u"x.pdf"_s)},
         1,
         u"nosuch.fr3"_s},
        {{u"abc"_s, u"--pdf"_s, path(u"x.pdf"_s)}, 2, u"正整数"_s},
        {{QString::number(cid)}, 2, u"--pdf"_s},
    };
    for (const Refusal &r : refusals) {
        // The streams append, so a message left from the run before could satisfy the next check.
        out.clear();
        err.clear();
        EXPECT_EQ(run(r.args, &out, &err), r.code) << r.args.join(u' ').toStdString();
        EXPECT_TRUE(err.contains(r.message)) << err.toStdString();
        // A refused run must not leave a file behind, not even an empty one.
        EXPECT_FALSE(QFile::exists(path(u"x.pdf"_s)));
    }
}

// Gives the TEST_P cases above their engines; without it they would have no parameters to run
// with.
VELMORA_INSTANTIATE_ENGINES(InvoicePrintTest);
