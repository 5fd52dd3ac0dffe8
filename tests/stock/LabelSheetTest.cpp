// Barcode labels: the count typed, the slots the count hides on the shipped sheet, the
// label dialog's print and design commands, and labels printed to PDF that scan back to the
// product's code on both shipped layouts (decoded with zbarimg).
#include "stock/LabelSheet.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "print/Report.h"
#include "stock/PrintLabelsCommand.h"
#include "stock/TSpForm.h"
#include "stock/TtmForm.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::print::ObjectKind;
using velmora::print::Report;
using velmora::stock::LabelSheet;
using velmora::stock::Product;
using velmora::stock::TtmForm;
using velmora::test::ScriptedDialogs;

namespace {

// The macro is joined to "/templates" at compile time, so the path points into the source tree and
// does not depend on the directory the tests are started from.
const QString Shipped = QStringLiteral(VELMORA_SOURCE_DIR "/templates");

// Keys are the catalogue's column names. The values come back in later expectations: the name, the
// size and 12.5 shown as ￥12.50 on the roll label, so changing one here means changing those too.
Product product()
{
    return {{u"编号"_s, 1LL},
            {u"商品编号"_s, u"6901234567892"_s},
            {u"名称"_s, u"水晶相册"_s},
            {u"规格型号"_s, u"6寸"_s},
            {u"售价"_s, 12.5}};
}

QString sheet(const QString &layout)
{
    return LabelSheet::templatePath(Shipped, layout);
}

// The slots whose barcode is visible, and whether each slot's two objects agree.
QList<int> visibleSlots(Report &report)
{
    // Filled in slot order, which lets callers read the last entry as the highest visible slot.
    QList<int> out;
    // Slots count from 1: slot 7 is the pair barcode7 and mc7.
    for (int k = 1; k <= LabelSheet::slotCount(report); ++k) {
        const auto *barcode = report.findObject(u"barcode%1"_s.arg(k));
        const auto *text = report.findObject(u"mc%1"_s.arg(k));
        EXPECT_TRUE(barcode && text) << k;
        // The expectation above records a missing object but does not stop the function, so the
        // pointers are tested again before use. ASSERT_TRUE could not be used here, because it
        // returns without a value.
        if (barcode && text && barcode->visible) {
            EXPECT_TRUE(text->visible) << k;
            out << k;
        }
    }
    return out;
}

TEST(LabelSheet, TheCountHidesTheSlotsAboveIt)
{
    // The counts sit around a row, around the full sheet and far beyond it: 61 and 1000 both end
    // at the 60 slots the layout has.
    const struct {
        int count;
        int shown;
    } cases[] = {{1, 1}, {7, 7}, {12, 12}, {13, 13}, {60, 60}, {61, 60}, {1000, 60}};
    for (const auto &c : cases) {
        // A new report for each count, so slots hidden for one case cannot stay hidden in the
        // next.
        Report report;
        LabelSheet::fill(report, sheet(u"sptm"_s), product(), c.count);
        EXPECT_EQ(LabelSheet::slotCount(report), 60);
        const QList<int> shown = visibleSlots(report);
        // Stops the test on a mismatch, since last() below must not be called on an empty list.
        ASSERT_EQ(shown.size(), c.shown) << c.count;
        // Slot numbers are distinct and rise from 1, so seven of them ending in 7 can only be 1 to
        // 7. Size and last entry together prove there is no gap.
        EXPECT_EQ(shown.last(), c.shown) << "the first slots stay, the ones above the count go";
        ASSERT_TRUE(report.prepare());
        // The sheet stays one page even for 1000 labels; a count above the slots adds no pages
        // here, unlike on the roll.
        ASSERT_EQ(report.pages().size(), 1) << c.count;
        // Checks the prepared page as well as the template objects: a hidden slot must leave no
        // barcode behind on the page.
        EXPECT_EQ(report.pages()[0].ofKind(ObjectKind::Barcode).size(), c.shown) << c.count;
    }
}

TEST(LabelSheet, ACountMustBeAWholeNumberFromOne)
{
    EXPECT_EQ(LabelSheet::parseCount(u" 12 "_s), 12);
    EXPECT_EQ(LabelSheet::parseCount(u"1000"_s), 1000);
    // Blank input has its own message and caption, apart from the range message below. ADD_FAILURE
    // is reached only when parseCount returns instead of throwing.
    try {
        LabelSheet::parseCount(u"  "_s);
        ADD_FAILURE();
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"请先输入打印条码数量!"_s);
        EXPECT_EQ(e.caption(), u"信息"_s);
    }
    // Below the range, not a number, a fraction, one above the limit, and a value too large for a
    // 32-bit int, which must be refused and not wrap into the range.
    for (const QString &bad : {u"0"_s, u"-1"_s, u"abc"_s, u"1.5"_s, u"1001"_s, u"99999999999"_s}) {
        try {
            LabelSheet::parseCount(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().contains(u"1~1000"_s)) << e.message().toStdString();
        }
    }
    // The layout name becomes part of a path, so a name that climbs out of the template folder is
    // refused.
    EXPECT_THROW(LabelSheet::templatePath(Shipped, u"../sptm"_s), UserError);
}

// With one slot on the page the count turns into pages: 3 labels give 3 pages of one barcode.
TEST(LabelSheet, TheRollPrintsOneLabelAPage)
{
    Report report;
    LabelSheet::fill(report, sheet(u"sptm40x30"_s), product(), 3);
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().size(), 3);
    for (const auto &page : report.pages()) {
        EXPECT_EQ(page.ofKind(ObjectKind::Barcode).size(), 1);
        // simplified() folds runs of white space, so the check does not depend on spacing inside
        // the text objects. The product code is absent from the expected text: it belongs to the
        // barcode object, not to a visible text.
        EXPECT_EQ(page.texts().join(u' ').simplified(), u"水晶相册 6寸 ￥12.50"_s);
    }
}

// What zbarimg reads in an image file, one code a line.
QStringList zbar(const QString &png)
{
    // Arguments go as a list without a shell, so a path with spaces needs no quoting. With --raw
    // the output is the bare code without the symbology in front.
    QProcess process;
    process.start(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, png});
    EXPECT_TRUE(process.waitForFinished(60000));
    // Dropping empty parts removes the piece after the final newline, and turns an image without a
    // code into an empty list.
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Renders a PDF's pages at 300 dpi with pdftoppm; the page images in order.
QVector<QImage> rasterize(const QString &pdf, const QString &folder)
{
    QProcess render;
    // The last argument is a prefix: pdftoppm adds the page number and .png to it. 300 dpi must
    // agree with dotsPerMm and the pixel sizes in the test below.
    render.start(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-png"_s, pdf, QDir(folder).filePath(u"page"_s)});
    EXPECT_TRUE(render.waitForFinished(60000));
    QVector<QImage> pages;
    // Name order is page order because pdftoppm pads the numbers to equal width. The folder must
    // hold no page images of an earlier run, which is why callers pass a new temporary folder for
    // each PDF.
    for (const QString &png : QDir(folder).entryList({u"page*.png"_s}, QDir::Files, QDir::Name))
        pages << QImage(QDir(folder).filePath(png));
    return pages;
}

// zbarimg reports a code once per image, however often it is printed there: each label of
// the sheet is cut out and read on its own.
TEST(LabelSheet, PrintedLabelsScanBackOnBothLayouts)
{
    // Both programs are looked up before any work, so a machine without them reports a skip
    // instead of a failure.
    if (QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    const QString code = u"VM-2024-0007"_s;
    Product p = product();
    // insert replaces the value under an existing key, so the rest of the product stays as it was.
    p.insert(u"商品编号"_s, code);
    // About 11.81 dots to the millimetre, for turning label positions into pixels of the
    // rasterized page.
    constexpr double dotsPerMm = 300 / 25.4;

    // The A4 sheet: 4 × 15 labels of 48.5 × 16.9 mm from (8, 21.75) mm.
    for (const int count : {60, 5}) {
        // A folder for each count keeps the page images of the first round out of the second.
        QTemporaryDir dir;
        Report report;
        LabelSheet::fill(report, sheet(u"sptm"_s), p, count);
        const QString pdf = dir.filePath(u"labels.pdf"_s);
        ASSERT_TRUE(report.prepare() && report.exportPdf(pdf)) << report.errorString().toStdString();
        const QVector<QImage> pages = rasterize(pdf, dir.path());
        ASSERT_EQ(pages.size(), 1);
        QStringList read;
        // Goes through the 60 cells even when 5 labels are printed, so a label in a slot that
        // should be empty is found as well.
        for (int k = 0; k < 60; ++k) {
            // Labels run row by row, with k / 4 as whole division. For k = 5 the column is 1 and
            // the row is 1, so the cell starts at 8 + 48.5 = 56.5 mm and 21.75 + 16.9 = 38.65 mm.
            const QRectF mm(8 + (k % 4) * 48.5, 21.75 + (k / 4) * 16.9, 48.5, 16.9);
            // QRect built from two points includes both. For k = 5 it spans pixels 667 to 1240
            // across and 456 to 656 down, and the next cell begins at the same pixel 1240.
            const QRect cell(QPointF(mm.topLeft() * dotsPerMm).toPoint(),
                             QPointF(mm.bottomRight() * dotsPerMm).toPoint());
            const QString file = dir.filePath(u"label%1.png"_s.arg(k + 1));
            ASSERT_TRUE(pages.first().copy(cell).save(file));
            const QStringList codes = zbar(file);
            // One entry is added per cell whatever was read, so the index in the list stays the
            // slot. Different codes in one cell are joined and then fail the comparison.
            read << (codes.isEmpty() ? QString() : codes.join(u'|'));
        }
        // For 5 labels this is five codes followed by 55 empty entries, so order and position are
        // compared along with the number.
        QStringList expected(count, code);
        expected += QStringList(60 - count, QString());
        EXPECT_EQ(read, expected) << count;
    }

    // The roll: one label a page.
    QTemporaryDir dir;
    Report report;
    LabelSheet::fill(report, sheet(u"sptm40x30"_s), p, 2);
    const QString pdf = dir.filePath(u"roll.pdf"_s);
    ASSERT_TRUE(report.prepare() && report.exportPdf(pdf)) << report.errorString().toStdString();
    const QVector<QImage> pages = rasterize(pdf, dir.path());
    ASSERT_EQ(pages.size(), 2);
    // A page is a single label here, so the whole image is read without cutting. 40 mm comes to
    // 472.4 dots and 30 mm to 354.3.
    for (int i = 0; i < pages.size(); ++i) {
        // 40 x 30 mm at 300 dpi, give or take the rounding of the page size.
        EXPECT_NEAR(pages[i].width(), 472, 2);
        EXPECT_NEAR(pages[i].height(), 354, 2);
        const QString file = dir.filePath(u"roll%1.png"_s.arg(i));
        ASSERT_TRUE(pages[i].save(file));
        EXPECT_EQ(zbar(file), QStringList{code});
    }
}

Product withCode(const QString &code)
{
    // product() returns by value, so the change stays in this copy. The key remains present even
    // when the code is empty.
    Product p = product();
    p.insert(u"商品编号"_s, code);
    return p;
}

// A code of n letters and digits that Code 128 cannot shorten (no runs of digits).
QString lettersCode(int n)
{
    QString code;
    // The letters start again after Z: 14 characters end in N, 27 end in A.
    for (int i = 0; i < n; ++i)
        code += QChar(u'A' + i % 26);
    return code;
}

TEST(LabelSheet, CodesTheBarcodeCannotCarryAreRefusedNamingTheProductAndTheCharacter)
{
    // The euro sign lies outside Latin-1 while é lies inside it, so the two rows mark where
    // refusal begins. An empty code is refused with a message of its own.
    const struct {
        QString code;
        QString named; // in the message besides the product; empty: printed
    } cases[] = {
        {u"相纸001"_s, u"“相”"_s},      {u"EURO€"_s, u"“€”"_s},   {QString(), u"条码内容为空"_s},
        {u"VM-2024-0007"_s, QString()}, {u"Café-1"_s, QString()}, // Latin-1: Code 128 carries it
    };
    for (const QString &layout : {u"sptm"_s, u"sptm40x30"_s})
        for (const auto &c : cases) {
            // Names the layout and the code in a failure, which the nested loops would otherwise
            // leave unclear.
            SCOPED_TRACE(qPrintable(layout + u' ' + c.code));
            Report report;
            LabelSheet::fill(report, sheet(layout), withCode(c.code), 4);
            ASSERT_TRUE(report.prepare());
            try {
                LabelSheet::checkBarcodes(report, withCode(c.code));
                // Reached only when checkBarcodes returned, so the row must be one that expects
                // printing.
                EXPECT_TRUE(c.named.isEmpty()) << "printed";
            } catch (const UserError &e) {
                // The opposite case: a refusal must have been expected. Without this line a row
                // expecting printing would pass, because contains() is true for an empty string.
                EXPECT_FALSE(c.named.isEmpty()) << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(u"水晶相册"_s)) << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(c.named)) << qPrintable(e.message());
            }
        }
}

TEST(LabelSheet, CodesTooLongToScanAtThePrintersResolutionAreWarnedOf)
{
    // Code 128 of n letters: 11 n + 55 modules across with the quiet zones.
    const struct {
        // In modules, 21 letters take 11 × 21 + 55 = 286, 13 take 198 and 18 take 253. The 55 is
        // start and check symbol at 11 each, the stop at 13 and two quiet zones of 10.
        QString layout;
        int dpi;
        int longestScanned; // characters
    } cases[] = {{u"sptm"_s, 300, 21}, {u"sptm40x30"_s, 203, 13}, {u"sptm"_s, 203, 18}};
    // Runs the limit itself and one character more, so a threshold that moves by one in either
    // direction fails.
    for (const auto &c : cases)
        for (const int n : {c.longestScanned, c.longestScanned + 1}) {
            SCOPED_TRACE(qPrintable(u"%1 at %2 dpi, %3 characters"_s.arg(c.layout).arg(c.dpi).arg(n)));
            const Product p = withCode(lettersCode(n));
            Report report;
            // 60 labels carry the same code, on one page or on 60, which is what makes the single
            // mention of the product below worth checking.
            LabelSheet::fill(report, sheet(c.layout), p, 60);
            ASSERT_TRUE(report.prepare());
            const QString warning = LabelSheet::scanWarning(report, p, c.dpi);
            EXPECT_EQ(warning.isEmpty(), n <= c.longestScanned) << qPrintable(warning);
            if (!warning.isEmpty()) {
                EXPECT_TRUE(warning.contains(u"水晶相册"_s));
                EXPECT_TRUE(warning.contains(u"%1 dpi"_s.arg(c.dpi)));
                EXPECT_EQ(warning.count(u"水晶相册"_s), 1) << "once however many labels";
            }
        }
    // load is enough here, with no count and no prepare: defaultDpi depends on the layout that was
    // loaded.
    Report roll;
    LabelSheet::load(roll, sheet(u"sptm40x30"_s), product());
    EXPECT_EQ(LabelSheet::defaultDpi(roll), 203);
    Report a4;
    LabelSheet::load(a4, sheet(u"sptm"_s), product());
    EXPECT_EQ(LabelSheet::defaultDpi(a4), 300);
}

// The readable line of a long code shrinks to the symbol's width instead of running past it.
TEST(LabelSheet, TheReadableLineOfALongCodeStaysWithinItsLabel)
{
    for (const QString &layout : {u"sptm"_s, u"sptm40x30"_s}) {
        SCOPED_TRACE(qPrintable(layout));
        Report report;
        // 50 letters need 605 modules, far more than the lengths that still scan, so the readable
        // line would be wider than the symbol at its normal size.
        LabelSheet::fill(report, sheet(layout), withCode(lettersCode(50)), 1);
        ASSERT_TRUE(report.prepare());
        const auto placed = report.pages()[0].named(u"barcode1"_s);
        ASSERT_EQ(placed.size(), 1);
        // Copied as a value, so nothing is read through the placed objects once the report is
        // prepared again. The rectangle is in millimetres.
        const QRectF box = placed.first()->rect();
        // Only the barcode paints: its name line is hidden.
        report.setVisible(u"mc1"_s, false);
        // The pages were built with mc1 visible; preparing again rebuilds them without it,
        // otherwise its dark pixels could be taken for the readable line.
        ASSERT_TRUE(report.prepare());
        constexpr int dpi = 300;
        const QImage page = report.renderPage(0, dpi);
        const double px = dpi / 25.4;
        // The line's band: the bottom fifth of the symbol's box.
        int left = page.width(), right = -1;
        // Looks across the full page width, not just the box, because text running past the box is
        // the thing to find.
        for (int y = int((box.bottom() - box.height() * 0.2) * px); y < int(box.bottom() * px); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // right is still -1 when no dark pixel was met; without this check the two comparisons
        // below would work on the starting values.
        ASSERT_GE(right, 0) << "no readable line";
        // 0.1 mm is a little over one pixel at 300 dpi, room for rounding but not for a character.
        EXPECT_GE(left / px, box.left() - 0.1);
        EXPECT_LE(right / px, box.right() + 0.1);
    }
}

// Replaces the previewer and the designer of the dialog with callbacks that count their calls and
// record how many slots the report shows, so tests can see what a button would have opened.
class TtmFormTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_form = std::make_unique<TtmForm>(Shipped);
        m_form->setProduct(product());
        m_form->setPreviewer([this](Report &report, QWidget *) {
            ++m_previews;
            m_shown = visibleSlots(report).size();
        });
        m_form->setDesigner([this](Report &report, QWidget *) {
            ++m_designs;
            m_shown = visibleSlots(report).size();
            m_designed = report.fileName();
        });
        m_form->show();
        // Clicks and keys are sent to a window, so the test waits until it is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TtmForm> m_form;
    int m_previews = 0;
    int m_designs = 0;
    // -1 tells "no callback has run" from a report with no visible slot.
    qsizetype m_shown = -1;
    QString m_designed;
};

TEST_F(TtmFormTest, PrintsTheCountAndDesignsTheChosenLayout)
{
    EXPECT_EQ(m_form->windowTitle(), u"打印条码"_s);
    // The product printed is named; the note gives what the chosen paper prints.
    EXPECT_TRUE(m_form->spname->text().startsWith(u"商品："_s + product().value(u"商品编号"_s).toString()))
        << m_form->spname->text().toStdString();
    EXPECT_EQ(
        m_form->note->text(),
        u"   先选择要打印的商品，每页最多打印 60 个条码,\n\n 根据需要输入 1~60 数字打印条码。\n\n   "_s);
    // Chosen by the layout name stored with the entry, so the test does not depend on the order of
    // the list.
    m_form->layoutbox->setCurrentIndex(m_form->layoutbox->findData(u"sptm40x30"_s));
    EXPECT_TRUE(m_form->note->text().contains(u"每张打印 1 个条码"_s));
    EXPECT_TRUE(m_form->note->text().contains(u"1~1000"_s));
    m_form->layoutbox->setCurrentIndex(0);

    // The field is still empty: one message and no preview. dialogs.count() adds up over the whole
    // test, so later checks expect totals.
    QTest::mouseClick(m_form->prnbtn, Qt::LeftButton);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, u"请先输入打印条码数量!"_s);
    EXPECT_EQ(m_previews, 0);

    QTest::keyClicks(m_form->fsedit, u"abc"_s);
    QTest::mouseClick(m_form->prnbtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(m_previews, 0);

    // setText replaces the letters typed above, where more key clicks would be added to them.
    m_form->fsedit->setText(u"3"_s);
    QTest::mouseClick(m_form->prnbtn, Qt::LeftButton);
    EXPECT_EQ(m_previews, 1);
    EXPECT_EQ(m_shown, 3);

    // The designer sees every slot of the chosen layout.
    m_form->layoutbox->setCurrentIndex(m_form->layoutbox->findData(u"sptm40x30"_s));
    // The count field still holds 3, yet the designer gets the one slot of the roll and then the
    // 60 of the sheet: the count applies to printing alone.
    QTest::mouseClick(m_form->setbtn, Qt::LeftButton);
    EXPECT_EQ(m_designs, 1);
    EXPECT_EQ(m_shown, 1);
    EXPECT_TRUE(m_designed.endsWith(u"/sptm40x30.fr3"_s)) << m_designed.toStdString();
    m_form->layoutbox->setCurrentIndex(0);
    QTest::mouseClick(m_form->setbtn, Qt::LeftButton);
    EXPECT_EQ(m_shown, 60);
    // Still the two refusals from above: neither the print that worked nor the two designs brought
    // up a message.
    EXPECT_EQ(dialogs.count(), 2);
}

TEST_F(TtmFormTest, ACodeTheLabelsCannotCarryIsRefusedALongOneAskedAbout)
{
    m_form->fsedit->setText(u"4"_s);
    m_form->setProduct(withCode(u"相纸001"_s));
    QTest::mouseClick(m_form->prnbtn, Qt::LeftButton);
    EXPECT_EQ(m_previews, 0);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(u"“相”"_s)) << qPrintable(dialogs.lastText());

    // Too long for the roll at the thermal printer's 203 dpi: asked, and No prints nothing.
    m_form->setPrinterDpi([](const QString &) { return 203; });
    m_form->layoutbox->setCurrentIndex(m_form->layoutbox->findData(u"sptm40x30"_s));
    // 14 letters are one more than the roll carries at 203 dpi.
    m_form->setProduct(withCode(lettersCode(14)));
    // The answer has to be set before the click, because the question comes up and is answered
    // while the click is being handled.
    dialogs.answerNo();
    QTest::mouseClick(m_form->prnbtn, Qt::LeftButton);
    EXPECT_EQ(m_previews, 0);
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::Question);
    EXPECT_TRUE(dialogs.lastText().contains(u"203 dpi"_s)) << qPrintable(dialogs.lastText());
    dialogs.answerYes();
    QTest::mouseClick(m_form->prnbtn, Qt::LeftButton);
    EXPECT_EQ(m_previews, 1);
    // A printer of finer dots takes it without asking.
    m_form->setPrinterDpi([](const QString &) { return 300; });
    QTest::mouseClick(m_form->prnbtn, Qt::LeftButton);
    EXPECT_EQ(m_previews, 2);
    // One refusal and two questions; the print at 300 dpi added none.
    EXPECT_EQ(dialogs.count(), 3);
}

// The command opens the application folder's trfp.db: always SQLite.
TEST(PrintLabelsCommand, WritesTheLabelsOfAProductToPdf)
{
    velmora::test::TestDatabase store(velmora::test::Engine::Sqlite);
    store.db().exec(velmora::data::SqlText(
        u"INSERT INTO sp (\"商品编号\", \"名称\", \"售价\") VALUES ('A-1', '相纸', 3)"_s));
    // The store's folder plays the application folder, so the templates have to be copied in
    // beside the database.
    const QString home = store.folder();
    ASSERT_TRUE(QDir(home).mkpath(u"templates"_s));
    for (const QString &name : {u"sptm.fr3"_s, u"sptm40x30.fr3"_s})
        ASSERT_TRUE(QFile::copy(QDir(Shipped).filePath(name), QDir(home).filePath(u"templates/"_s + name)));
    // Runs the command in this process and returns its exit code, with normal and error output
    // joined so a check need not know which stream a message went to.
    auto run = [&](const QStringList &args, QString *output) {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const int code =
            velmora::stock::runPrintLabelsCommand(args, out, err, [&](const QString &) { return home; });
        *output = outText + errText;
        return code;
    };
    const QString pdf = QDir(home).filePath(u"labels.pdf"_s);
    QString output;
    EXPECT_EQ(run({u"print-labels"_s, u"A-1"_s, u"--count"_s, u"4"_s, u"--layout"_s, u"sptm40x30"_s,
                   u"--pdf"_s, pdf},
                  &output),
              0)
        << output.toStdString();
    EXPECT_TRUE(output.contains(u"4 页"_s)) << output.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");

    // Exit code 1 stands for a request that was understood but refused: unknown product, count out
    // of range, unknown layout. A missing count or an unreadable --dpi gives 2.
    EXPECT_EQ(run({u"print-labels"_s, u"B-9"_s, u"--count"_s, u"1"_s, u"--pdf"_s, pdf}, &output), 1);
    EXPECT_TRUE(output.contains(u"没有商品编号为“B-9”的商品!"_s)) << output.toStdString();
    EXPECT_EQ(run({u"print-labels"_s, u"A-1"_s, u"--count"_s, u"0"_s, u"--pdf"_s, pdf}, &output), 1);
    EXPECT_EQ(
        run({u"print-labels"_s, u"A-1"_s, u"--count"_s, u"1"_s, u"--layout"_s, u"nope"_s, u"--pdf"_s, pdf},
            &output),
        1);
    EXPECT_EQ(run({u"print-labels"_s, u"A-1"_s, u"--pdf"_s, pdf}, &output), 2);

    // A code the barcode cannot carry fails; one too long to scan is warned of and printed.
    store.db().exec(velmora::data::SqlText(
        u"INSERT INTO sp (\"商品编号\", \"名称\", \"售价\") VALUES ('EURO€', '欧元相纸', 3), "
        "('ABCDEFGHIJKLMNOPQRSTUVWXYZ', '长编号', 3)"_s));
    EXPECT_EQ(run({u"print-labels"_s, u"EURO€"_s, u"--count"_s, u"4"_s, u"--pdf"_s, pdf}, &output), 1);
    EXPECT_TRUE(output.contains(u"欧元相纸"_s) && output.contains(u"“€”"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"（4 个"_s)) << output.toStdString();
    // 26 letters exceed the 21 that scan at 300 dpi, but the command still succeeds. No --dpi is
    // given, and the resolution it names is the sheet's default, not the roll's 203.
    EXPECT_EQ(run({u"print-labels"_s, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, u"--count"_s, u"4"_s, u"--pdf"_s, pdf},
                  &output),
              0);
    EXPECT_TRUE(output.contains(u"注意"_s) && output.contains(u"300 dpi"_s)) << output.toStdString();
    EXPECT_EQ(run({u"print-labels"_s, u"A-1"_s, u"--count"_s, u"1"_s, u"--dpi"_s, u"abc"_s, u"--pdf"_s, pdf},
                  &output),
              2);
}

class CatalogueLabelsTest : public velmora::test::DbTest {};

TEST_F(CatalogueLabelsTest, PrintBarcodeOpensTheLabelDialogOnTheCurrentProduct)
{
    db().exec(velmora::data::SqlText(
        u"INSERT INTO sp (\"商品编号\", \"名称\", \"售价\") VALUES ('A-1', '甲', 3)"_s));
    // A second product, so that opening the dialog on the first row by mistake would show.
    db().exec(velmora::data::SqlText(
        u"INSERT INTO sp (\"商品编号\", \"名称\", \"售价\") VALUES ('B-2', '乙', 4.5)"_s));
    velmora::stock::TSpForm catalogue(db());
    catalogue.setTemplatesDir(Shipped);
    catalogue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&catalogue));
    auto *grid = catalogue.findChild<velmora::ui::DataGrid *>(u"spgrid"_s);
    ASSERT_EQ(grid->rowCount(), 2);
    // Rows count from 0, so this is B-2.
    grid->setCurrent(1);
    auto *button = catalogue.findChild<QPushButton *>(u"tmbtn"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"&B打印条码"_s);

    Product seen;
    bool shown = false;
    // Set up before the click because the modal dialog holds the click until it is closed. The
    // timer fires while the dialog is open, records what it shows and rejects it, which lets
    // mouseClick return.
    QTimer::singleShot(0, &catalogue, [&] {
        TtmForm *form = catalogue.tmForm();
        shown = form->isVisible() && form->isModal();
        seen = form->product();
        form->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(seen.value(u"商品编号"_s), u"B-2"_s);
    EXPECT_EQ(seen.value(u"售价"_s).toDouble(), 4.5);
}

} // namespace
