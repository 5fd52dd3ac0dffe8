// Texts too long for their boxes: numbers shrink and never lose a digit, texts shrink or end in
// "…" as their box says, and what was shrunk or marked is reported. Every shipped layout is
// printed with the largest values its fields take, and the printed statement is read back.
#include "core/Capitals.h"
#include "data/Schema.h"
#include "print/Renderer.h"
#include "print/Report.h"
#include "print/TemplateXml.h"
#include "print/TextFitter.h"
#include "support/PdfPages.h"

#include <QDir>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;
using velmora::test::PdfPages;

namespace {

// Builds reports from small XML templates and from the shipped layout files, lets Report place
// their texts, and judges each placed text by measuring it again with Qt font metrics. The small
// cases go through oneBox, which binds one row and prepares the report, and box, which picks out
// the placed object. The layout tests first fill data sets, named objects and variables, then
// prepare, then compare the placed texts with the fit notes. The last test exports a PDF and
// compares the words read back from it with sums worked out here. Slack is the tolerance shared by
// the measurements and the PDF positions.
constexpr double Slack = 0.03; // mm

// The painted text's extent, measured here with the font it is painted in: widest line (mm)
// unwrapped, or the wrapped height (mm).
QSizeF painted(const PlacedObject &p)
{
    // Works on a copy so that the fitted size can replace the template's own; a fontSize of zero
    // or less leaves the template's size in place.
    ReportObject o = *p.source;
    if (p.fontSize > 0)
        o.font.size = p.fontSize;
    const QFontMetricsF fm(Renderer::objectFont(o));
    // Font metrics count in font units, so lengths in mm are multiplied by k before measuring and
    // divided by it on return.
    const double k = Renderer::FontUnitsPerMm;
    const double inner = (p.rect().width() - 2 * o.padding) * k;
    // A pitch wins over wrapping: such a text is measured by its cells below even when wordWrap is
    // set.
    if (o.wordWrap && o.pitch <= 0) {
        // The height of 1e7 is in effect unlimited, so the returned height is what the wrapped
        // text needs, not what the box offers.
        const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e7), Qt::TextWordWrap, p.text());
        return {r.width() / k, r.height() / k};
    }
    double widest = 0;
    for (const QString &line : p.text().split(u'\n')) {
        // With a pitch, each character takes one full cell whatever its glyph: 11 characters at 5
        // mm need 55 mm. Character spacing is added only between characters, so a line of n gets n
        // - 1 gaps, and the max keeps an empty line from getting a negative width.
        double w = 0;
        if (o.pitch > 0)
            w = o.pitch * k * line.size();
        else if (o.charSpacing != 0)
            w = fm.horizontalAdvance(line) + o.charSpacing * k * std::max<qsizetype>(0, line.size() - 1);
        else
            w = fm.horizontalAdvance(line);
        widest = std::max(widest, w);
    }
    // Unwrapped text reports a height of 0, so only the width means anything to the caller.
    return {widest / k, 0};
}

// Whether a placed text stands whole inside its box as painted (no stretch: a box of fixed size).
bool standsInside(const PlacedObject &p)
{
    const ReportObject &o = *p.source;
    const QSizeF s = painted(p);
    // Padding counts on both sides, so a box 21 mm wide with 1 mm of padding leaves 19 mm for the
    // text.
    const double innerW = p.rect().width() - 2 * o.padding, innerH = p.rect().height() - 2 * o.padding;
    // Height is compared only for wrapped text, under the same condition that painted uses to
    // choose its wrapped branch; the two must change together.
    if (o.wordWrap && o.pitch <= 0)
        return s.width() <= innerW + Slack && s.height() <= innerH + Slack;
    return s.width() <= innerW + Slack;
}

// Looks anywhere in the text and not just at its end, because in a mixed text the ellipsis can
// stand before figures that were kept whole.
bool isMarkedCut(const QString &text)
{
    return text.contains(QChar(TextFitter::Ellipsis));
}

// True only when every character is the overflow mark. Empty text is excluded, since its count of
// 0 would equal its size of 0.
bool isOverflowMark(const QString &text)
{
    return !text.isEmpty() && text.count(QChar(TextFitter::OverflowMark)) == text.size();
}

// The text is escaped because field references contain quotes, while the attributes go in raw as
// XML. Both are filled in by one arg call, so a percent sign in the text, as in the tax rate test,
// is not taken for a placeholder. The size of 9 set here is the one the shrink checks compare
// with.
Report oneBox(const QString &attributes, const QString &text, const QVariantMap &row = {})
{
    const QString xml = u"<report><page paper=\"A4\" margins=\"10 10 10 10\"><band kind=\"masterData\" "
                        "height=\"40\" dataset=\"ds\"><text name=\"box\" size=\"9\" %1>%2</text></band>"
                        "</page></report>"_s.arg(attributes, text.toHtmlEscaped());
    QString error;
    Report report;
    report.setTemplate(TemplateXml::fromXml(xml.toUtf8(), &error));
    // EXPECT and not ASSERT, because the fatal form can't be used in a function that returns a
    // value.
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // Exactly one row is bound even when the map is empty, so the band has a record to print.
    report.bindDataset(u"ds"_s, QVector<QVariantMap>{row});
    EXPECT_TRUE(report.prepare()) << qPrintable(report.errorString());
    return report;
}

// Returns a reference to an object the report holds, so callers keep the Report in a local
// variable for as long as they use the result. It needs at least one page with an object named box
// on it.
const PlacedObject &box(const Report &report)
{
    return *report.pages().at(0).named(u"box"_s).at(0);
}

TEST(TextFit, NumbersShrinkToFitAndShowTheMarkRatherThanLoseADigit)
{
    // A 21 mm box with two decimals and thousands separators; the cases that use it vary the
    // amount or append one more attribute.
    const QString money =
        u"w=\"21\" h=\"6\" align=\"right\" format=\"number\" decimals=\"2\" thousands=\"true\""_s;
    struct Case {
        QString attributes;
        double amount;
        TextFit fit;
        QString shown; // empty: the overflow mark
    };
    // At 9 pt, 1,234.50 fits and the longer amounts have to shrink. A minimum of 8.5 pt leaves
    // half a point to give, too little for 12,345,678.90, and a 6 mm box can't hold 999999999.99
    // at an allowed size, so both show the mark.
    const Case cases[] = {
        {money, 1234.5, TextFit::Fits, u"1,234.50"_s},
        {money, 17865617, TextFit::Shrunk, u"17,865,617.00"_s},
        {money, 999999999.99, TextFit::Shrunk, u"999,999,999.99"_s},
        // Below the minimum size it no longer fits: marked, never "2,345,678.90".
        {money + u" minSize=\"8.5\""_s, 12345678.9, TextFit::Marked, {}},
        {u"w=\"6\" h=\"6\" format=\"number\" decimals=\"2\""_s, 999999999.99, TextFit::Marked, {}},
        // An ellipsis box still never cuts a number.
        {money + u" overflow=\"ellipsis\""_s, 17865617, TextFit::Shrunk, u"17,865,617.00"_s},
    };
    for (const Case &c : cases) {
        // Fixed notation keeps large amounts readable in the trace, where the default format would
        // turn to an exponent.
        SCOPED_TRACE(qPrintable(c.attributes + u' ' + QString::number(c.amount, 'f', 2)));
        const Report report = oneBox(c.attributes, u"[ds.\"金额\"]"_s, {{u"金额"_s, c.amount}});
        const PlacedObject &p = box(report);
        // Compared as integers so that a failure prints plain numbers for the enum values.
        EXPECT_EQ(int(p.fit), int(c.fit));
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(isOverflowMark(p.text())) << qPrintable(p.text());
        } else {
            EXPECT_EQ(p.text(), c.shown);
            EXPECT_TRUE(standsInside(p)) << painted(p).width() << " mm at " << p.fontSize << " pt";
        }
        // Shrunk means strictly below the 9 pt that oneBox sets, yet never below the object's own
        // minimum.
        if (c.fit == TextFit::Shrunk) {
            EXPECT_LT(p.fontSize, 9);
            EXPECT_GE(p.fontSize, p.source->minFontSize);
        }
    }
}

TEST(TextFit, LongTextsShrinkOrEndInAnEllipsisAsTheirBoxSays)
{
    // 24 full-width characters of roughly one em each, about 3.2 mm at 9 pt, come to some 76 mm.
    // That is too wide for a 60 mm line but within reach of shrinking.
    const QString longName = u"星光影像制作有限公司华南区第一分公司（广州天河）"_s;
    // 96 characters would have to shrink to under 2 pt to stand on one 60 mm line, so this text
    // ends in the ellipsis.
    const QString longer = longName.repeated(4);
    struct Case {
        QString attributes;
        QString text;
        TextFit fit;
    };
    // The same text gives different results by box: the 24 characters shrink on one line, are cut
    // at once when overflow is ellipsis, and fit unchanged when wrapped in 10 mm. Wrapped in 9 mm,
    // 48 characters still shrink while 192 are cut.
    const Case cases[] = {
        {u"w=\"60\" h=\"6\""_s, longName, TextFit::Shrunk},
        {u"w=\"60\" h=\"6\""_s, longer, TextFit::Marked},
        {u"w=\"60\" h=\"6\" overflow=\"ellipsis\""_s, longName, TextFit::Marked},
        {u"w=\"60\" h=\"10\" wrap=\"true\""_s, longName, TextFit::Fits},
        {u"w=\"60\" h=\"9\" wrap=\"true\""_s, longName.repeated(2), TextFit::Shrunk},
        {u"w=\"60\" h=\"9\" wrap=\"true\""_s, longer.repeated(2), TextFit::Marked},
        {u"w=\"60\" h=\"9\" wrap=\"true\" overflow=\"ellipsis\""_s, longName.repeated(2), TextFit::Marked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.attributes + u' ' + QString::number(c.text.size())));
        const Report report = oneBox(c.attributes, u"[ds.\"名称\"]"_s, {{u"名称"_s, c.text}});
        const PlacedObject &p = box(report);
        EXPECT_EQ(int(p.fit), int(c.fit));
        // Holds for every case, so a text that was cut must also fit together with its ellipsis.
        EXPECT_TRUE(standsInside(p)) << qPrintable(p.text());
        if (c.fit == TextFit::Marked) {
            EXPECT_TRUE(p.text().endsWith(QChar(TextFitter::Ellipsis))) << qPrintable(p.text());
            // What is kept is the text's beginning.
            QString kept = p.text();
            // Drops the ellipsis checked above. Line breaks are removed as well, because the
            // source texts have none and one in the kept part would defeat the comparison.
            kept.chop(1);
            EXPECT_TRUE(c.text.startsWith(kept.remove(u'\n'))) << qPrintable(p.text());
        } else {
            // Shrinking changes only the size; the text itself must come through unaltered.
            EXPECT_EQ(p.text(), c.text);
        }
    }
}

TEST(TextFit, TheFiguresOfAMixedTextStayWholeWhileItsWordsGiveWay)
{
    // 144 characters, far more than a box of 40 by 12 mm can show, so the name has to be cut.
    const QString name = u"超大幅面户外高清写真喷绘（防水背胶）"_s.repeated(8);
    // The size and the price are bound as strings and the box has no number format, so their
    // figures must be recognised inside ordinary text.
    const Report report =
        oneBox(u"w=\"40\" h=\"12\" wrap=\"true\""_s, u"[ds.\"名称\"] [ds.\"规格型号\"] ￥[ds.\"售价\"]"_s,
               {{u"名称"_s, name}, {u"规格型号"_s, u"1200×2400"_s}, {u"售价"_s, u"999999999.99"_s}});
    const PlacedObject &p = box(report);
    EXPECT_EQ(int(p.fit), int(TextFit::Marked));
    // The price must stand complete at the end, which puts the ellipsis somewhere before it, in
    // the name.
    EXPECT_TRUE(p.text().endsWith(u" ￥999999999.99"_s)) << qPrintable(p.text());
    EXPECT_TRUE(p.text().contains(u"1200×2400"_s)) << qPrintable(p.text());
    EXPECT_TRUE(isMarkedCut(p.text()));
    EXPECT_TRUE(standsInside(p));
}

TEST(TextFit, AnEmptyValueLeavesTheWholeTextEmptyWhereTheBoxSaysSo)
{
    // A null value and an empty string both count as empty and take the literal percent sign with
    // them. Zero is a value and prints 0%, and without the attribute the sign stays on its own.
    const struct {
        const char *attributes;
        QVariant rate;
        QString shown;
    } cases[] = {
        {"w=\"20\" h=\"6\" blankWhenEmpty=\"true\"", QVariant(), QString()},
        {"w=\"20\" h=\"6\" blankWhenEmpty=\"true\"", u""_s, QString()},
        {"w=\"20\" h=\"6\" blankWhenEmpty=\"true\"", 17, u"17%"_s},
        {"w=\"20\" h=\"6\" blankWhenEmpty=\"true\"", 0, u"0%"_s},
        {"w=\"20\" h=\"6\"", QVariant(), u"%"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        const Report report =
            oneBox(QString::fromUtf8(c.attributes), u"[ds.\"税率\"]%"_s, {{u"税率"_s, c.rate}});
        EXPECT_EQ(box(report).text(), c.shown);
    }
}

TEST(TextFit, TheReportSaysWhatWasShrunkOrMarkedAndItSurvivesTheTemplateFile)
{
    // The three boxes share the 90 mm between the margins. With a pitch of 5 and no padding, jexx
    // holds 45 / 5 = 9 characters. Three 6 mm bands need 18 of the 30 mm available in height, so
    // all rows land on page 1.
    const QString xml = uR"(<report><page paper="custom" width="100" height="40" margins="5 5 5 5">
  <band kind="masterData" height="6" dataset="ds">
    <text name="mc" w="30" h="6" overflow="ellipsis">[ds."名称"]</text>
    <text name="je" x="30" w="15" h="6" align="right" minSize="6" format="number" decimals="2">[ds."金额"]</text>
    <text name="jexx" x="45" w="45" h="6" pitch="5" padding="0" align="right">[ds."金额"]</text>
  </band></page></report>)"_s;
    QString error;
    const ReportTemplate t = TemplateXml::fromXml(xml.toUtf8(), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // The box's choices are kept through a save.
    const ReportTemplate again = TemplateXml::fromXml(TemplateXml::toXml(t), &error);
    // Compares whole templates, so a setting lost in writing or reading fails here even if no line
    // below names it.
    EXPECT_EQ(again, t);
    const ReportObject *mc = t.findObject(u"mc"_s);
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->overflow, TextOverflow::Ellipsis);
    EXPECT_EQ(t.findObject(u"je"_s)->minFontSize, 6);
    EXPECT_EQ(t.findObject(u"jexx"_s)->pitch, 5);

    Report report;
    report.setTemplate(t);
    // In jexx the second amount, 1234567.5, has exactly 9 characters and fits, while 99999999999
    // has 11 and is marked. In je the second amount shrinks and the third is marked.
    report.bindDataset(u"ds"_s, QVector<QVariantMap>{{{u"名称"_s, u"短名"_s}, {u"金额"_s, 12.5}},
                                                     {{u"名称"_s, u"很长很长很长很长很长很长的名称"_s},
                                                      {u"金额"_s, 1234567.5}},
                                                     {{u"名称"_s, u"短名"_s}, {u"金额"_s, 99999999999.0}}});
    ASSERT_TRUE(report.prepare());
    const FitReport &fits = report.fitReport();
    EXPECT_EQ(fits.shrunk, 1);
    EXPECT_EQ(fits.marked, 3); // the long name, the amount past its minimum size, 14 digit boxes in 9
    QStringList notes;
    for (const FitNote &n : fits.notes)
        notes << u"%1 %2 %3 %4"_s.arg(n.page).arg(n.object, n.text).arg(int(n.fit));
    // Notes carry the full text, not what was printed, and run row by row in the order of the
    // objects. The last figure is the TextFit value: 1 for shrunk, 2 for marked.
    EXPECT_EQ(notes.join(u'\n'),
              u"1 mc 很长很长很长很长很长很长的名称 2\n1 je 1234567.50 1\n1 je 99999999999.00 2\n"
              "1 jexx 99999999999 2"_s);
}

// ---- every shipped layout at its largest ---------------------------------------------------------

// The tables a data set's fields come from, so each gets the largest value its stored field takes.
QStringList tablesOf(const QString &dataset)
{
    // The order within a list matters, because largestValue takes the first table that has the
    // field.
    static const QHash<QString, QStringList> tables{{u"dzdbdst"_s, {u"shd"_s, u"shdsp"_s}},
                                                    {u"jhbdst"_s, {u"purM"_s, u"purD"_s}},
                                                    {u"tmbdst"_s, {u"sp"_s}},
                                                    {u"hdbst"_s, {u"title"_s}},
                                                    {u"ddbst"_s, {u"detail"_s}},
                                                    {u"xhbdbst"_s, {u"cust"_s, u"shd"_s}},
                                                    {u"sdbst"_s, {u"shdsp"_s}},
                                                    {u"细表"_s, {u"qry1"_s}}};
    // An unknown data set gives an empty list, which sends its fields to the fallback at the end
    // of largestValue.
    return tables.value(dataset);
}

// Used for numeric columns and for amounts that belong to no table, and also turned into capitals,
// so figures and words show the same sum.
const double Largest = 999999999.99;

// Repeats a full-width ideograph, which takes about one em and so needs more room than the same
// count of digits or Latin letters.
QString wide(int chars)
{
    return QString(chars, u'国');
}

QVariant largestValue(const QString &dataset, const QString &field)
{
    // Fields with a known range are settled by name first, before the column type could give them
    // the far larger default amount.
    if (field == u"税率"_s || field == u"折扣"_s)
        return 100;
    // Ten million of a product is more than any delivery or purchase a shop writes.
    if (field == u"数量"_s || field == u"zsl"_s)
        return 9999999.99;
    // A table without the field is passed over; the first one that has it decides by its column
    // type, and nothing after it is looked at.
    for (const QString &table : tablesOf(dataset)) {
        const velmora::data::Schema::Column *c = velmora::data::Schema::column(table, field);
        if (!c)
            continue;
        using T = velmora::data::Dialect::Type;
        switch (c->type) {
        case T::Text:
            return wide(c->width);
        // Memo text gets a fixed 255 characters here and does not use the column's width.
        case T::Memo:
            return wide(255);
        case T::DateTime:
            return u"2024-12-31"_s;
        case T::YesNo:
            return true;
        case T::Picture:
            // A picture field gets a null value, so it adds no text to measure.
            return {};
        default:
            return Largest;
        }
    }
    // Sums and counts worked out for the report (zsl, zje, zse) and the label's price text.
    return field == u"售价"_s ? QVariant(u"999999999.99"_s) : QVariant(Largest);
}

// What the program writes into the named objects and variables, at its widest.
void fillProgramTexts(Report &report)
{
    // Worked out once and used for the delivery note, the cheque and the invoice variable alike.
    const QString capitals = velmora::core::amountToCapitals(Largest);
    const QHash<QString, QString> texts{
        // delivery notes
        {u"gsmc"_s, wide(50)},
        {u"gsdz"_s, wide(100)},
        {u"dhcz"_s, u"TEL: "_s + wide(40) + u" FAX: "_s + wide(40)},
        {u"shrq"_s, u"2024年12月31日"_s},
        {u"shdno"_s, u"SH20241231999999"_s},
        {u"dxje"_s, u"人民币"_s + capitals},
        // statements
        {u"khmc"_s, u"客户名称："_s + wide(250)},
        {u"gysmc"_s, u"供应商："_s + wide(50)},
        // cheques
        {u"yxmc"_s, wide(100)},
        {u"yyd"_s, u"贰零贰肆"_s},
        {u"mmd"_s, u"零壹拾"_s},
        {u"ddd"_s, u"贰拾玖"_s},
        {u"fkh"_s, wide(100)},
        {u"cprzh"_s, wide(100)},
        {u"skr"_s, wide(100)},
        {u"jedx"_s, capitals},
        {u"jexx"_s, u"USD99999999999"_s},
        {u"yt"_s, wide(100)},
        {u"mm"_s, u"9999999999999999"_s},
        {u"cgyx"_s, wide(100)},
        {u"fjxx1"_s, wide(100)},
        {u"fjxx2"_s, wide(100)},
        {u"fjxx3"_s, wide(100)},
        {u"yyx"_s, u"2024"_s},
        {u"mmx"_s, u"12"_s},
        {u"ddx"_s, u"31"_s},
        {u"cskr"_s, wide(100)},
        {u"cje"_s, u"USD999999999.99"_s},
        {u"cyt"_s, wide(100)},
        {u"zg"_s, wide(100)},
        {u"hj"_s, wide(100)},
    };
    // The result of setText is ignored because one table serves all layouts, and a single layout
    // has only some of these names.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        report.setText(it.key(), it.value());
    // The invoice forms' texts: eight lines of eight, then the totals.
    for (int k = 0; k < 8; ++k) {
        const QString line[] = {wide(250),         wide(50),          wide(20),  u"999999999.99"_s,
                                u"999999999.99"_s, u"999999999.99"_s, u"100%"_s, u"999999999.99"_s};
        // Numbers run line by line: k = 0, i = 0 gives T1, k = 1, i = 0 gives T9, and k = 7, i = 7
        // gives T64.
        for (int i = 0; i < 8; ++i)
            report.setVariable(u"T%1"_s.arg(8 * k + i + 1), line[i]);
    }
    // The totals continue straight after the eight lines, as T65 to T67.
    for (int i = 65; i <= 67; ++i)
        report.setVariable(u"T%1"_s.arg(i), u"999999999.99"_s);
    report.setVariable(u"JSHJ"_s, u"¥999999999.99"_s);
    report.setVariable(u"DXJE"_s, capitals);
    report.setVariable(u"FD"_s, u"2024-12-31"_s);
    report.setVariable(u"TD"_s, u"2024-12-31"_s);
}

// The data sets a template reads and the fields it reads of each.
QHash<QString, QStringList> fieldsRead(const ReportTemplate &t)
{
    QHash<QString, QStringList> out;
    // Accepts a field with or without quotes, alone or inside SUM: [SUM(jhbdst."金额")] gives jhbdst
    // as capture 2 and 金额 as capture 3. A plain variable such as [T1] has no dot and does not
    // match.
    static const QRegularExpression field(uR"re(\[(SUM\()?([^\].()"]+)\."?([^\]"()]+)"?\)?\])re"_s);
    for (const ReportPage &page : t.pages)
        for (const Band &band : page.bands)
            for (const ReportObject &o : band.objects)
                for (auto it = field.globalMatch(o.text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    QStringList &fields = out[m.captured(2)];
                    // A field used by several objects is listed once, in the order it is first
                    // met.
                    if (!fields.contains(m.captured(3)))
                        fields << m.captured(3);
                }
    return out;
}

TEST(ShippedLayouts, TheLargestValuesPrintWithEveryDigitAndEveryCutMarked)
{
    const QDir templates(QStringLiteral(VELMORA_SOURCE_DIR "/templates"));
    const QStringList files = templates.entryList({u"*.fr3"_s, u"*.prt"_s}, QDir::Files, QDir::Name);
    // Without a lower limit, a wrong path would give an empty list and the loop would pass without
    // testing anything.
    ASSERT_GE(files.size(), 20);
    for (const QString &file : files) {
        SCOPED_TRACE(qPrintable(file));
        Report report;
        ASSERT_TRUE(report.load(templates.filePath(file))) << qPrintable(report.errorString());
        const QHash<QString, QStringList> read = fieldsRead(report.templ());
        // Every data set the template reads gets one row holding all the fields found for it.
        for (auto it = read.begin(); it != read.end(); ++it) {
            QVariantMap row;
            for (const QString &f : it.value())
                row.insert(f, largestValue(it.key(), f));
            report.bindDataset(it.key(), QVector<QVariantMap>{row});
        }
        // Has to come after load, which brings in the objects to be filled, and before prepare,
        // which places their texts.
        fillProgramTexts(report);
        ASSERT_TRUE(report.prepare()) << qPrintable(report.errorString());
        ASSERT_FALSE(report.pages().isEmpty());
        // The texts in full of what was marked, by page and object, in placement order.
        const FitReport &fits = report.fitReport();
        // The lookup below needs a note for each marked text, so the number of notes must stay
        // under the limit.
        ASSERT_LT(fits.marked + fits.shrunk, FitReport::MaxNotes);
        QHash<QString, QStringList> fullTexts;
        for (const FitNote &n : fits.notes)
            if (n.fit == TextFit::Marked)
                fullTexts[u"%1/%2"_s.arg(n.page).arg(n.object)] << n.text;
        auto digits = [](const QString &t) { return t.count(QRegularExpression(u"\\d"_s)); };
        for (const PreparedPage &page : report.pages())
            for (const PlacedObject &p : page.objects) {
                if (p.kind() != ObjectKind::Text || p.text().isEmpty())
                    continue;
                SCOPED_TRACE(qPrintable(p.name() + u": "_s + p.text().left(40)));
                EXPECT_FALSE(isOverflowMark(p.text())) << "a number lost its digits";
                if (p.fit == TextFit::Marked) {
                    // Objects of one name can occur several times on a page, so their notes form a
                    // queue and each marked text takes the first one left. This relies on notes
                    // and placed objects coming in the same order.
                    QStringList &full = fullTexts[u"%1/%2"_s.arg(page.number).arg(p.name())];
                    ASSERT_FALSE(full.isEmpty()) << "marked without a note";
                    // Only words gave way: every digit of the text is printed.
                    EXPECT_EQ(digits(p.text()), digits(full.takeFirst())) << "a number lost a digit";
                }
                if (p.source->stretch == StretchMode::Fit)
                    continue; // grows to its text
                // A fixed box passes in two ways: its text stands inside, or it was marked and
                // shows an ellipsis. Text that overruns without that sign fails.
                EXPECT_TRUE(standsInside(p) || (p.fit == TextFit::Marked && isMarkedCut(p.text())))
                    << "cut without its mark: " << painted(p).width() << " × " << painted(p).height()
                    << " mm in " << p.rect().width() << " × " << p.rect().height();
            }
    }
}

// ---- read back from the printed statement ---------------------------------------------------------

QString grouped(double v)
{
    QString s = QString::number(v, 'f', 2);
    // Steps left from the decimal point by threes: 17865617.00 has its point at 8, so commas go in
    // at 5 and then 2, giving 17,865,617.00. Stopping at 0 avoids a leading comma in 999999.00.
    for (qsizetype i = s.indexOf(u'.') - 3; i > 0; i -= 3)
        s.insert(i, u',');
    return s;
}

TEST(ShippedLayouts, TheStatementsPrintEveryAmountWholeInItsColumn)
{
    // The printed words are read with external tools, so the test is skipped where they are not
    // installed.
    if (!PdfPages::available())
        GTEST_SKIP() << "poppler-utils is not installed";
    struct Layout {
        const char *file;
        const char *dataset;
        const char *amountField;
        double columnLeft, columnRight; // mm on the sheet
    };
    // Both column edges are shifted by the same 10 mm to give sheet positions; the columns are 25
    // and 26 mm wide.
    const Layout layouts[] = {{"dzd.fr3", "dzdbdst", "金额", 10 + 252, 10 + 277},
                              {"jhdzd.fr3", "jhbdst", "金额", 10 + 226, 10 + 252}};
    const double amounts[] = {17865617.0, 12345678.9, 999999999.99};
    const QStringList shown = {u"17,865,617.00"_s, u"12,345,678.90"_s, u"999,999,999.99"_s};
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.file);
        Report report;
        ASSERT_TRUE(
            report.load(QStringLiteral(VELMORA_SOURCE_DIR "/templates/") + QString::fromUtf8(l.file)));
        QVector<QVariantMap> rows;
        // The three amounts repeat in turn, so each occurs 20 times in the 60 rows.
        for (int i = 0; i < 60; ++i)
            rows << QVariantMap{{QString::fromUtf8(l.amountField), amounts[i % 3]},
                                {u"客户名称"_s, u"客户"_s},
                                {u"供应商"_s, u"供应商"_s}};
        report.bindDataset(QString::fromUtf8(l.dataset), rows);
        ASSERT_TRUE(report.prepare());
        const int pages = int(report.pages().size());
        ASSERT_GE(pages, 2); // so the page sums print too
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"statement.pdf"_s);
        ASSERT_TRUE(report.exportPdf(pdf)) << qPrintable(report.errorString());

        // Every amount, page sum and the total, as the words of the page read.
        QStringList expected;
        // Runs on across pages and does not restart, so the cycle of amounts stays in step when a
        // page's row count is no multiple of three.
        int row = 0;
        for (const PreparedPage &page : report.pages()) {
            double pageSum = 0;
            const int onPage = int(page.named(u"d_金额"_s).size());
            for (int i = 0; i < onPage; ++i, ++row) {
                expected << u"%1:%2"_s.arg(page.number).arg(shown[row % 3]);
                pageSum += amounts[row % 3];
            }
            // Each page but the last ends with its own sum; the last is expected to show the grand
            // total instead.
            if (page.number < pages)
                expected << u"%1:%2"_s.arg(page.number).arg(grouped(pageSum));
        }
        double total = 0;
        // Twenty rounds of 1,030,211,295.89 make 20,604,225,917.80, the widest figure the column
        // has to hold.
        for (int i = 0; i < 60; ++i)
            total += amounts[i % 3];
        expected << u"%1:%2"_s.arg(pages).arg(grouped(total));
        ASSERT_EQ(row, 60);

        QStringList found;
        for (const velmora::test::PdfWord &w : PdfPages::words(pdf)) {
            // Keeps only words made of digits and commas with two decimals, so dates, page numbers
            // and labels drop out before the comparison.
            if (!w.text.contains(QRegularExpression(u"^[\\d,]+\\.\\d\\d$"_s)))
                continue;
            found << u"%1:%2"_s.arg(w.page).arg(w.text);
            // Checked for sums and the total as well as for row amounts, so a wide total can't run
            // into the next column unnoticed.
            EXPECT_GE(w.rectMm.left(), l.columnLeft - Slack) << qPrintable(w.text);
            EXPECT_LE(w.rectMm.right(), l.columnRight + Slack) << qPrintable(w.text);
        }
        // One joined string checks values, pages, order and count together, and std::string makes
        // a failure readable.
        EXPECT_EQ(found.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
}

} // namespace
