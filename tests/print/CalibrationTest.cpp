// Printer calibration: the page a calibrated printer gets, the settings kept per printer, the
// limits, the alignment grid, the dialog, and the ink through a real queue.
#include "core/UserError.h"
#include "print/CalibrationDialog.h"
#include "print/PrinterCalibration.h"
#include "print/PrinterMemory.h"
#include "print/Report.h"
#include "support/PrintQueue.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;
using velmora::test::PrintQueue;
using velmora::test::ScriptedDialogs;

namespace {

// One object of every kind that carries a size of its own (type, frame, stroke, padding).
const QByteArray FormXml =
    R"(<report><page paper="custom" width="241" height="93" feed="form" margins="0 0 0 0">
  <band kind="reportTitle" height="60">
    <text name="no" x="150" y="8" w="40" h="6" size="12" frame="all" frameWidth="0.3" spacing="1">No.0012</text>
    <rect name="block" x="20" y="10" w="30" h="15" lineWidth="0" fill="#000000"/>
    <line name="rule" x="10" y="40" x2="210" y2="40" lineWidth="0.4"/>
    <barcode name="code" x="60" y="30" w="50" h="12">ABC123</barcode>
  </band>
</page></report>)";

// Returns an empty string if the file can't be opened, so the load that follows fails in the test.
// The QFile is closed when it goes out of scope, which flushes the contents before the caller
// reads the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &xml)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(xml);
    return path;
}

// Box (mm) of the black pixels in the top-left quarter of a PDF's first page.
QRectF blackBoxInTopLeftQuarter(const QString &pdf)
{
    // At 200 dpi a pixel is 0.127 mm, well inside the 1 mm tolerance of the checks made on the
    // result.
    constexpr int dpi = 200;
    QTemporaryDir dir;
    QProcess p;
    // -singlefile makes pdftoppm write exactly "page.png"; without it the name would carry a page
    // number and the read below would find nothing.
    p.start(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-gray"_s, u"-png"_s, u"-singlefile"_s, pdf,
                            dir.filePath(u"page"_s)});
    // A hung or failed run gives a null rectangle, whose centre (0, 0) fails the caller's position
    // checks.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QImage image(dir.filePath(u"page.png"_s));
    // The copy keeps the size of the whole page, so the box that inkBox() finds is still measured
    // from the page's own corner. Only near-black pixels are carried over, which drops the grey
    // grid lines and labels.
    QImage quarter(image.size(), QImage::Format_RGB32);
    quarter.fill(Qt::white);
    // Half of each side is enough to part the crosses: on a 241 × 93 mm sheet the quarter ends at
    // 120.5 and 46.5 mm, so the cross near (15, 13) is inside and those at x = 231 or y = 83 are
    // not.
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            if (qGray(image.pixel(x, y)) < 40)
                quarter.setPixel(x, y, qRgb(0, 0, 0));
    return PrintQueue::inkBox(quarter, dpi);
}

// Gives each test a settings file in a temporary directory of its own. PrinterCalibration keeps
// its entries in the file set through PrinterMemory, so redirecting that one path isolates both
// and leaves the user's settings alone.
class CalibrationTest : public ::testing::Test {
  protected:
    // Must run before any save or load. The path is process-wide state, and a failed assertion
    // here keeps the test body from running against another file.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PrinterMemory::setSettingsFile(m_dir.filePath(u"velmora.ini"_s));
        PrinterMemory::resetNotices();
    }
    // Clears the path while m_dir still exists; the directory goes only when the fixture is
    // destroyed, and no later test in the process should point into it.
    void TearDown() override { PrinterMemory::setSettingsFile({}); }

    // Loads and prepares the form from its XML on every call, so two calls give independent pages.
    // The checks are EXPECT because ASSERT can't be used in a function that returns a value; if
    // preparing yields no page, value(0) gives an empty one and the caller's object count fails.
    PreparedPage formPage()
    {
        Report report;
        EXPECT_TRUE(report.load(writeFile(m_dir, u"form.fr3"_s, FormXml)));
        EXPECT_TRUE(report.prepare());
        return report.pages().value(0);
    }

    QTemporaryDir m_dir;
};

// The rule checked is position × scale + offset for the corner, and scale alone for sizes. The
// block at (20, 10), 30 mm wide, under {5, 3, 110} goes to 20 × 1.1 + 5 = 27 and 10 × 1.1 + 3 = 14
// and becomes 33 mm wide. Moving first would give (20 + 5) × 1.1 = 27.5.
TEST_F(CalibrationTest, EveryPlacedObjectIsScaledAboutTheCornerThenMoved)
{
    const PreparedPage page = formPage();
    // The loops pair objects of both pages by index, so the count is fixed first: one text, one
    // rectangle, one line and one barcode.
    ASSERT_EQ(page.objects.size(), 4);
    // Pure shifts in both directions, a pure scale, both together, and a combination that sits on
    // the limits.
    const Calibration cases[] = {{5, 3, 100}, {-2.5, -1.2, 100}, {0, 0, 90}, {5, 3, 110}, {-50, 50, 50}};
    for (const Calibration &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dxMm << ", " << c.dyMm << ", " << c.scalePercent << "%");
        const PreparedPage out = calibrated(page, c);
        const double s = c.scalePercent / 100;
        EXPECT_EQ(out.size, page.size) << "the sheet stays the sheet";
        EXPECT_EQ(out.feed, page.feed);
        ASSERT_EQ(out.objects.size(), page.objects.size());
        for (qsizetype i = 0; i < page.objects.size(); ++i) {
            const PlacedObject &before = page.objects[i], &after = out.objects[i];
            SCOPED_TRACE(before.name().toStdString());
            const QRectF r = before.rect();
            EXPECT_NEAR(after.rect().left(), r.left() * s + c.dxMm, 1e-9);
            EXPECT_NEAR(after.rect().top(), r.top() * s + c.dyMm, 1e-9);
            EXPECT_NEAR(after.rect().width(), r.width() * s, 1e-9);
            EXPECT_NEAR(after.rect().height(), r.height() * s, 1e-9);
            EXPECT_EQ(after.text(), before.text());
            // Sizes that are not part of the rectangle have to follow the scale too, or a shrunken
            // field would keep its full-size type: at 110% the 12 pt number becomes 13.2 pt and
            // its 0.3 mm frame 0.33 mm.
            const ReportObject o = after.object(), b = before.object();
            EXPECT_NEAR(o.font.size, b.font.size * s, 1e-9);
            EXPECT_NEAR(o.frame.width, b.frame.width * s, 1e-9);
            EXPECT_NEAR(o.lineWidth, b.lineWidth * s, 1e-9);
            EXPECT_NEAR(o.charSpacing, b.charSpacing * s, 1e-9);
        }
    }
    // The prepared page itself is untouched (its objects are shared with the preview).
    const PreparedPage again = formPage();
    // Compared exactly, not within a tolerance: a calibration applied in place would have changed
    // the source page, and five of them would have piled up by now.
    for (qsizetype i = 0; i < page.objects.size(); ++i) {
        EXPECT_EQ(page.objects[i].rect(), again.objects[i].rect());
        EXPECT_EQ(page.objects[i].object().font.size, again.objects[i].object().font.size);
    }
}

TEST_F(CalibrationTest, SettingsAreKeptByPrinterName)
{
    // Names as Windows and CUPS give them: spaces, Chinese, a share path, a slash, a percent.
    const QString names[] = {
        u"HP LaserJet P1108"_s, u"财务室 针式打印机"_s, u"\\\\server\\EPSON LQ-630K"_s, u"a/b"_s, u"a%2Fb"_s,
        u"EPSON-LQ-630K"_s};
    // The values are derived from the running number, so each name has its own and a mix-up shows.
    // All names are saved before any is read back; two names that shared a key would then leave
    // the earlier one with the later one's values.
    int n = 0;
    for (const QString &name : names) {
        ++n;
        PrinterCalibration::save(name, {n * 0.5, -n * 0.3, 100.0 + n});
    }
    n = 0;
    for (const QString &name : names) {
        ++n;
        SCOPED_TRACE(name.toStdString());
        const Calibration c = PrinterCalibration::load(name);
        EXPECT_DOUBLE_EQ(c.dxMm, n * 0.5);
        EXPECT_DOUBLE_EQ(c.dyMm, -n * 0.3);
        EXPECT_DOUBLE_EQ(c.scalePercent, 100.0 + n);
    }
    EXPECT_TRUE(PrinterCalibration::load(u"HP LaserJet"_s).isIdentity()) << "no prefix match";
    // An empty printer name is accepted and gives no calibration.
    EXPECT_TRUE(PrinterCalibration::load(QString()).isIdentity());

    // In velmora.ini beside the remembered printers, in a group of its own.
    PrinterMemory::remember(u"三联送货单"_s, names[0]);
    QSettings ini(PrinterMemory::settingsFile(), QSettings::IniFormat);
    ini.beginGroup(u"calibration"_s);
    // QSettings takes a slash in a key as a group separator, so "a/b" stored as it stands would
    // become a subgroup and be missing from childKeys(). The count matches only if every name is
    // one escaped key. "a/b" and "a%2Fb" also have to stay apart, which needs the percent sign
    // escaped as well as the slash.
    EXPECT_EQ(ini.childKeys().size(), qsizetype(std::size(names)));
    // The stored form is offset across, offset down and scale, separated by spaces; this is the
    // first name, so 0.5, -0.3 and 101.
    EXPECT_EQ(ini.value(u"HP LaserJet P1108"_s).toString(), u"0.5 -0.3 101"_s);
    ini.endGroup();
    EXPECT_EQ(PrinterMemory::remembered(u"三联送货单"_s), names[0]);

    // Back to none removes the entry; a damaged or out-of-range entry counts as none.
    PrinterCalibration::save(names[0], {});
    // One entry has a middle part that is no number, the other parses but lies beyond the 50 mm
    // limit. keyOf() is used from the root of the settings, which is why the group was ended
    // above.
    ini.setValue(PrinterCalibration::keyOf(names[1]), u"5 x 100"_s);
    ini.setValue(PrinterCalibration::keyOf(names[2]), u"1000 0 100"_s);
    // Writes the two hand-made entries out and takes in the removal that save() made through its
    // own access to the file.
    ini.sync();
    EXPECT_FALSE(QSettings(PrinterMemory::settingsFile(), QSettings::IniFormat)
                     .contains(PrinterCalibration::keyOf(names[0])));
    for (int i : {0, 1, 2})
        EXPECT_TRUE(PrinterCalibration::load(names[i]).isIdentity()) << names[i].toStdString();
    // The fourth name was saved with 4 × 0.5 = 2.0; its neighbours' removal and damage must not
    // reach it.
    EXPECT_DOUBLE_EQ(PrinterCalibration::load(names[3]).dxMm, 2.0);

    // Without a settings file nothing is kept and nothing applies.
    PrinterMemory::setSettingsFile({});
    // The entry still exists in the old file, so this shows that the path is looked up on each
    // load and not remembered.
    EXPECT_TRUE(PrinterCalibration::load(names[3]).isIdentity());
    // Saving reports the missing file instead of dropping the values silently, while loading falls
    // back to no calibration.
    EXPECT_THROW(PrinterCalibration::save(names[3], {1, 1, 100}), velmora::core::UserError);
}

// check() gives the message, save() throws the same one and stores nothing, so a dialog can show
// either.
TEST_F(CalibrationTest, ValuesBeyondTheLimitsAreRefusedWithTheLimits)
{
    // NaN compares false with every bound, so a test written as "below the minimum or above the
    // maximum" would let it pass. It has to be refused like any other value out of range.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Calibration c;
        QString message; // empty: accepted
    };
    // The limits themselves are accepted, at both ends of each range; -50.1, 49.9 and 200.5 are
    // just outside.
    const Case cases[] = {
        {{50, -50, 50}, {}},
        {{-50, 50, 200}, {}},
        {{1000, 0, 100}, u"横向偏移 1000 毫米超出范围，应在 -50 到 50 毫米之间。"_s},
        {{-50.1, 0, 100}, u"横向偏移 -50.1 毫米超出范围，应在 -50 到 50 毫米之间。"_s},
        {{0, 1000, 100}, u"纵向偏移 1000 毫米超出范围，应在 -50 到 50 毫米之间。"_s},
        {{0, 0, 0}, u"缩放比例 0% 超出范围，应在 50% 到 200% 之间。"_s},
        {{0, 0, 49.9}, u"缩放比例 49.9% 超出范围，应在 50% 到 200% 之间。"_s},
        {{0, 0, 200.5}, u"缩放比例 200.5% 超出范围，应在 50% 到 200% 之间。"_s},
        {{nan, 0, 100}, u"横向偏移 nan 毫米超出范围，应在 -50 到 50 毫米之间。"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.message.toStdString());
        EXPECT_EQ(PrinterCalibration::check(k.c), k.message);
        if (k.message.isEmpty()) {
            // Accepted values go to P1 and refused ones to P2, so P2 never gets an entry and
            // finding one would mean a refused value was stored.
            EXPECT_NO_THROW(PrinterCalibration::save(u"P1"_s, k.c));
            continue;
        }
        try {
            PrinterCalibration::save(u"P2"_s, k.c);
            // Reached only when save() returns without throwing. It records the failure and lets
            // the loop go on.
            ADD_FAILURE() << "saved";
        } catch (const velmora::core::UserError &e) {
            EXPECT_EQ(e.message(), k.message);
        }
        EXPECT_TRUE(PrinterCalibration::load(u"P2"_s).isIdentity()) << "nothing stored";
    }
}

TEST_F(CalibrationTest, TheGridHasTheFormsSheetMillimetreLinesAndCornerCrosses)
{
    struct Case {
        QSizeF size;
        PaperFeed feed;
    };
    // Two sheets with different sizes and feeds, so neither can be a constant of the grid: a wide
    // continuous form and A4 lying on its side.
    for (const Case &k : {Case{{241, 93}, PaperFeed::Form}, Case{{297, 210}, PaperFeed::Sheet}}) {
        SCOPED_TRACE(k.size.width());
        Report report;
        report.setTemplate(alignmentGrid(k.size, k.feed));
        ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
        ASSERT_EQ(report.pages().size(), 1);
        const PreparedPage &page = report.pages().first();
        EXPECT_EQ(page.size, k.size);
        EXPECT_EQ(page.feed, k.feed);

        // A vertical line at every whole millimetre across, a horizontal one at every one down,
        // 10 mm lines darker and thicker than 5 mm ones, and those than the rest.
        QList<double> xs, ys;
        // Each holds the stroke of the last line seen in its class, by millimetre: 20 counts as a
        // 10 mm line, 15 as a 5 mm line and 12 as a plain one. Ten is tested first because its
        // multiples are multiples of five as well.
        double width1 = 0, width5 = 0, width10 = 0;
        // The arms of the corner crosses are lines too and would add extra positions to the lists,
        // so they are passed over here and checked further down.
        for (const PlacedObject *o : page.ofKind(ObjectKind::Line)) {
            if (o->name().startsWith(u"cross"_s))
                continue;
            const QRectF r = o->rect();
            // A line's rectangle has no width when it is vertical and no height when it is
            // horizontal. The other side must span the whole sheet.
            const bool vertical = r.width() == 0;
            EXPECT_EQ(vertical ? r.height() : r.width(), vertical ? k.size.height() : k.size.width());
            const double at = vertical ? r.left() : r.top();
            (vertical ? xs : ys) << at;
            // The position is a double; rounding keeps a value just under a whole millimetre from
            // falling into the class below.
            const int mm = int(std::lround(at));
            (mm % 10 == 0 ? width10 : mm % 5 == 0 ? width5 : width1) = o->object().lineWidth;
        }
        // The edges themselves carry no line: a 241 mm sheet has 240 vertical lines, from 1 to
        // 240. The lists are compared in order, so the grid must also place its lines in ascending
        // order.
        QList<double> wantX, wantY;
        for (int x = 1; x < k.size.width(); ++x)
            wantX << x;
        for (int y = 1; y < k.size.height(); ++y)
            wantY << y;
        EXPECT_EQ(xs, wantX);
        EXPECT_EQ(ys, wantY);
        EXPECT_LT(width1, width5);
        EXPECT_LT(width5, width10);
        const QStringList texts = page.texts();
        EXPECT_TRUE(texts.contains(u"10"_s) && texts.contains(u"50"_s));

        // The crosses: centred 10 mm in from each corner, labelled with where they belong.
        const double w = k.size.width(), h = k.size.height();
        // The order matches the numbers in the names crossH1 to crossH4: top left, top right,
        // bottom left, bottom right. On the 241 × 93 sheet the last is at (231, 83) and its label
        // reads "231, 83 mm".
        const QPointF corners[] = {{10, 10}, {w - 10, 10}, {10, h - 10}, {w - 10, h - 10}};
        for (int i = 0; i < 4; ++i) {
            const auto arm = page.named(u"crossH%1"_s.arg(i + 1));
            ASSERT_EQ(arm.size(), 1);
            EXPECT_EQ(arm.first()->rect().center(), corners[i]);
            EXPECT_EQ(page.named(u"crossV%1"_s.arg(i + 1)).first()->rect().center(), corners[i]);
            EXPECT_TRUE(texts.contains(u"%1, %2 mm"_s.arg(corners[i].x()).arg(corners[i].y())));
        }
    }
}

TEST_F(CalibrationTest, FileOutputIsNeverShifted)
{
    // The calibration of the printer a file job names must not reach the file.
    const QString printerName = QPrinterInfo::defaultPrinterName();
    // Makes sure that the settings hold an entry even on a machine without a printer.
    PrinterCalibration::save(u"some printer"_s, {5, 3, 100});
    // The scale makes a leak plain: the block would start at 20 × 1.2 + 5 = 29 mm and 10 × 1.2 + 3
    // = 15 mm and be 36 mm wide, far beyond the 0.3 mm tolerance below.
    if (!printerName.isEmpty())
        PrinterCalibration::save(printerName, {5, 3, 120});
    Report report;
    ASSERT_TRUE(report.load(writeFile(m_dir, u"form.fr3"_s, FormXml)));
    // With the other objects hidden, the ink on the page is the black block alone, whose box is
    // known from the form.
    report.findObject(u"no"_s)->visible = false;
    report.findObject(u"rule"_s)->visible = false;
    report.findObject(u"code"_s)->visible = false;

    const QString exported = m_dir.filePath(u"export.pdf"_s);
    ASSERT_TRUE(report.exportPdf(exported));
    const QString printed = m_dir.filePath(u"printed.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    // The .pdf suffix switches the QPrinter to PDF output. It is set after the printer name, since
    // choosing a printer can switch back to native output. The assertion below stops the test
    // before anything could go to a real printer.
    printer.setOutputFileName(printed);
    ASSERT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    ASSERT_TRUE(report.print(printer)) << report.errorString().toStdString();
    // Even with a calibration handed in, as the test print does.
    const QString handed = m_dir.filePath(u"handed.pdf"_s);
    printer.setOutputFileName(handed);
    ASSERT_TRUE(report.print(printer, {5, 3, 120}));

    for (const QString &pdf : {exported, printed, handed}) {
        SCOPED_TRACE(pdf.toStdString());
        const QRectF ink = PrintQueue::inkBoxOfPdf(pdf, 200);
        ASSERT_FALSE(ink.isNull()) << "pdftoppm could not read it";
        EXPECT_NEAR(ink.left(), 20, 0.3);
        EXPECT_NEAR(ink.top(), 10, 0.3);
        EXPECT_NEAR(ink.width(), 30, 0.3);
    }
}

// Sends the form through a real queue and measures the ink on the PDF that comes out, so the
// stored calibration is followed all the way from the settings to the paper.
TEST_F(CalibrationTest, ACalibratedPrinterGetsItsInkMoved)
{
    if (!PrintQueue::available())
        GTEST_SKIP() << PrintQueue::skipReason();
    struct Case {
        Calibration c;
        QRectF block; // mm: the block drawn at (20, 10), 30 × 15
    };
    // The second box is worked out as 20 × 1.1 - 4 = 18, 10 × 1.1 + 2 = 13, 30 × 1.1 = 33 and 15 ×
    // 1.1 = 16.5.
    const Case cases[] = {{{5, 3, 100}, {25, 13, 30, 15}}, {{-4, 2, 110}, {18, 13, 33, 16.5}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.c.scalePercent);
        // print() below is given no calibration; it has to find this one by the printer's name.
        PrinterCalibration::save(PrintQueue::printer(), k.c);
        // A random part in the title lets the PDF of this job be told from those of other runs on
        // the same queue.
        const QString title = u"velmora-cal-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        Report report;
        ASSERT_TRUE(report.load(writeFile(m_dir, title + u".fr3"_s, FormXml)));
        for (const QString &name : {u"no"_s, u"rule"_s, u"code"_s})
            report.setVisible(name, false);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(PrintQueue::printer());
        printer.setDocName(title);
        // Has to be taken before printing, or a fast queue's PDF would already count as old and
        // the wait would find nothing.
        const QSet<QString> before = PrintQueue::files();
        ASSERT_TRUE(report.print(printer)) << report.errorString().toStdString();
        const auto pdf = PrintQueue::waitForNew(before, title);
        ASSERT_TRUE(pdf) << "no PDF from the queue";
        const QRectF ink = PrintQueue::inkBoxOfPdf(*pdf);
        // The tolerance is smaller than the smallest change a calibration makes here, 1.5 mm in
        // the height at 110%, so an uncalibrated print can't pass.
        EXPECT_NEAR(ink.left(), k.block.left(), 1.0);
        EXPECT_NEAR(ink.top(), k.block.top(), 1.0);
        EXPECT_NEAR(ink.width(), k.block.width(), 1.0);
        EXPECT_NEAR(ink.height(), k.block.height(), 1.0);
        QFile::remove(*pdf);
    }
}

class CalibrationDialogTest : public CalibrationTest {
  protected:
    // The base name of this file is the name under which the dialog looks up the remembered
    // printer, so it has to match the one given to PrinterMemory::remember().
    QString formPath() { return writeFile(m_dir, u"三联送货单.fr3"_s, FormXml); }
};

TEST_F(CalibrationDialogTest, TestPrintUsesTheBoxesAndTheFormsSheetWithoutSaving)
{
    // Created before the dialog, so that message boxes are recorded instead of waiting for a user.
    ScriptedDialogs dialogs;
    CalibrationDialog dialog(formPath());
    EXPECT_EQ(dialog.windowTitle(), u"打印机校准"_s);
    EXPECT_EQ(dialog.gridSize(), QSizeF(241, 93));
    EXPECT_EQ(dialog.gridFeed(), PaperFeed::Form);
    const QSize size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    EXPECT_LE(size.width(), 1024);
    EXPECT_LE(size.height(), 740);
    // The title, sheet and size checks above need no printer, so they run before the test is
    // skipped.
    if (dialog.printerBox->count() == 0)
        GTEST_SKIP() << "no printer installed";

    QString usedPrinter;
    Calibration used;
    QSizeF sheet;
    // Takes the place of the real print job and notes what the dialog hands over. The grid arrives
    // unprepared, so it is prepared here to learn its sheet size; returning true tells the dialog
    // that printing worked.
    dialog.setGridPrinter([&](Report &grid, const QString &printerName, const Calibration &c, QString *) {
        usedPrinter = printerName;
        used = c;
        EXPECT_TRUE(grid.prepare());
        sheet = grid.pages().value(0).size;
        return true;
    });
    dialog.setValues({1.5, -0.7, 98.5});
    dialog.testbtn->click();
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(usedPrinter, dialog.printerBox->currentText());
    EXPECT_NEAR(used.dxMm, 1.5, 1e-9);
    EXPECT_NEAR(used.dyMm, -0.7, 1e-9);
    EXPECT_NEAR(used.scalePercent, 98.5, 1e-9);
    EXPECT_EQ(sheet, QSizeF(241, 93));
    EXPECT_TRUE(PrinterCalibration::load(usedPrinter).isIdentity()) << "a test print saves nothing";

    // Values beyond the limits neither print nor save.
    usedPrinter.clear();
    for (auto *box : {dialog.dxBox, dialog.scaleBox}) {
        // Resets both offsets and the scale first, so only one value is out of range and the
        // warning must name that one.
        dialog.setValues({});
        // The boxes have to take values beyond the limits as typed. If they clamped 1000 to 50
        // there would be no warning, and a value the user never entered would be printed.
        box->setValue(box == dialog.dxBox ? 1000 : 0);
        dialog.testbtn->click();
        dialog.savebtn->click();
        // One warning from each button, with the same text. The calls are cleared after each pass,
        // so the count starts again.
        ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Warning), 2);
        EXPECT_TRUE(dialogs.calls()[0].text.contains(box == dialog.dxBox ? u"横向偏移"_s : u"缩放比例"_s));
        EXPECT_EQ(dialogs.calls()[0].text, dialogs.calls()[1].text);
        dialogs.clear();
    }
    EXPECT_TRUE(usedPrinter.isEmpty());
    EXPECT_TRUE(PrinterCalibration::load(dialog.printerBox->currentText()).isIdentity());
    dialog.setValues({});
}

TEST_F(CalibrationDialogTest, OpensOnTheRememberedPrinterAndAsksBeforeDroppingEdits)
{
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // The test moves between two printers. It expects the box to list them in the order of this
    // list, so the last one is never at index 0.
    if (printers.size() < 2)
        GTEST_SKIP() << "needs two installed printers";
    const QString remembered = printers.last();
    // Both have to be stored before the dialog is built, since it chooses the printer and fills
    // the boxes while opening.
    PrinterMemory::remember(u"三联送货单"_s, remembered);
    PrinterCalibration::save(remembered, {2, 1, 100});
    ScriptedDialogs dialogs;
    CalibrationDialog dialog(formPath());
    dialog.show();
    EXPECT_EQ(dialog.printerBox->currentText(), remembered);
    EXPECT_DOUBLE_EQ(dialog.values().dxMm, 2);

    // Another printer: the edit is saved for the printer it was typed for when the user says so.
    dialog.dyBox->setValue(4.5);
    // The answer is queued first because the question comes up inside setCurrentIndex().
    dialogs.answerYes();
    dialog.printerBox->setCurrentIndex(0);
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Question), 1);
    // By now the box shows the other printer, so saving under the current name would put 4.5 on
    // the wrong one.
    EXPECT_DOUBLE_EQ(PrinterCalibration::load(remembered).dyMm, 4.5);
    EXPECT_EQ(dialog.values(), PrinterCalibration::load(printers.first()));

    // A refused value keeps the printer and the dialog where they are.
    dialogs.clear();
    // Answering yes asks to save, -80 is refused with a warning, and closing is called off so the
    // user can correct the value.
    dialog.dxBox->setValue(-80);
    dialogs.answerYes();
    dialog.closebtn->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Warning), 1);
    dialogs.answerYes();
    dialog.printerBox->setCurrentIndex(1);
    // The change of printer is undone in the same way, or the refused value would stand beside a
    // printer it was not typed for.
    EXPECT_EQ(dialog.printerBox->currentIndex(), 0);
    // Saying no drops the edit.
    dialogs.answerNo();
    dialog.closebtn->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(PrinterCalibration::load(printers.first()).isIdentity());
}

TEST_F(CalibrationDialogTest, TheGridReachesTheQueueAtTheFormsSizeAndExportsToPdf)
{
    ScriptedDialogs dialogs;
    CalibrationDialog dialog(formPath());
    const QString exported = m_dir.filePath(u"grid.pdf"_s);
    // Queued before the click, because the export asks for the file name at once.
    dialogs.answerSaveFile(exported);
    dialog.exportbtn->click();
    const auto exportedInfo = PrintQueue::pageInfo(exported);
    ASSERT_TRUE(exportedInfo) << "no PDF exported";
    // PDF sizes are in points, 72 to the inch: 241 mm is about 683 pt, and the division turns it
    // back into millimetres.
    EXPECT_NEAR(exportedInfo->widthPt / (72 / 25.4), 241, 0.5);
    EXPECT_NEAR(exportedInfo->heightPt / (72 / 25.4), 93, 0.5);

    // The export has already been checked at this point; only the part that needs a queue is
    // skipped.
    if (!PrintQueue::available())
        GTEST_SKIP() << PrintQueue::skipReason();
    const int index = dialog.printerBox->findText(PrintQueue::printer());
    ASSERT_GE(index, 0);
    dialog.printerBox->setCurrentIndex(index);
    dialog.setValues({5, 3, 100});
    // Drops the record of the save-file question, so an empty list below means that the test print
    // itself raised nothing.
    dialogs.clear();
    const QSet<QString> before = PrintQueue::files();
    dialog.testbtn->click();
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.lastText().toStdString();
    // The grid's job is found by its document name, which is fixed, so the snapshot taken before
    // the click is what excludes older grids.
    const auto pdf = PrintQueue::waitForNew(before, u"校准网格"_s);
    ASSERT_TRUE(pdf) << "no PDF from the queue";
    const auto info = PrintQueue::pageInfo(*pdf);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->widthPt / (72 / 25.4), 241, 1.0);
    EXPECT_NEAR(info->heightPt / (72 / 25.4), 93, 1.0);
    // The top-left cross (the only black in that quarter; grid lines and labels are grey)
    // lands 5 mm right and 3 mm down from where it is drawn: arms of 6 mm about (15, 13).
    const QRectF cross = blackBoxInTopLeftQuarter(*pdf);
    EXPECT_NEAR(cross.center().x(), 15, 1.0);
    EXPECT_NEAR(cross.center().y(), 13, 1.0);
    EXPECT_NEAR(cross.width(), 12, 1.0);
    QFile::remove(*pdf);
    dialog.setValues({});
}

TEST_F(CalibrationDialogTest, EveryAcceleratorIsItsOwn)
{
    CalibrationDialog dialog(formPath());
    QStringList keys;
    QStringList captions;
    for (auto *b : dialog.findChildren<QPushButton *>())
        captions << b->text();
    // Labels count too: a label's mnemonic works in the same window as those of the buttons, and a
    // letter used twice would only move the focus between its owners.
    for (auto *l : dialog.findChildren<QLabel *>())
        captions << l->text();
    for (const QString &caption : captions) {
        const qsizetype amp = caption.indexOf(u'&');
        if (amp < 0 || amp + 1 >= caption.size())
            continue;
        // Compared in upper case, since "&s" and "&S" answer to the same key.
        const QString key = caption.mid(amp + 1, 1).toUpper();
        EXPECT_FALSE(keys.contains(key)) << caption.toStdString();
        keys << key;
    }
    // Also keeps the test from passing when no captions or mnemonics were found at all.
    EXPECT_TRUE(keys.contains(u"T"_s) && keys.contains(u"S"_s) && keys.contains(u"X"_s));
}

} // namespace
