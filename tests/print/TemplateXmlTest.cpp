// The XML template format: a full round trip, and damaged or hostile files refused with a
// message instead of a crash or a hang.
#include "print/TemplateXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// Checks the reader and the writer of the XML template format against each other and against
// literal text. The model built here sets many properties away from their defaults, goes through
// toXml() and fromXml() and must compare equal, so a property that either side forgets shows up; a
// new one belongs here too. Other tests pin the saved names, the defaults for absent attributes
// and the handling of files. Damaged input must give an empty template and a message, and
// objects(), pages() and nested() generate the inputs too long to write out.
ReportTemplate everyFeature()
{
    ReportTemplate t;
    t.title = u"对账单"_s;
    // The second dataset has no alias and no fields, and TD below has no value: empty parts must
    // come back empty, not vanish with their entry.
    t.datasets = {{u"dqry"_s, u"细表"_s, {u"hcom"_s, u"tje"_s}}, {u"sdbst"_s, {}, {}}};
    t.variables = {{u"FD"_s, u"2024-01-01"_s}, {u"TD"_s, {}}};

    QImage logo(8, 6, QImage::Format_ARGB32);
    logo.fill(QColor(200, 10, 10, 128));

    ReportPage page;
    page.name = u"Page1"_s;
    page.paper = PaperSize::Custom;
    page.customSize = QSizeF(241, 93);
    page.landscape = true;
    page.feed = PaperFeed::Form;
    // Four different margins, two of them fractions, so a swapped side or a rounded value breaks
    // the comparison.
    page.margins = QMarginsF(5, 6.5, 7, 8.25);
    page.backgroundFile = u"form.png"_s;
    page.background = logo;

    Band header;
    header.kind = BandKind::PageHeader;
    header.name = u"PageHeader1"_s;
    header.height = 12.5;
    header.printOnFirstPage = false;
    ReportObject text;
    text.name = u"gsmc"_s;
    text.rect = QRectF(1.5, 2, 100, 8);
    // Markup characters, quotes and a line break in one text: unescaped markup would break the
    // XML, and a reader that trims or joins lines would lose the break.
    text.text = u"[PAGE]/[TOTALPAGES] <&> \"引号\"\n第二行"_s;
    text.font = {u"新宋体"_s, 14.5, true, true, true};
    text.color = QColor(u"#102030"_s);
    // The alpha of 40 has to be saved as well; a plain #rrggbb value would lose it.
    text.fill = QColor(1, 2, 3, 40);
    text.hAlign = HAlign::Right;
    text.vAlign = VAlign::Bottom;
    text.wordWrap = true;
    text.charSpacing = 1.9;
    text.padding = 0;
    text.stretch = StretchMode::Fit;
    text.format = {DisplayFormat::Kind::Number, 3, true, {}, true};
    text.frame = {true, false, true, false, 0.5, QColor(u"#ff0000"_s)};
    text.visible = false;
    header.objects << text;

    Band data;
    data.kind = BandKind::MasterData;
    data.name = u"MasterData1"_s;
    data.dataset = u"细表"_s;
    data.stretch = true;
    data.startNewPage = true;
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = u"gsbz"_s;
    picture.rect = QRectF(0, 0, 16, 16);
    picture.image = logo;
    // A picture can carry an embedded image and a file name at once, and saving must keep both.
    picture.pictureFile = u"logo.png"_s;
    picture.keepAspect = false;
    ReportObject barcode;
    barcode.kind = ObjectKind::Barcode;
    barcode.name = u"barcode1"_s;
    barcode.rect = QRectF(20, 0, 40, 15);
    barcode.barcodeType = BarcodeType::QrCode;
    barcode.showText = false;
    barcode.text = u"[细表.\"hcom\"]"_s;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = u"line1"_s;
    // A line is spanned by its two end points, so a horizontal one has a height of 0 and must not
    // be dropped as empty.
    line.rect = QRectF(QPointF(0, 16), QPointF(120, 16));
    line.lineWidth = 0.8;
    line.lineColor = QColor(u"#0000ff"_s);
    ReportObject box;
    box.kind = ObjectKind::Rect;
    box.name = u"rect1"_s;
    box.rect = QRectF(60, 1, 10, 10);
    box.fill = QColor(u"#eeeeee"_s);
    ReportObject date;
    date.name = u"rq"_s;
    date.rect = QRectF(70, 0, 30, 6);
    date.text = u"[DATE]"_s;
    date.format = {DisplayFormat::Kind::Date, 2, false, u"yyyy年MM月dd日"_s, false};
    date.stretch = StretchMode::ToBand;
    data.objects << picture << barcode << line << box << date;

    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.printOnLastPage = false;
    Band summary;
    summary.kind = BandKind::ReportSummary;
    summary.keepWithData = true;
    summary.visible = false;
    Band title;
    title.kind = BandKind::ReportTitle;
    page.bands << title << header << data << footer << summary;
    t.pages << page;

    // A page with nothing but a paper size: it must survive without bands and take over nothing
    // from the page before it.
    ReportPage second;
    second.paper = PaperSize::A5;
    t.pages << second;
    return t;
}

TEST(TemplateXml, RoundTripKeepsEveryProperty)
{
    const ReportTemplate t = everyFeature();
    const QByteArray xml = TemplateXml::toXml(t);
    QString error;
    const ReportTemplate back = TemplateXml::fromXml(xml, &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // This sees as much as the model's operator== compares; a property left out there would go
    // unnoticed here.
    EXPECT_TRUE(back == t) << xml.constData();
    EXPECT_EQ(TemplateXml::toXml(back), xml); // stable output, so saved files diff cleanly
}

TEST(TemplateXml, DefaultsNeedNoAttributes)
{
    QString error;
    const ReportTemplate t = TemplateXml::fromXml(
        "<report><page><band kind=\"masterData\"><text name=\"a\">x</text></band></page></report>", &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(t.pages.size(), 1);
    EXPECT_EQ(t.pages[0].pageSize(), QSizeF(210, 297));
    EXPECT_EQ(t.pages[0].margins, QMarginsF(10, 10, 10, 10));
    const ReportObject *a = t.findObject(u"a"_s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, u"x"_s);
    EXPECT_EQ(a->font.size, 10.0);
    EXPECT_TRUE(a->visible);
    // Unknown elements from a later version are skipped, known ones still read.
    const ReportTemplate later = TemplateXml::fromXml(
        "<report><future><deep><x/></deep></future><page paper=\"A5\" orientation=\"landscape\">"
        "<script/><band kind=\"pageHeader\"><chart/><line name=\"l\" x=\"1\" y=\"2\" x2=\"30\" y2=\"2\"/>"
        "</band></page></report>",
        &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // A5 is 148 x 210 mm, and landscape swaps the sides. Unknown elements stand before known ones
    // at three levels, so the reader must skip one with its children and go on with the next
    // sibling.
    EXPECT_EQ(later.pages[0].pageSize(), QSizeF(210, 148));
    ASSERT_TRUE(later.findObject(u"l"_s));
    // x2 and y2 give the end point, not a width and a height: the line runs from (1, 2) to (30,
    // 2).
    EXPECT_EQ(later.findObject(u"l"_s)->rect, QRectF(QPointF(1, 2), QPointF(30, 2)));
}

// Each choice of the model is saved under its name in the format, and read back as itself; the
// names are what saved templates hold, so none may change.
TEST(TemplateXml, EveryChoiceIsSavedByItsName)
{
    using Edit = std::function<void(ReportPage &, Band &, ReportObject &)>;
    // On the left the text that must appear in the saved XML, on the right the one change that
    // leads to it. A4 and portrait are also what the reader assumes when the attribute is absent,
    // and they are still expected in the file. Nothing keeps this list complete by itself, so a
    // new enum value needs its own entry.
    const std::pair<const char *, Edit> cases[] = {
        {"paper=\"A4\"", [](ReportPage &p, Band &, ReportObject &) { p.paper = PaperSize::A4; }},
        {"paper=\"A5\"", [](ReportPage &p, Band &, ReportObject &) { p.paper = PaperSize::A5; }},
        {"paper=\"A3\"", [](ReportPage &p, Band &, ReportObject &) { p.paper = PaperSize::A3; }},
        {"paper=\"B5\"", [](ReportPage &p, Band &, ReportObject &) { p.paper = PaperSize::B5; }},
        {"paper=\"Letter\"", [](ReportPage &p, Band &, ReportObject &) { p.paper = PaperSize::Letter; }},
        {"paper=\"custom\"", [](ReportPage &p, Band &, ReportObject &) { p.paper = PaperSize::Custom; }},
        {"orientation=\"portrait\"", [](ReportPage &p, Band &, ReportObject &) { p.landscape = false; }},
        {"orientation=\"landscape\"", [](ReportPage &p, Band &, ReportObject &) { p.landscape = true; }},
        {"feed=\"form\"", [](ReportPage &p, Band &, ReportObject &) { p.feed = PaperFeed::Form; }},
        {"kind=\"reportTitle\"", [](ReportPage &, Band &b, ReportObject &) { b.kind = BandKind::ReportTitle; }},
        {"kind=\"pageHeader\"", [](ReportPage &, Band &b, ReportObject &) { b.kind = BandKind::PageHeader; }},
        {"kind=\"masterData\"", [](ReportPage &, Band &b, ReportObject &) { b.kind = BandKind::MasterData; }},
        {"kind=\"pageFooter\"", [](ReportPage &, Band &b, ReportObject &) { b.kind = BandKind::PageFooter; }},
        {"kind=\"reportSummary\"",
         [](ReportPage &, Band &b, ReportObject &) { b.kind = BandKind::ReportSummary; }},
        {"<text ", [](ReportPage &, Band &, ReportObject &o) { o.kind = ObjectKind::Text; }},
        {"<picture ", [](ReportPage &, Band &, ReportObject &o) { o.kind = ObjectKind::Picture; }},
        {"<line ", [](ReportPage &, Band &, ReportObject &o) { o.kind = ObjectKind::Line; }},
        {"<rect ", [](ReportPage &, Band &, ReportObject &o) { o.kind = ObjectKind::Rect; }},
        {"type=\"code128\"",
         [](ReportPage &, Band &, ReportObject &o) {
             // The type belongs to a barcode element, so the kind has to be set along with it.
             o.kind = ObjectKind::Barcode;
             o.barcodeType = BarcodeType::Code128;
         }},
        {"type=\"ean13\"",
         [](ReportPage &, Band &, ReportObject &o) {
             o.kind = ObjectKind::Barcode;
             o.barcodeType = BarcodeType::Ean13;
         }},
        {"type=\"qr\"",
         [](ReportPage &, Band &, ReportObject &o) {
             o.kind = ObjectKind::Barcode;
             o.barcodeType = BarcodeType::QrCode;
         }},
        {"type=\"code39\"",
         [](ReportPage &, Band &, ReportObject &o) {
             o.kind = ObjectKind::Barcode;
             o.barcodeType = BarcodeType::Code39;
         }},
        {"align=\"center\"", [](ReportPage &, Band &, ReportObject &o) { o.hAlign = HAlign::Center; }},
        {"align=\"right\"", [](ReportPage &, Band &, ReportObject &o) { o.hAlign = HAlign::Right; }},
        {"align=\"justify\"", [](ReportPage &, Band &, ReportObject &o) { o.hAlign = HAlign::Justify; }},
        {"valign=\"center\"", [](ReportPage &, Band &, ReportObject &o) { o.vAlign = VAlign::Center; }},
        {"valign=\"bottom\"", [](ReportPage &, Band &, ReportObject &o) { o.vAlign = VAlign::Bottom; }},
        {"stretch=\"fit\"", [](ReportPage &, Band &, ReportObject &o) { o.stretch = StretchMode::Fit; }},
        {"stretch=\"band\"", [](ReportPage &, Band &, ReportObject &o) { o.stretch = StretchMode::ToBand; }},
        {"overflow=\"ellipsis\"",
         [](ReportPage &, Band &, ReportObject &o) { o.overflow = TextOverflow::Ellipsis; }},
        {"format=\"number\"",
         [](ReportPage &, Band &, ReportObject &o) { o.format.kind = DisplayFormat::Kind::Number; }},
        {"format=\"date\"",
         [](ReportPage &, Band &, ReportObject &o) { o.format.kind = DisplayFormat::Kind::Date; }},
    };
    for (const auto &[written, edit] : cases) {
        // Built afresh for each case, so a single change separates the template from the defaults
        // and cases cannot affect each other.
        ReportTemplate t;
        ReportPage page;
        Band band;
        ReportObject object;
        object.name = u"o"_s;
        // The edit has to come before the appends, which copy the object into the band and the
        // band into the page; a later change would not reach the template.
        edit(page, band, object);
        band.objects << object;
        page.bands << band;
        t.pages << page;
        const QByteArray xml = TemplateXml::toXml(t);
        EXPECT_TRUE(xml.contains(written)) << written << " in " << xml.constData();
        QString error;
        // Reading back catches a reader that does not know the written name. The failure text is
        // built after the comparison, so error is filled by then.
        EXPECT_TRUE(TemplateXml::fromXml(xml, &error) == t) << written << ": " << qPrintable(error);
    }
    // Typed by hand, a name is read whatever its case; an element name is not a choice.
    QString error;
    // Values such as letter, LANDSCAPE and Right match in any case, but TEXT is an unknown element
    // and is skipped, so a is not found while its neighbour b is read.
    const ReportTemplate typed = TemplateXml::fromXml(
        "<report><page paper=\"letter\" orientation=\"LANDSCAPE\"><band kind=\"PageFooter\">"
        "<TEXT name=\"a\"/><text name=\"b\" align=\"Right\"/></band></page></report>",
        &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(typed.pages[0].paper, PaperSize::Letter);
    EXPECT_TRUE(typed.pages[0].landscape);
    EXPECT_EQ(typed.pages[0].bands[0].kind, BandKind::PageFooter);
    EXPECT_FALSE(typed.findObject(u"a"_s));
    ASSERT_TRUE(typed.findObject(u"b"_s));
    EXPECT_EQ(typed.findObject(u"b"_s)->hAlign, HAlign::Right);
}

// One input to refuse, with a label for the failure output. The fragment 第 with a space after it
// asks for a message that gives a position and leaves the rest of the wording open.
struct Hostile {
    const char *name;
    QByteArray xml;
    const char16_t *message; // part of the expected error
};

// The texts have no attributes, so nothing but their number can be the reason for a refusal.
QByteArray objects(int n)
{
    QByteArray xml = "<report><page><band kind=\"masterData\">";
    for (int i = 0; i < n; ++i)
        xml += "<text/>";
    return xml + "</band></page></report>";
}

QByteArray pages(int n)
{
    QByteArray xml = "<report>";
    for (int i = 0; i < n; ++i)
        xml += "<page/>";
    return xml + "</report>";
}

// Opens depth unknown elements inside a band. Closed, they are well-formed and have to be skipped;
// left open, the input ends inside the innermost one. At the depth of 100,000 used below, a reader
// that calls itself for each level could run out of stack.
QByteArray nested(int depth, bool closed)
{
    QByteArray xml = "<report><page><band kind=\"masterData\">";
    xml += QByteArray("<x>").repeated(depth);
    if (closed)
        xml += QByteArray("</x>").repeated(depth) + "</band></page></report>";
    return xml;
}

TEST(TemplateXml, HostileFilesAreRefusedWithAMessage)
{
    // Each entity after the first repeats the one before it ten times: a has 10 characters, b has
    // 100, and g reaches 10,000,000 from a few hundred bytes. The reader has to refuse this
    // instead of building the text.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE report [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
        "<report><page><band kind=\"masterData\"><text>&g;</text></band></page></report>";
    // The cases for objects, pages and file size go one past their limits. Qt parses nan as a
    // number, so it needs a check of its own, and 1e308 is finite but far out of range. The two
    // margins of 100 mm exceed the 148 mm width of A5.
    const std::vector<Hostile> cases = {
        {"empty", "", u"第 "},
        {"not xml", "PK\x03\x04\x00\x00binary", u"第 "},
        {"wrong root", "<html><body/></html>", u"不是报表模板"},
        {"truncated", "<report><page><band kind=\"masterData\"><text name=\"a\">ab", u"第 1 行"},
        {"number is text", "<report><page><band kind=\"masterData\" height=\"abc\"/></page></report>",
         u"height"},
        {"not finite", "<report><page><band kind=\"masterData\"><text w=\"nan\"/></band></page></report>",
         u"w"},
        {"huge dimension",
         "<report><page><band kind=\"masterData\"><text w=\"1e308\"/></band></page></report>", u"超出范围"},
        {"huge paper", "<report><page paper=\"custom\" width=\"100000\" height=\"10\"/></report>",
         u"超出范围"},
        {"negative height", "<report><page><band kind=\"pageHeader\" height=\"-5\"/></page></report>",
         u"超出范围"},
        {"unknown band", "<report><page><band kind=\"groupHeader\"/></page></report>", u"kind"},
        {"band without kind", "<report><page><band/></page></report>", u"kind"},
        {"bad bool", "<report><page><band kind=\"masterData\" stretch=\"maybe\"/></page></report>",
         u"stretch"},
        {"bad colour", "<report><page><band kind=\"masterData\"><text color=\"#zz\"/></band></page></report>",
         u"颜色"},
        {"bad frame",
         "<report><page><band kind=\"masterData\"><text frame=\"diagonal\"/></band></page></report>",
         u"frame"},
        {"margins over paper", "<report><page paper=\"A5\" margins=\"100 0 100 0\"/></report>", u"页边距"},
        {"margins wrong count", "<report><page margins=\"1 2 3\"/></report>", u"margins"},
        {"bad picture",
         "<report><page><band kind=\"masterData\"><picture>AAAAAAAA</picture></band></page></report>",
         u"图片"},
        {"too many objects", objects(TemplateXml::MaxObjects + 1), u"对象太多"},
        {"too many pages", pages(TemplateXml::MaxPages + 1), u"页面太多"},
        {"deep unclosed nesting", nested(100000, false), u"第 "},
        {"entity expansion", laughs, u"第 "},
        {"not utf-8",
         QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><report title=\"\xff\xfe\x80\"/>"), u"第 "},
        {"trailing garbage", "<report/><report/>", u"第 "},
        {"too big", QByteArray(TemplateXml::MaxFileBytes + 1, ' '), u"太大"},
    };
    for (const Hostile &c : cases) {
        QString error;
        const ReportTemplate t = TemplateXml::fromXml(c.xml, &error);
        // A refusal gives back an empty template, not the part that was read before the error.
        EXPECT_TRUE(t.isEmpty()) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.message))) << c.name << ": " << qPrintable(error);
    }
}

TEST(TemplateXml, DeepButWellFormedNestingIsSkipped)
{
    QString error;
    const ReportTemplate t = TemplateXml::fromXml(nested(100000, true), &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(t.pages.size(), 1);
    // The skipped elements leave no objects, and the band around them is still there: depth alone
    // is no reason to refuse a file.
    EXPECT_TRUE(t.pages[0].bands[0].objects.isEmpty());
}

TEST(TemplateXml, FilesMissingWrittenAndUnwritable)
{
    QTemporaryDir dir;
    // Starts as false, so the first read has to set it; the read of an existing file has to set it
    // back.
    bool missing = false;
    QString error;
    EXPECT_TRUE(TemplateXml::readFile(dir.filePath(u"无.fr3"_s), &error, &missing).isEmpty());
    // An absent file is reported through this flag and leaves the error empty, which is how a
    // caller tells it from an unreadable one.
    EXPECT_TRUE(missing);
    EXPECT_TRUE(error.isEmpty());

    const QString path = dir.filePath(u"送货单.fr3"_s);
    ASSERT_TRUE(TemplateXml::writeFile(path, everyFeature(), &error)) << qPrintable(error);
    ReportTemplate back = TemplateXml::readFile(path, &error, &missing);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(back.baseDir, dir.path());
    // baseDir follows from where the file lies and is not a saved property, so it is cleared
    // before the comparison with a model that has none.
    back.baseDir.clear();
    EXPECT_TRUE(back == everyFeature());

    // Missing folders are not created on the way; the write fails with a message.
    EXPECT_FALSE(TemplateXml::writeFile(dir.filePath(u"no/such/folder/a.fr3"_s), everyFeature(), &error));
    EXPECT_TRUE(error.contains(u"无法写入"_s)) << qPrintable(error);
    // A folder named like a template is not a template.
    QDir(dir.path()).mkdir(u"dir.fr3"_s);
    EXPECT_TRUE(TemplateXml::readFile(dir.filePath(u"dir.fr3"_s), &error, &missing).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
