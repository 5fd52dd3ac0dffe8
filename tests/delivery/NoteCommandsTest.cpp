// The save and print commands on the delivery page's bottom bar, driven through the page.
#include "delivery/NoteCommands.h"

#include "NoteFixture.h"
#include "data/Numbering.h"
#include "delivery/DeliveryListPanel.h"
#include "delivery/DeliveryNotes.h"
#include "delivery/DeliveryPage.h"
#include "delivery/NotePrinter.h"
#include "delivery/TSprnForm.h"
#include "print/PrinterMemory.h"
#include "print/Report.h"
#include "print/ReportPreview.h"
#include "print/TemplateXml.h"
#include "support/PrintQueue.h"
#include "support/ScriptedDialogs.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::delivery::DeliveryList;
using velmora::delivery::DeliveryPage;
using velmora::delivery::NoteCommands;
using velmora::delivery::TSprnForm;
using velmora::test::ScriptedDialogs;

namespace {

// Drives NoteCommands through real button clicks on a real DeliveryPage and a real store. Message
// boxes, the format chooser and the printer are replaced by recorders, so a test can check both
// what the user was shown and what reached the tables.
class NoteCommandsTest : public velmora::test::NoteFixture {
  protected:
    void SetUpStore() override
    {
        // The base part comes first, because the company settings and the customer below are
        // written to the store it sets up.
        NoteFixture::SetUpStore();
        ASSERT_TRUE(m_dir.isValid());
        copyShippedTemplates(m_dir.path());
        setCompanyIdentity();
        // Every test starts from a prepaid balance of 500, so an unwanted deduction shows up as
        // any other figure.
        m_psid = addCustomer(customer, 500.0);
    }

    // The page as the main window shows it: the customer selected, a number offered.
    void openPage()
    {
        // It has to go before the page is replaced: a page deleted first would delete its child
        // too, and the unique_ptr would then delete it a second time.
        m_commands.reset(); // a child of the page
        m_page = std::make_unique<DeliveryPage>(db());
        m_page->loadCustomer(m_psid, DeliveryList(db()).loadHeader(m_psid));
        m_page->resetDate(QDate(2024, 5, 3));
        m_page->setNoteNumber(velmora::data::Numbering(db()).offerNoteNumber(now.date()));
        m_commands = std::make_unique<NoteCommands>(db(), *m_page, m_dir.path(), m_session);
        // The lambda reads the fixture's time at each call, the same time the number offered above
        // is based on.
        m_commands->setClock([this] { return now; });
        m_commands->setChooserRunner([this](TSprnForm &form) {
            ++m_chooserRuns;
            m_chooserMode = form.mode();
            m_chooserNumber = form.printData().number;
            m_chooserLines = int(form.printData().lines.size());
        });
        // Follows the contract of a direct print: true when printed, or false with a reason in
        // error, which the command adds to its own message.
        m_commands->setDirectPrint([this](velmora::print::Report &report, QString *error) {
            // Counts attempts, so a print that fails is counted too.
            ++m_prints;
            if (!m_printerWorks) {
                *error = u"没有找到默认打印机，无法打印。"_s;
                return false;
            }
            // The number is taken from the laid-out page rather than from the note's data, so it
            // shows that the template was really filled.
            m_printedNumber = report.pages().value(0).named(u"shdno"_s).value(0)->text();
            return true;
        });
        m_page->show();
    }

    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The query has no WHERE clause, so the answer is only meaningful while shd holds a single
    // note.
    QString state() { return value(u"SELECT \"状态\" FROM shd"_s).toString(); }

    // Each test gets its own copy of the layouts, so a test may rewrite one without touching the
    // shipped files. The directory is removed with the fixture.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    const velmora::data::Session m_session{u"B"_s, u"B"_s, u"操作"_s};
    qint64 m_psid = 0;
    std::unique_ptr<DeliveryPage> m_page;
    // Declared after m_page so that it is destroyed before it, since members go in reverse order;
    // this is the same order openPage keeps by hand.
    std::unique_ptr<NoteCommands> m_commands;
    int m_chooserRuns = 0;
    QString m_chooserMode;
    QString m_chooserNumber;
    int m_chooserLines = 0;
    int m_prints = 0;
    bool m_printerWorks = true;
    QString m_printedNumber;
};

TEST_F(NoteCommandsTest, ButtonsSitOnTheBottomBar)
{
    openPage();
    // Looking the button up by object name from the page shows that it was placed in the page's
    // own widget tree.
    EXPECT_EQ(m_page->findChild<QPushButton *>(u"SpeedButton2"_s), m_commands->SpeedButton2);
    // The ampersand makes Alt+L the button's shortcut; the accessible name checked below carries
    // the plain words without it.
    EXPECT_EQ(m_commands->SpeedButton2->text(), u"以后打印&L"_s);
    EXPECT_EQ(m_commands->SpeedButton1->text(), u"送货单预览打印&V"_s);
    EXPECT_EQ(m_commands->SpeedButton1->toolTip(), u"选择 送货单格式 打印送货单"_s);
    EXPECT_EQ(m_commands->BitBtn10->text(), u"送货单直接打印&P"_s);
    EXPECT_EQ(m_commands->BitBtn10->toolTip(), u"按 系统设置 默认送货单格式 直接打印 送货单"_s);
    EXPECT_EQ(m_commands->SpeedButton2->accessibleName(), u"以后打印"_s);
}

TEST_F(NoteCommandsTest, PrintLaterSavesUnprintedAndOffersTheNextNumber)
{
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    openPage();
    ASSERT_EQ(m_page->hpan->shdno->text(), u"2024050001"_s);
    // The spy must be connected before the click, because the signal is emitted while the click is
    // handled.
    QSignalSpy saved(m_commands.get(), &NoteCommands::noteSaved);
    click(m_commands->SpeedButton2);
    ASSERT_EQ(m_dialogs.count(), 1);
    EXPECT_EQ(m_dialogs.last().kind, ScriptedDialogs::Kind::Warning);
    EXPECT_EQ(m_dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(m_dialogs.last().text, u"送货单已经保存!"_s);
    EXPECT_EQ(state(), u"未打印"_s);
    // The note carries the date set on the page in openPage, stored as text in this written form.
    EXPECT_EQ(value(u"SELECT \"日期\" FROM shd"_s).toString(), u"2024年05月03日"_s);
    EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050002"_s);
    ASSERT_EQ(saved.count(), 1);
    // The signal names the note just saved, although the page already offers the next number by
    // then.
    EXPECT_EQ(saved.first().first().toString(), u"2024050001"_s);
}

TEST_F(NoteCommandsTest, NothingToDeliverSavesNothing)
{
    addRow(customer, u"A"_s, u"10寸"_s, 0);
    openPage();
    click(m_commands->SpeedButton2);
    EXPECT_EQ(m_dialogs.lastText(), u"送货数量不能为零!"_s);
    EXPECT_EQ(count(u"shd"_s), 0);
    // A refused save does not use up the number.
    EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050001"_s);
}

// Closing the chooser counts as printed whether or not anything was printed, and the answer to the
// prepaid question alone decides whether the balance changes.
TEST_F(NoteCommandsTest, PreviewPrintSavesAsPrintedWhenTheChooserCloses)
{
    struct Case {
        bool deduct;
        double balance;
    };
    // The row of 3 is worth 12, so answering yes takes 500 down to 488, while answering no leaves
    // 500.
    for (const Case &c : {Case{true, 500.0 - 12.0}, Case{false, 500.0}}) {
        SCOPED_TRACE(c.deduct ? "deduct" : "keep");
        // Both passes share one store, so the first pass's note, rows and reduced balance are
        // cleared before the second; state() also relies on there being one note.
        db().exec(SqlText(u"DELETE FROM shd"_s));
        db().exec(SqlText(u"DELETE FROM cust_sp"_s));
        db().exec(SqlText(u"UPDATE cust SET \"预存金额\" = 500"_s));
        addRow(customer, u"A"_s, u"10寸"_s, 3); // 12
        addRow(customer, u"B"_s, u"12寸"_s, 0);
        openPage();
        // Kept from the page instead of written out, so the checks hold for whichever number each
        // pass is offered.
        const QString number = m_page->hpan->shdno->text();
        m_chooserRuns = 0;
        // The answer is queued before the click, because the question is asked and answered inside
        // it.
        c.deduct ? m_dialogs.answerYes() : m_dialogs.answerNo();
        click(m_commands->SpeedButton1);
        EXPECT_EQ(m_dialogs.calls().first().text, u"是否扣除预存金额?"_s);
        EXPECT_EQ(m_dialogs.calls().first().caption, u"信息"_s);
        EXPECT_EQ(m_chooserRuns, 1);
        EXPECT_EQ(m_chooserMode, u"z"_s);
        EXPECT_EQ(m_chooserNumber, number);
        // Two rows are listed, but the one with quantity 0 is left off the note.
        EXPECT_EQ(m_chooserLines, 1);
        // Closed without printing: the note is saved as printed all the same.
        EXPECT_EQ(state(), u"已打印"_s);
        EXPECT_DOUBLE_EQ(prepaidOf(customer), c.balance);
        EXPECT_EQ(m_page->hpan->ycje->text(), QString::number(c.balance))
            << "the header shows the new balance";
        EXPECT_NE(m_page->hpan->shdno->text(), number);
        // Without this the next pass would find the first pass's question again under
        // calls().first().
        m_dialogs.clear();
    }
}

TEST_F(NoteCommandsTest, PreviewPrintOfAnUnreadableLayoutSavesNothing)
{
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    openPage();
    // Set after openPage, which installs the recording runner and would otherwise overwrite this
    // one.
    m_commands->setChooserRunner([](TSprnForm &form) {
        form.REdit->setText(u"不存在"_s); // its file is missing: the chooser says so
        form.prnbtnClick();
    });
    m_dialogs.answerYes(); // deduct
    click(m_commands->SpeedButton1);
    // Guards the index below: the chooser's own message is the last but one, followed by the
    // command's closing message.
    ASSERT_GE(m_dialogs.count(), 2);
    EXPECT_TRUE(m_dialogs.calls().at(m_dialogs.count() - 2).text.startsWith(u"找不到送货单格式“不存在”"_s));
    EXPECT_EQ(m_dialogs.lastText(), u"送货单没有打印，也没有保存。"_s);
    EXPECT_EQ(count(u"shd"_s), 0);
    // The question was answered with yes, yet nothing is deducted, because the deduction depends
    // on the note being saved.
    EXPECT_DOUBLE_EQ(prepaidOf(customer), 500.0);
    EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050001"_s) << "the number stays on offer";
}

TEST_F(NoteCommandsTest, DeductionNeedsSomethingToDeliver)
{
    addRow(customer, u"A"_s, u"10寸"_s, 0, 5, 5, 5);
    openPage();
    click(m_commands->SpeedButton1); // refused before the prepaid question is asked
    EXPECT_EQ(m_dialogs.lastText(), u"送货数量不能为零!"_s);
    // No answer is queued in this test, as the quantity check has to come before the question.
    EXPECT_EQ(m_dialogs.count(ScriptedDialogs::Kind::Question), 0);
    EXPECT_EQ(m_chooserRuns, 0);
    EXPECT_DOUBLE_EQ(prepaidOf(customer), 500.0);
    EXPECT_EQ(count(u"shd"_s), 0);
}

TEST_F(NoteCommandsTest, UsedNumberIsRefusedBeforeAnythingIsPrinted)
{
    addRow(customer, u"A"_s, u"10寸"_s, 1);
    openPage();
    // Inserted after the page was opened, so the page still shows a number that has meanwhile been
    // taken.
    db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"日期\") VALUES ('2024050001', '2024年05月07日')"_s));
    for (QPushButton *button : {m_commands->SpeedButton1, m_commands->BitBtn10}) {
        // The first refusal moves the page on to 2024050002, so the used number is put back for
        // the second button.
        m_page->setNoteNumber(u"2024050001"_s);
        click(button); // refused before the prepaid question is asked
        EXPECT_EQ(m_dialogs.count(ScriptedDialogs::Kind::Question), 0);
        EXPECT_EQ(m_dialogs.lastText(), u"送货单号已存在，请使用新的送货单号: 2024050002"_s);
        EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050002"_s);
    }
    EXPECT_EQ(m_chooserRuns + m_prints, 0);
    // The one note is the row inserted above.
    EXPECT_EQ(count(u"shd"_s), 1);
    EXPECT_DOUBLE_EQ(prepaidOf(customer), 500.0);
}

TEST_F(NoteCommandsTest, DirectPrintPrintsTheDefaultFormatThenSaves)
{
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    openPage();
    m_dialogs.answerNo();
    click(m_commands->BitBtn10);
    EXPECT_EQ(m_prints, 1);
    EXPECT_EQ(m_printedNumber, u"2024050001"_s);
    EXPECT_EQ(state(), u"已打印"_s);
    EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050002"_s);
    // The single dialog is the prepaid question.
    EXPECT_EQ(m_dialogs.count(), 1) << "no message after a direct print";
}

TEST_F(NoteCommandsTest, DirectPrintThatCannotPrintSavesNothing)
{
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    openPage();
    // The numbering counter is compared as well, since a failed print must leave no gap in the
    // numbers.
    const qint64 before = counter();
    struct Case {
        QString defaultFormat;
        bool printerWorks;
        QString messageStart;
    };
    // The first case fails in the printer, and its reason is appended to the command's message;
    // the second names a format that has no file, so it fails before printing.
    const Case cases[] = {
        {u"三联送货单"_s, false, u"送货单没有打印，也没有保存: 没有找到默认打印机，无法打印。"_s},
        {u"已删除的格式"_s, true, u"找不到送货单格式“已删除的格式”的格式文件: "_s},
        {u""_s, true, u"没有设置默认送货单格式"_s},
    };
    for (const Case &c : cases) {
        // Changed while the page is open, which works because the default format is looked up at
        // the time of the click.
        setCompany(u"默认格式"_s, c.defaultFormat);
        m_printerWorks = c.printerWorks;
        // Yes is the answer that would change the balance, so a deduction made despite the failure
        // would show in the check after the loop.
        m_dialogs.answerYes();
        click(m_commands->BitBtn10);
        // Only the start is compared, because a message may go on with details such as a path.
        EXPECT_TRUE(m_dialogs.lastText().startsWith(c.messageStart)) << m_dialogs.lastText().toStdString();
    }
    EXPECT_EQ(count(u"shd"_s), 0);
    EXPECT_EQ(counter(), before);
    EXPECT_DOUBLE_EQ(prepaidOf(customer), 500.0);
    EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050001"_s);
}

TEST_F(NoteCommandsTest, ARefusedQuantityStopsSavingAndPrinting)
{
    addRow(customer, u"A"_s, u"10寸"_s, 2);
    openPage();
    QApplication::setActiveWindow(m_page.get());
    // Shortcuts and focus work only in the active window, so the test stops here if the page does
    // not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
    setCompany(u"默认格式"_s, u"三联送货单"_s);
    velmora::ui::DataGrid *grid = m_page->listPanel->hgrid;
    ASSERT_EQ(grid->rowCount(), 1);
    // The buttons take the focus: a click leaves the editor, a shortcut does not.
    struct Case {
        const char *name;
        // Receives the open editor, because the shortcut keys have to be sent to the widget that
        // has the focus.
        std::function<void(QWidget *editor)> command;
        int wait; // a shortcut clicks its button after 100 ms
    };
    // Covers the ways a command can reach the page while a cell is being edited: by mouse, by
    // shortcut and by a menu action. The shortcut cases wait 200 ms, past the 100 ms delay before
    // the button is clicked.
    const Case cases[] = {
        {"以后打印 clicked", [&](QWidget *) { click(m_commands->SpeedButton2); }, 20},
        {"以后打印 by Alt+L", [](QWidget *e) { QTest::keyClick(e, Qt::Key_L, Qt::AltModifier); }, 200},
        {"预览打印 clicked", [&](QWidget *) { click(m_commands->SpeedButton1); }, 20},
        {"直接打印 by Alt+P", [](QWidget *e) { QTest::keyClick(e, Qt::Key_P, Qt::AltModifier); }, 200},
        {"删除 from the menu", [&](QWidget *) { m_page->listPanel->deleteAct->trigger(); }, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        grid->setFocus();
        grid->setCurrent(0, u"数量"_s);
        grid->view()->edit(grid->view()->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(grid->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // A digit one followed by the letter O: it looks like ten but is not a number.
        QTest::keyClicks(editor, u"1O"_s);
        c.command(editor);
        QTest::qWait(c.wait);
        // The message once, then nothing: no question, no chooser, no print, no note.
        EXPECT_EQ(m_dialogs.count(), 1);
        EXPECT_EQ(m_dialogs.lastText(), u"数量必须是数字!"_s);
        EXPECT_EQ(m_chooserRuns, 0);
        EXPECT_EQ(m_prints, 0);
        EXPECT_EQ(count(u"shd"_s), 0);
        // The stored row keeps its old quantity of 2, which also shows that the delete command did
        // not remove it.
        EXPECT_EQ(count(u"cust_sp"_s, u"\"数量\" = 2"_s), 1);
        EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050001"_s);
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->value(0, u"数量"_s).toDouble(), 2.0);
        // The user ends up back in the grid on the same column, ready to correct the entry.
        EXPECT_EQ(QApplication::focusWidget(), grid->view());
        EXPECT_EQ(grid->currentField(), u"数量"_s);
    }
    // A number is taken, and the note is saved with it.
    m_dialogs.clear();
    // The same cell is edited again after all the refusals, to show that they left the page
    // usable.
    grid->view()->edit(grid->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(grid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"3"_s);
    click(m_commands->SpeedButton2);
    EXPECT_EQ(m_dialogs.lastText(), u"送货单已经保存!"_s);
    // The click closes the editor first, so the saved line holds the 3 just typed and not the
    // former 2.
    EXPECT_EQ(value(u"SELECT \"数量\" FROM shdsp"_s).toDouble(), 3.0);
}

} // namespace

namespace {

// The three-part note through a real queue: the direct print and the preview's print of the
// saved note each reach the printer as one upright 241 x 93 mm page; a stopped printer leaves
// the note unsaved.
class NoteQueueTest : public NoteCommandsTest {
  protected:
    void SetUpStore() override
    {
        // The base creates the customer and copies the layouts, which the row added below and
        // uniqueTitle need.
        NoteCommandsTest::SetUpStore();
        // Remembered printers go to a file in the test's own directory, so the user's real
        // settings are neither read nor changed.
        velmora::print::PrinterMemory::setSettingsFile(m_dir.filePath(u"velmora.ini"_s));
        setCompany(u"默认格式"_s, u"三联送货单"_s);
        addRow(customer, u"A"_s, u"10寸"_s, 2);
    }
    void TearDownStore() override
    {
        // The setting is static and would outlast the fixture, leaving later tests pointed at a
        // file in a deleted directory.
        velmora::print::PrinterMemory::setSettingsFile({});
        NoteCommandsTest::TearDownStore();
    }

    // Gives the shop's copy of a layout a title of its own: the title names the print job and
    // the queue's file, so parallel tests printing the same layout each find their own. Returns
    // the title's ASCII start, which the queue keeps in the file name as it is.
    QString uniqueTitle(const QString &layout)
    {
        const QString path = m_dir.filePath(layout + u".fr3"_s);
        QString error;
        velmora::print::ReportTemplate t = velmora::print::TemplateXml::readFile(path, &error);
        // Id128 gives 32 hex digits without braces or hyphens, of which the first 12 are kept, as
        // in velmora-0123456789ab.
        const QString id = u"velmora-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        t.title = id + u'-' + layout;
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(velmora::print::TemplateXml::writeFile(path, t, &error)) << error.toStdString();
        return id;
    }

    static void expectThreePartPage(const std::optional<QString> &pdf)
    {
        ASSERT_TRUE(pdf) << "no PDF from the queue";
        const auto info = velmora::test::PrintQueue::pageInfo(*pdf);
        ASSERT_TRUE(info);
        // A point is 1/72 inch and an inch is 25.4 mm, so 241 mm is about 683 points and 93 mm
        // about 264, each allowed to be 1 mm off.
        EXPECT_NEAR(info->widthPt * 25.4 / 72, 241, 1);
        EXPECT_NEAR(info->heightPt * 25.4 / 72, 93, 1);
        EXPECT_EQ(info->rotation, 0);
        QFile::remove(*pdf);
    }
};

TEST_F(NoteQueueTest, DirectAndPreviewPrintsReachTheRememberedPrinterUpright)
{
    using velmora::test::PrintQueue;
    if (!PrintQueue::available())
        GTEST_SKIP() << PrintQueue::skipReason();
    // The printer is remembered per format, so this must name the same format that is set as the
    // default.
    velmora::print::PrinterMemory::remember(u"三联送货单"_s, PrintQueue::printer());
    const QString title = uniqueTitle(u"三联送货单"_s);
    openPage();
    // Puts the real print function in place of the recorder that openPage has just installed.
    m_commands->setDirectPrint(&velmora::delivery::NotePrinter::printOnDefaultPrinter);
    // The queue's files are listed before the click, so that waitForNew can tell the new PDF from
    // those already there.
    QSet<QString> before = PrintQueue::files();
    m_dialogs.answerNo();
    click(m_commands->BitBtn10);
    EXPECT_EQ(m_dialogs.count(), 1) << m_dialogs.lastText().toStdString();
    EXPECT_EQ(state(), u"已打印"_s);
    expectThreePartPage(PrintQueue::waitForNew(before, title));

    // The saved note again, printed from the preview: the print dialog opens on the remembered
    // printer.
    velmora::print::Report report;
    // Filled from the saved records under the number the direct print has just stored, so this
    // part depends on the first print having succeeded.
    velmora::delivery::NotePrinter(db(), m_dir.path())
        .fill(report, u"三联送货单"_s, velmora::delivery::DeliveryNotes(db()).savedNote(u"2024050001"_s),
              velmora::delivery::NotePrinter::Purpose::Run);
    ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
    velmora::print::ReportPreview preview(report);
    preview.show();
    // Listed afresh, because both prints use the same title and only the second file is wanted
    // now.
    before = PrintQueue::files();
    // Queued first, because the print dialog opens and is answered within the button's click.
    m_dialogs.answerPrint(true);
    preview.findChild<QPushButton *>(u"printButton"_s)->click();
    expectThreePartPage(PrintQueue::waitForNew(before, title));
}

TEST_F(NoteQueueTest, TheShippedLayoutsPrintAtTheirSizeWithTheInkWherePrepared)
{
    using velmora::test::PrintQueue;
    if (!PrintQueue::available())
        GTEST_SKIP() << PrintQueue::skipReason();
    openPage();
    click(m_commands->SpeedButton2); // saved, to be printed from the records
    ASSERT_EQ(state(), u"未打印"_s);
    struct Case {
        QString layout;
        QSizeF sheetMm; // as the printer gets it
        bool turned;    // a landscape sheet: the content turned a quarter to the left
    };
    const Case cases[] = {
        {u"三联送货单"_s, {241, 93}, false},
        {u"A4送货单"_s, {210, 297}, false},
        {u"A5送货单"_s, {148, 210}, true},
    };
    // The prepared page and the printed PDF are rendered at the same resolution, so their ink
    // boxes can be compared directly.
    const int dpi = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout.toStdString());
        const QString title = uniqueTitle(c.layout);
        velmora::print::Report report;
        velmora::delivery::NotePrinter(db(), m_dir.path())
            .fill(report, c.layout, velmora::delivery::DeliveryNotes(db()).savedNote(u"2024050001"_s),
                  velmora::delivery::NotePrinter::Purpose::Run);
        ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
        const QSizeF drawn = report.pages().at(0).size;
        QRectF expected = PrintQueue::inkBox(report.renderPage(0, dpi), dpi);
        // A quarter turn to the left moves a point (x, y) to (y, width - x). On a sheet 210 wide,
        // ink from 10 to 190 across and 20 to 140 down ends up from 20 to 140 across and 20 to 200
        // down.
        if (c.turned)
            expected =
                QRectF(expected.top(), drawn.width() - expected.right(), expected.height(), expected.width());

        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(PrintQueue::printer());
        const QSet<QString> before = PrintQueue::files();
        // Printed straight to the named printer without a dialog, so no answer is queued.
        ASSERT_TRUE(report.print(printer)) << report.errorString().toStdString();
        const auto pdf = PrintQueue::waitForNew(before, title);
        ASSERT_TRUE(pdf) << "no PDF from the queue";
        const auto info = PrintQueue::pageInfo(*pdf);
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->widthPt * 25.4 / 72, c.sheetMm.width(), 1);
        EXPECT_NEAR(info->heightPt * 25.4 / 72, c.sheetMm.height(), 1);
        EXPECT_EQ(info->rotation, 0);
        const QRectF ink = PrintQueue::inkBoxOfPdf(*pdf, dpi);
        // All four edges are checked, so content that is shifted, scaled or turned the wrong way
        // is caught even when the sheet size is right.
        EXPECT_NEAR(ink.left(), expected.left(), 1);
        EXPECT_NEAR(ink.top(), expected.top(), 1);
        EXPECT_NEAR(ink.right(), expected.right(), 1);
        EXPECT_NEAR(ink.bottom(), expected.bottom(), 1);
        QFile::remove(*pdf);
    }
}

TEST_F(NoteQueueTest, AStoppedPrinterLeavesTheNoteUnsaved)
{
    using velmora::test::PrintQueue;
    if (PrintQueue::stoppedPrinter().isEmpty())
        GTEST_SKIP() << PrintQueue::skipReason();
    // The default format is tied to the stopped printer, so the real direct print below picks that
    // one.
    velmora::print::PrinterMemory::remember(u"三联送货单"_s, PrintQueue::stoppedPrinter());
    openPage();
    m_commands->setDirectPrint(&velmora::delivery::NotePrinter::printOnDefaultPrinter);
    m_dialogs.answerNo();
    click(m_commands->BitBtn10);
    // The reason from the print function follows the command's own prefix. The adjacent literals
    // are joined before arg() is applied, so %1 is replaced in the whole text.
    EXPECT_EQ(m_dialogs.lastText(),
              u"送货单没有打印，也没有保存: 打印机“%1”已停止，无法打印。"
              u"请在系统的打印机设置中恢复它后再打印。"_s.arg(PrintQueue::stoppedPrinter()));
    EXPECT_EQ(count(u"shd"_s), 0);
    // The number stays on offer, so the same note can be printed once the printer runs again.
    EXPECT_EQ(m_page->hpan->shdno->text(), u"2024050001"_s);
}

} // namespace
