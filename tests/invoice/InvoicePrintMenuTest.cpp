// The invoice print menu: its entries, what each prints for the current invoice (captured
// instead of previewed), the note before an invoice form of more than eight lines, no invoice,
// missing and damaged layouts, the text grid and the help window.
#include "invoice/InvoicePrintMenu.h"

#include "InvoicePrintFixtures.h"
#include "invoice/InvoicePrint.h"
#include "invoice/Thintform.h"
#include "invoice/TsetfpForm.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::invoice;
using namespace velmora::invoicetest;

namespace {

// Drives the menu through its own slots and actions and looks at what reaches the output side. The
// fixture replaces the previewer, designer, direct printer and calibration window with functions
// that prepare the report and append its pages to m_shown, while message boxes are collected in
// m_dialogs. A test sets m_cid to the invoice it stored, triggers an entry and reads both lists.
// The texts pass through the grid window, whose cells Edit1 to Edit67 correspond to objects T1 to
// T67 of the invoice form, eight cells to a line and the totals in the last three.
const QString Shipped = QStringLiteral(VELMORA_SOURCE_DIR "/templates");

// One captured output. The calibration entry is recorded as well, with "calibrate" as its how. No
// pages means that the layout had nothing to print.
struct Shown {
    QString how; // "preview", "design", "direct"
    QString file;
    QVector<print::PreparedPage> pages;
};

// Holds a bare parent window with the menu on it, so no invoice window is needed.
class InvoicePrintMenuTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        m_window = std::make_unique<QWidget>();
        m_menu = new InvoicePrintMenu(db(), m_window.get());
        m_menu->setTemplatesDir(Shipped);
        // The number is read at the time of each click, so a test can switch invoices by assigning
        // m_cid.
        m_menu->setCurrentInvoice([this] { return m_cid; });
        // Builds one capturing function per output route. The label is copied into the inner
        // function, since it outlives this call. The pages are stored by value and can be examined
        // after the report is gone.
        auto capture = [this](const QString &how) {
            return [this, how](print::Report &report, QWidget *) {
                report.prepare();
                m_shown.append({how, report.fileName(), report.pages()});
            };
        };
        m_menu->setPreviewer(capture(u"preview"_s));
        m_menu->setDesigner(capture(u"design"_s));
        m_menu->setDirectPrinter(capture(u"direct"_s));
        // Calibration is handed a path and not a report, so the layout is loaded here before its
        // pages can be recorded.
        m_menu->setCalibrationOpener([this](const QString &path, QWidget *) {
            print::Report report;
            report.load(path);
            report.prepare();
            m_shown.append({u"calibrate"_s, path, report.pages()});
        });
    }
    void TearDownWindow() override { m_window.reset(); }

    std::unique_ptr<QWidget> m_window;
    InvoicePrintMenu *m_menu = nullptr;
    // 0 stands for no current invoice; a test that leaves it so gets the message instead of a
    // print.
    qint64 m_cid = 0;
    QVector<Shown> m_shown;
    test::ScriptedDialogs m_dialogs;
};

} // namespace

TEST_F(InvoicePrintMenuTest, EntriesInOrderEachWithItsLayout)
{
    m_cid = addInvoice(db(), u"甲公司"_s);
    // Two lines stay below the limit of eight, so no note appears and the dialog list can be
    // expected empty at the end.
    addNumberedLines(db(), m_cid, 2);
    struct Entry {
        QString name;
        QString caption;
        QString how; // empty: prints nothing
        QString file;
    };
    // In menu order, as the loop compares by position. An entry with an empty how must not reach
    // any output.
    const QVector<Entry> entries = {
        {u"N9"_s, u"发票套打 &S"_s, u"preview"_s, u"zzsfp.fr3"_s},
        {u"N8"_s, u"发票套打位置、字体、大小调整 &T"_s, u"design"_s, u"zzsfp.fr3"_s},
        {u"A41"_s, u"发票打印 (A4) &U"_s, u"preview"_s, u"zzsfpa4.fr3"_s},
        {u"A42"_s, u"发票打印位置、字体、大小调整 (A4) &V"_s, u"design"_s, u"zzsfpa4.fr3"_s},
        {u"N16"_s, u"销售货物或者提供应税劳务清单(24cmX28cm 有孔)"_s, u"preview"_s, u"fpqd01.fr3"_s},
        {u"A43"_s, u"销售货物或者提供应税劳务清单(A4)"_s, u"preview"_s, u"fpqdA4.fr3"_s},
        {u"N10"_s, u"增值税应税货物或劳务销货清单打印(A4)"_s, u"preview"_s, u"fpqd02.fr3"_s},
        {u"N11"_s, u"增值税专用发票销货清单打印(套打)"_s, u"preview"_s, u"zyfpqd.fr3"_s},
        {u"N3"_s, u"发票预览打印"_s, u"preview"_s, u"fp.fr3"_s},
        {u"N6"_s, u"直接打印"_s, u"direct"_s, u"zzsfpa4.fr3"_s},
        {u"N5"_s, u"设置及打印"_s, {}, {}},
        {u"N4"_s, u"收款情况打印"_s, {}, {}},
        // The printer's calibration, with the invoice form's sheet for its test grid.
        {u"calibrateAction"_s, u"打印机校准（套打）... &C"_s, u"calibrate"_s, u"zzsfp.fr3"_s},
    };
    ASSERT_EQ(m_menu->PopupMenu2->objectName(), u"PopupMenu2"_s);
    const QList<QAction *> actions = m_menu->PopupMenu2->actions();
    // Must stop on a different count, because the loop indexes the actions by the table's
    // positions.
    ASSERT_EQ(actions.size(), entries.size());
    bool paymentOpened = false;
    m_menu->setPaymentStatusOpener([&] { paymentOpened = true; });
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        EXPECT_EQ(actions[i]->objectName(), e.name);
        EXPECT_EQ(actions[i]->text(), e.caption);
        EXPECT_TRUE(actions[i]->isVisible()) << e.name.toStdString();
        // Cleared for every entry, so that exactly one output can be demanded of each.
        m_shown.clear();
        actions[i]->trigger();
        if (e.how.isEmpty()) {
            EXPECT_TRUE(m_shown.isEmpty()) << e.name.toStdString();
            continue;
        }
        ASSERT_EQ(m_shown.size(), 1) << e.name.toStdString();
        EXPECT_EQ(m_shown[0].how, e.how) << e.name.toStdString();
        // The slash makes the whole file name count: without it zzsfp.fr3 would also pass for
        // fp.fr3.
        EXPECT_TRUE(m_shown[0].file.endsWith(u'/' + e.file)) << m_shown[0].file.toStdString();
        EXPECT_FALSE(m_shown[0].pages.isEmpty()) << e.name.toStdString();
    }
    EXPECT_TRUE(paymentOpened);
    EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.texts().join(u'\n').toStdString();
    // The settings entry N5 left this window open.
    m_menu->setfpForm()->close();
}

TEST_F(InvoicePrintMenuTest, MoreThanEightLinesAreNotedBeforeTheInvoiceFormIsPreviewed)
{
    m_cid = addInvoice(db(), u"乙公司"_s);
    // Line n has the quantity n, so ten lines add up to 55, while the eight that fit on the form
    // would give only 36.
    addNumberedLines(db(), m_cid, 10);
    m_menu->N9Click();
    ASSERT_EQ(m_dialogs.count(), 1);
    EXPECT_EQ(m_dialogs.last().kind, test::ScriptedDialogs::Kind::Information);
    EXPECT_TRUE(m_dialogs.lastText().contains(u"10 行"_s)) << m_dialogs.lastText().toStdString();
    EXPECT_TRUE(m_dialogs.lastText().contains(u"销货清单"_s));
    ASSERT_EQ(m_shown.size(), 1);
    // The first eight lines on the form, the totals of all ten.
    const print::PreparedPage &page = m_shown[0].pages.first();
    // Cell 57 is 7 × 8 + 1, the name in the eighth and last line of the form.
    EXPECT_EQ(page.named(u"T57"_s).first()->text(), u"品名8"_s);
    EXPECT_EQ(page.named(u"T65"_s).first()->text(), u"55"_s);
    EXPECT_EQ(m_menu->setfpForm()->Edit65->text(), u"55"_s);

    // The lists print every line and need no note; nor does the designer.
    m_dialogs.clear();
    m_menu->A43Click();
    m_menu->N8Click();
    EXPECT_TRUE(m_dialogs.isEmpty());
}

// The grid is reused from print to print, so a shorter invoice has to blank the cells that a
// longer one filled before it.
TEST_F(InvoicePrintMenuTest, TheGridKeepsOnlyTheLastInvoicesTexts)
{
    const qint64 eight = addInvoice(db(), u"丙公司"_s);
    addNumberedLines(db(), eight, 8);
    const qint64 three = addInvoice(db(), u"丁公司"_s);
    addNumberedLines(db(), three, 3);
    m_cid = eight;
    m_menu->A41Click();
    // The last cell of the eighth line. Seeing it filled first gives the check for empty cells
    // below its meaning.
    EXPECT_EQ(m_menu->setfpForm()->edit(64)->text(), u"13.60"_s);
    m_cid = three;
    m_menu->A41Click();
    TsetfpForm *grid = m_menu->setfpForm();
    // Three lines fill cells 1 to 24; everything from there up to the totals must be empty.
    for (int i = 25; i <= 64; ++i)
        EXPECT_TRUE(grid->edit(i)->text().isEmpty()) << i;
    EXPECT_EQ(grid->edit(17)->text(), u"品名3"_s);
    // The printed page is checked too, as it could keep an old text even when the grid is blank.
    const print::PreparedPage &page = m_shown.last().pages.first();
    EXPECT_TRUE(page.named(u"T25"_s).first()->text().isEmpty());
}

TEST_F(InvoicePrintMenuTest, WithoutAnInvoiceNothingIsReadOrPrinted)
{
    // The payment entry N4 and the calibration are not in this list; the settings entry N5 is,
    // although it prints nothing.
    for (QAction *a : {m_menu->N9, m_menu->N8, m_menu->A41, m_menu->A42, m_menu->N16, m_menu->A43,
                       m_menu->N10, m_menu->N11, m_menu->N3, m_menu->N6, m_menu->N5}) {
        m_dialogs.clear();
        a->trigger();
        ASSERT_EQ(m_dialogs.count(), 1) << a->objectName().toStdString();
        EXPECT_EQ(m_dialogs.lastText(), InvoicePrint::NoInvoiceMessage);
    }
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_FALSE(m_menu->setfpForm()->isVisible());

    // The window's pending edits are stored first; when that fails nothing is printed.
    m_cid = addInvoice(db(), u"戊公司"_s);
    // The first call returns false (1 > 1) and the second true (2 > 1), so the first click is
    // stopped and the next goes through. The final count of two shows that storing was asked for
    // once per click.
    int stores = 0;
    m_menu->setBeforePrint([&] { return ++stores > 1; });
    m_dialogs.clear();
    m_menu->N9Click();
    EXPECT_TRUE(m_shown.isEmpty());
    m_menu->N16Click();
    EXPECT_EQ(stores, 2);
    EXPECT_EQ(m_shown.size(), 1);
}

TEST_F(InvoicePrintMenuTest, AMissingLayoutPreviewsEmptyADamagedOneIsReported)
{
    QTemporaryDir dir;
    // An empty directory, so that every layout is missing until the test writes one.
    m_menu->setTemplatesDir(dir.path());
    m_cid = addInvoice(db(), u"己公司"_s);
    m_menu->N9Click();
    // The previewer is still called, with a report that has no pages, and no message is shown.
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_TRUE(m_shown[0].pages.isEmpty());
    EXPECT_TRUE(m_dialogs.isEmpty());

    QFile damaged(dir.filePath(u"fpqdA4.fr3"_s));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a template");
    // Closing flushes the bytes to disk, so the click below finds the damaged text and not an
    // empty file.
    damaged.close();
    m_menu->A43Click();
    // Still the one output from before: a damaged layout never reaches the previewer, and the
    // error names the file.
    EXPECT_EQ(m_shown.size(), 1);
    ASSERT_EQ(m_dialogs.count(), 1);
    EXPECT_EQ(m_dialogs.last().kind, test::ScriptedDialogs::Kind::Error);
    EXPECT_TRUE(m_dialogs.lastText().contains(u"fpqdA4.fr3"_s)) << m_dialogs.lastText().toStdString();
}

TEST_F(InvoicePrintMenuTest, SettingsShowTheReviewTextsInTheOneGrid)
{
    m_cid = addInvoice(db(), u"庚公司"_s);
    // The values follow the grid's columns: name, an empty second cell, unit, quantity, price,
    // amount, rate and tax. 3 × 411.5 is 1234.5, and 17 percent of that is 209.865, rounded to
    // 209.87.
    addLine(db(), m_cid, {u"相纸"_s, {}, u"张"_s, 3.0, 411.5, 1234.5, 17.0, 209.87});
    m_window->show();
    m_menu->N5Click();
    TsetfpForm *grid = m_menu->setfpForm();
    // The click has returned while the window is open, so it is modal without blocking the caller.
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->objectName(), u"setfpForm"_s);
    EXPECT_EQ(grid->windowTitle(), u"发票打印设置"_s);
    EXPECT_TRUE(grid->isModal());
    EXPECT_EQ(grid->Edit6->text(), u"1234.5"_s);
    EXPECT_EQ(grid->Edit7->text(), u"17%"_s);
    EXPECT_EQ(grid->Edit2->text(), u""_s);
    // With a single line the amount total equals that line's amount.
    EXPECT_EQ(grid->Edit66->text(), u"1234.5"_s);
    EXPECT_TRUE(m_shown.isEmpty());

    // Laid out 8 × 8 with the totals under quantity, amount and tax; Enter moves on like Tab.
    EXPECT_EQ(grid->Edit2->x() - grid->Edit1->x(), 96);
    EXPECT_EQ(grid->Edit9->y() - grid->Edit1->y(), 24);
    EXPECT_EQ(grid->Edit1->width(), 100);
    EXPECT_EQ(grid->Edit65->x(), grid->Edit4->x());
    EXPECT_EQ(grid->Edit66->x(), grid->Edit6->x());
    EXPECT_EQ(grid->Edit67->x(), grid->Edit8->x());
    EXPECT_EQ(grid->Edit67->width(), 121);
    EXPECT_GT(grid->Edit65->y(), grid->Edit57->y());
    EXPECT_LE(grid->frameGeometry().width(), 1024);
    // Input methods are off in the amount cell, which takes digits, and stay on in the name cell,
    // which needs Chinese input.
    EXPECT_FALSE(grid->Edit6->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(grid->Edit1->testAttribute(Qt::WA_InputMethodEnabled));
    // Keyboard focus exists only in an active window, so hasFocus() below would fail unless
    // activation is awaited first.
    QApplication::setActiveWindow(grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid));
    grid->Edit1->setFocus();
    QTest::keyClick(grid->Edit1, Qt::Key_Return);
    EXPECT_TRUE(grid->Edit2->hasFocus());

    // A second click must bring up the same window and not create another.
    m_menu->N5Click();
    EXPECT_EQ(m_menu->setfpForm(), grid);
    grid->close();
}

TEST_F(InvoicePrintMenuTest, ButtonsPopTheMenuAndTheHelpButtonShowsTheNotes)
{
    auto *prnbtn = new QPushButton(u"&P 打印"_s, m_window.get());
    auto *help = new QPushButton(u"&H 帮助"_s, m_window.get());
    m_menu->attach(prnbtn, help);
    m_window->show();
    // The context menu signal is emitted directly, without a simulated right click. Hiding the
    // menu after each button makes sure the next check sees a fresh popup.
    for (QPushButton *b : {prnbtn, help}) {
        Q_EMIT b->customContextMenuRequested(QPoint(2, 2));
        EXPECT_TRUE(m_menu->PopupMenu2->isVisible());
        m_menu->PopupMenu2->hide();
    }
    // A plain click on the print button opens the menu as well, whereas the help button answers a
    // click with its notes.
    prnbtn->click();
    EXPECT_TRUE(m_menu->PopupMenu2->isVisible());
    m_menu->PopupMenu2->hide();

    help->click();
    Thintform *hint = m_menu->hintform();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->windowTitle(), u"帮助"_s);
    EXPECT_EQ(hint->BitBtn1->text(), u"&T确定"_s);
    // Looks for key words only, so the notes can be reworded as long as each of these topics is
    // still covered.
    for (const QString &note : {u"毫米"_s, u"向下、越向右"_s, u"八行"_s, u"方向"_s, u"240 × 140"_s, u"保存"_s,
                                u"trfp.db"_s, u"PostgreSQL"_s})
        EXPECT_TRUE(Thintform::notes().contains(note)) << note.toStdString();
    hint->BitBtn1->click();
    EXPECT_FALSE(hint->isVisible());
}
