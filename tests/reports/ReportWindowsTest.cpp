// The report windows driven through their controls: the kind menu runs what it sets, a
// refusal keeps the result, columns and titles follow the kind, the state survives closing,
// long results are read a page at a time, the charts follow the result, and the exports
// write the visible columns of the right result.
#include "delivery/RecordsTestData.h"
#include "office/Sheet.h"
#include "office/WorkbookReader.h"
#include "print/ReportPreview.h"
#include "reports/ExportProgress.h"
#include "reports/ReportChart.h"
#include "reports/ReportLookups.h"
#include "reports/TjhdzForm.h"
#include "reports/Tlrform.h"
#include "reports/Ttj_Form.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/DataGrid.h"
#include "ui/FilterField.h"
#include "ui/GridFooter.h"
#include "ui/GridView.h"
#include "ui/ListPopup.h"
#include "ui/PagedRowModel.h"
#include "ui/RowTableModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using velmora::reports::ChartData;
using velmora::reports::TjhdzForm;
using velmora::reports::Tlrform;
using velmora::reports::Ttj_Form;
using velmora::test::ScriptedDialogs;
using velmora::ui::DataGrid;
using Kind = velmora::test::ScriptedDialogs::Kind;
namespace records = velmora::test::records;

namespace {

// These texts must equal the menu entries letter for letter, because choose() finds a kind by
// comparing them; exports carry them as titles too.
const QString Statement = u"送货对账单"_s;
const QString ByCustomerMonth = u"送货统计报表(客户、月份)"_s;
const QString ByCustomer = u"送货统计报表(客户)"_s;
const QString ByPlate = u"送货统计报表(车牌)"_s;
const QString ByMonth = u"送货统计报表(月份)"_s;

// Sets up the delivery data, the export folder and the recorded dialogs that the window tests
// share. A test builds its window on db(), passes it through open(), works its controls, and then
// reads the grid, the chart, the dialogs or the exported file. Dialog counts add up over a whole
// test, so each expected count includes the messages before it.
class ReportWindowsTest : public velmora::test::WindowTest {
  protected:
    // The amounts are 20, 30, 15 and 100, 165 in all; the sums and chart values expected in the
    // tests follow from these rows, so a change here changes them.
    void SetUpWindow() override
    {
        // Four notes with one line each, over December 2009 to January 2011, and one without lines.
        const struct {
            QString number, customer, plate, person;
            QDate saved;
            double quantity, price;
            QString product, code;
        } notes[] = {
            {u"N1"_s, u"甲公司"_s, u"粤A1"_s, u"张三"_s, QDate(2009, 12, 5), 2, 10, u"名片"_s, u"P1"_s},
            {u"N2"_s, u"甲公司"_s, u"粤B2"_s, u"张三"_s, QDate(2010, 12, 7), 1, 30, u"海报"_s, u"P2"_s},
            {u"N3"_s, u"甲公司分店"_s, u"粤A1"_s, u"李四"_s, QDate(2010, 1, 10), 3, 5, u"名片"_s, u"P1"_s},
            {u"N4"_s, u"乙公司"_s, u"粤B2"_s, u"李四"_s, QDate(2011, 1, 3), 1, 100, u"画册"_s, u"P9"_s},
        };
        for (const auto &n : notes) {
            records::addNote(db(), n.number, n.customer, u"已打印"_s,
                             {{u"送货车牌"_s, n.plate}, {u"业务员"_s, n.person}}, n.saved);
            records::addLine(db(), n.number, 1, n.quantity, n.price, 0, 0,
                             {{u"名称"_s, n.product}, {u"商品编号"_s, n.code}});
        }
        // Dated today, so a range from 2009 to 2011 leaves it out, while an unfiltered statement
        // lists it as a fifth row with no amount.
        records::addNote(db(), u"N5"_s, u"丙公司"_s, u"未打印"_s, {}, QDate::currentDate());
        // Purchase prices: P9 is not in the catalogue.
        records::insertRow(db(), u"sp"_s, {{u"商品编号"_s, u"P1"_s}, {u"名称"_s, u"名片"_s}, {u"进价"_s, 3}},
                           u"编号"_s);
        records::insertRow(db(), u"sp"_s, {{u"商品编号"_s, u"P2"_s}, {u"名称"_s, u"海报"_s}, {u"进价"_s, 20}},
                           u"编号"_s);

        m_options.folder = m_exports.path();
        // No program is started for an exported workbook.
        m_options.open = [](const QString &) { return false; };
    }

    template <typename W> void open(W &window)
    {
        // The options have to be set before any export, or the file would not land in the folder
        // that exported() searches.
        window.setExportOptions(m_options);
        window.show();
        // Keys and focus need an active window. A failed ASSERT here leaves open() but not the
        // test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The window must be able to shrink to a 1024 × 768 screen, whatever size it has now.
        EXPECT_LE(window.minimumSizeHint().width(), 1024);
        EXPECT_LE(window.minimumSizeHint().height(), 768);
    }

    static void choose(Ttj_Form &w, const QString &kind)
    {
        // The action is triggered directly, so the menu never pops up. An unknown kind fails the
        // test but does not stop it.
        for (QAction *a : w.kindMenu->actions())
            if (a->text() == kind) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no kind " << kind.toStdString();
    }

    static QStringList shownFields(const DataGrid *grid)
    {
        // Gives field names in the grid's column order, not the titles shown: the plate report
        // still lists 客户名称 here, although its header reads 送货车牌.
        QStringList shown;
        for (const velmora::ui::ColumnSpec &c : grid->columns())
            if (grid->isColumnVisible(c.field))
                shown << c.field;
        return shown;
    }

    static QStringList column(const DataGrid *grid, const QString &field)
    {
        QStringList values;
        // Covers the rows read so far, which for a paged result may be just the first pages.
        for (int r = 0; r < grid->rowCount(); ++r)
            values << grid->value(r, field).toString();
        return values;
    }

    // The one workbook written since the last call, read below its title; the title in C1
    // must be `title`.
    velmora::office::Sheet exported(const QString &title)
    {
        // Exactly one workbook may be there; that holds because each call removes the file it has
        // read.
        const QStringList files = QDir(m_exports.path()).entryList({u"*.xlsx"_s}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(u", "_s).toStdString();
        if (files.isEmpty())
            return {};
        const QString path = QDir(m_exports.path()).filePath(files.first());
        velmora::office::WorkbookReader reader;
        const velmora::office::Sheet sheet = reader.read(path, reader.sheetNames(path).first());
        // Without this the next call would find two files and fail.
        QFile::remove(path);
        EXPECT_TRUE(sheet.isExportLayout(title)) << title.toStdString();
        velmora::office::Sheet below = sheet.belowTitle();
        // The title in C1 widens the used range of a narrower sheet by nameless columns.
        while (below.columns.size() > 2 && below.columns.last() == u"F%1"_s.arg(below.columns.size()))
            below.columns.removeLast();
        // Just the list of names is trimmed; the rows keep their extra empty cell. For a plate
        // report, 送货车牌, 金额 and F3 become the first two.
        return below;
    }

    // Runs a command that opens the statement preview; returns its number of pages (-1: no preview).
    static int previewPages(QPushButton *command)
    {
        int pages = -1;
        // Queued before the click, because the click does not return while the modal preview is
        // open. The timer fires inside the preview's own event loop, reads the page count and
        // closes it, which lets the click finish.
        QTimer::singleShot(0, [&] {
            if (auto *preview =
                    qobject_cast<velmora::print::ReportPreview *>(QApplication::activeModalWidget())) {
                pages = preview->pageCount();
                preview->close();
            }
        });
        QTest::mouseClick(command, Qt::LeftButton);
        return pages;
    }

    // The macro is joined to the path as a string literal, so the build must define it with its
    // quotes.
    static QString templates() { return QStringLiteral(VELMORA_SOURCE_DIR "/templates"); }

    // Records the message boxes and file dialogs, so that a test can check their texts and answer
    // them in advance.
    ScriptedDialogs dialogs;
    QTemporaryDir m_exports;
    velmora::office::ExportOptions m_options;
};

// ---- 送货统计报表 ----------------------------------------------------------------------------

TEST_F(ReportWindowsTest, TheKindMenuSetsTheKindAndRunsItWithItsColumns)
{
    Ttj_Form w(db());
    open(w);
    EXPECT_EQ(w.windowTitle(), u"送货统计报表"_s);
    EXPECT_TRUE(w.isMaximized());
    QStringList menu;
    for (QAction *a : w.kindMenu->actions())
        menu << a->text();
    // Names and order both have to match.
    EXPECT_EQ(menu, velmora::reports::DeliveryStatistics::kindNames());

    // The % is a wildcard: both plates start with 粤, so all four notes with lines are counted.
    w.cpEdit->setText(u"粤%"_s);
    choose(w, ByPlate);
    EXPECT_EQ(w.kind(), ByPlate);
    EXPECT_FALSE(w.Ptype->isVisible());
    // The plates come in the field 客户名称; just its title changes.
    EXPECT_EQ(shownFields(w.tjgrid), (QStringList{u"客户名称"_s, u"金额"_s}));
    EXPECT_EQ(w.tjgrid->column(u"客户名称"_s)->shownTitle(), u"送货车牌"_s);
    EXPECT_EQ(w.tjgrid->footerDisplayText(u"金额"_s), u"165"_s);
    // The chart follows: a bar per plate, the largest first.
    ASSERT_TRUE(w.chart()->isVisible());
    EXPECT_EQ(w.chart()->data().categories, (QStringList{u"粤B2"_s, u"粤A1"_s}));
    // 粤B2 has 30 + 100 from N2 and N4, 粤A1 has 20 + 15 from N1 and N3.
    EXPECT_EQ(w.chart()->data().series.first().values, (QVector<double>{130, 35}));

    // After a plate report the statement titles the name column 客户名称 again; a plain
    // name matches that customer only. Notes of no kind of chart hide it.
    w.khedit->setText(u"甲公司"_s);
    choose(w, Statement);
    // N3 belongs to 甲公司分店 and is left out, as the name has no wildcard. The plate filter is still
    // set but matches both notes.
    EXPECT_EQ(column(w.tjgrid, u"送货单号"_s), (QStringList{u"N1"_s, u"N2"_s}));
    EXPECT_EQ(w.tjgrid->column(u"客户名称"_s)->shownTitle(), u"客户名称"_s);
    EXPECT_FALSE(w.tjgrid->isColumnVisible(u"月份"_s));
    EXPECT_FALSE(w.tjgrid->isColumnVisible(u"名称"_s));
    EXPECT_TRUE(w.tjgrid->isColumnVisible(u"散数"_s));
    EXPECT_EQ(w.tjgrid->column(u"散数"_s)->shownTitle(), u"出片费"_s);
    // 20 from N1 and 30 from N2.
    EXPECT_EQ(w.tjgrid->footerDisplayText(u"金额"_s), u"50"_s);
    EXPECT_FALSE(w.chart()->isVisible());
    // A kind without a chart disables the box as well, so the chart cannot be switched on for it.
    EXPECT_FALSE(w.chartChk->isEnabled());
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();
}

// Every step after the first run is refused or ignored, so the two rows of that run must still be
// there at the end.
TEST_F(ReportWindowsTest, ARefusalKeepsThePreviousResultAndNoKindRunsNothing)
{
    Ttj_Form w(db());
    open(w);
    w.khedit->setText(u"甲公司"_s);
    choose(w, Statement);
    ASSERT_EQ(w.tjgrid->rowCount(), 2);
    const QStringList statementColumns = shownFields(w.tjgrid);

    // With no customer the customer kind is refused; % would be needed to ask for all of them.
    w.khedit->clear();
    choose(w, ByCustomer);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::Warning);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.lastText(), u"客户不能为空!"_s);
    EXPECT_EQ(w.kind(), ByCustomer) << "the kind is set even when its run is refused";
    EXPECT_EQ(w.tjgrid->rowCount(), 2);
    EXPECT_EQ(shownFields(w.tjgrid), statementColumns);
    // The kind set for the next run and the kind of the rows in the grid are kept apart, and a
    // refusal changes just the first.
    EXPECT_EQ(w.resultKind(), velmora::reports::StatKind::Statement);

    // Only one date: the month kinds refuse; a date that is no date names its field.
    w.fedit->setText(u"2009-12-01"_s);
    // The kind is still the customer one, so this run fails on the missing customer before any
    // date matters. It is the second message.
    QTest::mouseClick(w.tbtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), u"客户不能为空!"_s);
    choose(w, ByMonth);
    EXPECT_EQ(dialogs.lastText(), u"日期不能为空!"_s);
    // Month 13 and day 45 cannot be parsed, yet the box is not empty, so the message must differ
    // from the one for a missing date.
    w.tedit->setText(u"2024-13-45"_s);
    choose(w, ByMonth);
    // One refusal by the customer kind, one by 确定, and two by the month kind.
    EXPECT_EQ(dialogs.count(), 4);
    EXPECT_NE(dialogs.lastText(), u"日期不能为空!"_s);
    EXPECT_EQ(w.tjgrid->rowCount(), 2);

    // No kind, or the printed statement's: 确定 does nothing.
    for (const QString &kind : {QString(), u"对账单"_s}) {
        w.setKind(kind);
        QTest::mouseClick(w.tbtn, Qt::LeftButton);
    }
    // Still four: these two kinds are passed over without a message, unlike a refused run.
    EXPECT_EQ(dialogs.count(), 4);
    EXPECT_EQ(w.tjgrid->rowCount(), 2);
}

// The window object lives through the whole test; closing hides it, and showing it again must keep
// its kind, filters and rows while the calendars start afresh.
TEST_F(ReportWindowsTest, TheKindFiltersAndResultSurviveReopeningAndThePickersAreReset)
{
    Ttj_Form w(db());
    open(w);
    w.khedit->setText(u"甲公司"_s);
    w.hpedit->setText(u"海报"_s);
    choose(w, Statement);
    // The customer alone would give N1 and N2; the product 海报 leaves N2.
    ASSERT_EQ(column(w.tjgrid, u"送货单号"_s), QStringList{u"N2"_s});
    QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());

    // Moved far from its default, so that the reset on showing can be seen.
    w.filterField(u"fedit"_s)->setCalendarDate(QDate(2000, 1, 1));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.kind(), Statement);
    EXPECT_EQ(w.khedit->text(), u"甲公司"_s);
    EXPECT_EQ(column(w.tjgrid, u"送货单号"_s), QStringList{u"N2"_s}) << "opening runs nothing";
    // The calendars open on the last 30 days up to today.
    EXPECT_EQ(w.filterField(u"fedit"_s)->calendarDate(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(w.filterField(u"tedit"_s)->calendarDate(), QDate::currentDate());
    EXPECT_TRUE(w.fedit->text().isEmpty()) << "the pickers never touch the boxes";
    EXPECT_FALSE(w.fedit->testAttribute(Qt::WA_InputMethodEnabled)) << "dates are typed in figures";
    EXPECT_TRUE(w.khedit->testAttribute(Qt::WA_InputMethodEnabled)) << "names are typed in Chinese";

    // The drop-downs offer the saved values.
    QTest::mouseClick(w.skh, Qt::LeftButton);
    // The list is compared with a fresh lookup after the click on the arrow. The function needs no
    // prefix, as it is found through the namespace of its arguments.
    EXPECT_EQ(w.filterField(u"khedit"_s)->items(), lookupValues(db(), velmora::reports::Lookup::Customer));
    EXPECT_TRUE(w.filterField(u"khedit"_s)->items().contains(u"乙公司"_s));
    // The click left the list open, so it is closed before the window goes.
    w.filterField(u"khedit"_s)->listPopup()->hide();
}

TEST_F(ReportWindowsTest, ALongResultIsReadInPagesWithSumsOverTheWhole)
{
    Ttj_Form w(db());
    // Set before the first run, so that five rows need three reads of 2, 2 and 1.
    w.pages()->setPageSize(2);
    open(w);
    choose(w, Statement);
    ASSERT_EQ(w.tjgrid->rowCount(), 2);
    EXPECT_FALSE(w.pages()->allLoaded());
    EXPECT_EQ(w.tjgrid->footerDisplayText(u"金额"_s), u"165"_s) << "the sum covers rows not read yet";
    // Moving to the last row read fetches the next page.
    w.tjgrid->setCurrent(1);
    EXPECT_EQ(w.tjgrid->rowCount(), 4);
    // The third page has one row, fewer than the page size, which marks the result as complete.
    w.tjgrid->setCurrent(3);
    ASSERT_EQ(w.tjgrid->rowCount(), 5);
    EXPECT_TRUE(w.pages()->allLoaded());
    // Sorted because the check is for lost or repeated notes, not for their order.
    QStringList numbers = column(w.tjgrid, u"送货单号"_s);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{u"N1"_s, u"N2"_s, u"N3"_s, u"N4"_s, u"N5"_s}))
        << "no row twice, none lost";

    // The chart of a grouped kind covers the whole result, not the page read: the month
    // kind adds the same month of different years.
    w.pages()->setPageSize(1);
    w.khedit->setText(u"%"_s);
    w.fedit->setText(u"2009-12-01"_s);
    w.tedit->setText(u"2011-01-31"_s);
    choose(w, ByCustomerMonth);
    // One row has been read, yet the chart below has a series for each of three customers.
    EXPECT_EQ(w.tjgrid->rowCount(), 1);
    const ChartData &chart = w.chart()->data();
    EXPECT_EQ(chart.kind, ChartData::Kind::Lines);
    EXPECT_EQ(chart.categories, (QStringList{u"1月"_s, u"12月"_s}));
    ASSERT_EQ(chart.series.size(), 3);
    EXPECT_EQ(chart.series.at(0).name, u"乙公司"_s);
    EXPECT_EQ(chart.series.at(1).name, u"甲公司"_s);
    // No January sales, and in December 20 from 2009 plus 30 from 2010.
    EXPECT_EQ(chart.series.at(1).values, (QVector<double>{0, 50}));

    // Hidden, the chart stays hidden for the next result; shown again, it follows it.
    w.chartChk->setChecked(false);
    choose(w, ByMonth);
    EXPECT_FALSE(w.chart()->isVisible());
    w.chartChk->setChecked(true);
    EXPECT_TRUE(w.chart()->isVisible());
    EXPECT_EQ(w.chart()->data().categories, (QStringList{u"1月"_s, u"12月"_s}));
    // January adds 15 from 2010 and 100 from 2011, December 20 and 30.
    EXPECT_EQ(w.chart()->data().series.first().values, (QVector<double>{115, 50}));
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();
}

// Exporting from this window first runs the current kind with the filters as they are now, so its
// result can differ from what was on screen.
TEST_F(ReportWindowsTest, TheExportRunsTheKindAndWritesTheVisibleColumns)
{
    Ttj_Form w(db());
    open(w);
    w.cpEdit->setText(u"粤%"_s);
    choose(w, ByPlate);

    // The run refuses: its message, then the grid's content under the kind's title.
    w.cpEdit->clear();
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    // First the refusal, then the message that names the export folder: a refused run does not
    // stop the export.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.calls().at(0).text, u"送货车牌不能为空!"_s);
    EXPECT_TRUE(dialogs.lastText().contains(QDir::toNativeSeparators(m_exports.path())));
    velmora::office::Sheet sheet = exported(ByPlate);
    // The sheet carries the titles shown, not the field names, hence 送货车牌 for the field 客户名称.
    EXPECT_EQ(sheet.columns, (QStringList{u"送货车牌"_s, u"金额"_s}));
    EXPECT_EQ(sheet.rows.size(), 2);

    // After a statement print the kind is 对账单: its rows under that title, 名称 included.
    w.khedit->setText(u"甲公司"_s);
    // Called directly, without a preview: it runs the statement for the customer and leaves 对账单 as
    // the kind.
    ASSERT_TRUE(w.QueryStatementForPrint());
    EXPECT_EQ(w.kind(), u"对账单"_s);
    // 确定 ignores this kind, but the export does run it.
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    sheet = exported(u"对账单"_s);
    EXPECT_TRUE(sheet.columns.contains(u"名称"_s));
    EXPECT_FALSE(sheet.columns.contains(u"月份"_s));
    EXPECT_EQ(sheet.columns.first(), u"日期"_s);
    EXPECT_EQ(sheet.rows.size(), 2);
    // The second export adds one message, with no refusal before it.
    EXPECT_EQ(dialogs.count(), 3);
}

TEST_F(ReportWindowsTest, TheStatementPrintPreviewsTheStatementAndSetsTheKind)
{
    Ttj_Form w(db());
    // Set before the click, as the preview needs the layout from this folder.
    w.setTemplatesDir(templates());
    open(w);
    w.khedit->setText(u"甲公司"_s);
    // Applied as a filter, this product would leave N2 alone; the rows checked below show that the
    // statement ignores it.
    w.hpedit->setText(u"海报"_s);
    EXPECT_GE(previewPages(w.BitBtn5), 1);
    EXPECT_EQ(w.kind(), u"对账单"_s);
    EXPECT_EQ(column(w.tjgrid, u"送货单号"_s), (QStringList{u"N1"_s, u"N2"_s}))
        << "the product is not applied";
    EXPECT_TRUE(w.tjgrid->isColumnVisible(u"名称"_s));

    // Without the layout the preview opens empty, and nothing is said.
    QTemporaryDir empty;
    w.setTemplatesDir(empty.path());
    // 0 means that the preview opened without pages; -1 would mean that it did not open.
    EXPECT_EQ(previewPages(w.BitBtn5), 0);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();
}

TEST_F(ReportWindowsTest, TheChartIsCopiedAndSavedAsAPicture)
{
    Ttj_Form w(db());
    open(w);
    EXPECT_FALSE(w.chart()->copyButton()->isEnabled()) << "nothing to copy before a result";
    w.cpEdit->setText(u"粤%"_s);
    choose(w, ByPlate);
    ASSERT_TRUE(w.chart()->copyButton()->isEnabled());
    // Emptied first, so that an image found afterwards must come from this click.
    QApplication::clipboard()->clear();
    QTest::mouseClick(w.chart()->copyButton(), Qt::LeftButton);
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    const QString path = QDir(m_exports.path()).filePath(u"车牌"_s); // the suffix is added
    // The answer has to be ready before the click, which asks for a file name straight away.
    dialogs.answerSaveFile(path);
    QTest::mouseClick(w.chart()->saveButton(), Qt::LeftButton);
    const QImage saved(path + u".png"_s);
    EXPECT_FALSE(saved.isNull());
    EXPECT_GE(saved.width(), 300);
    // The file dialog is the sole entry: neither copying nor saving shows a message.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::SaveFile);
}

// "选择报表&T" and "确定 &T" share Alt+T in one panel: the key moves the focus from one to
// the other, Enter or Space runs the focused one; the kind that 确定 runs is shown beside it.
TEST_F(ReportWindowsTest, AltTMovesBetweenItsTwoCommandsAndTheKindIsShown)
{
    // Sets up the handling of shared shortcuts for the whole application; the focus moves checked
    // below depend on it.
    velmora::ui::AcceleratorArbiter::install(*qApp);
    Ttj_Form w(db());
    open(w);
    EXPECT_EQ(w.kindLabel->text(), u"当前报表：未选择，请按“选择报表”"_s);
    // Setting the kind changes the label but runs nothing, which is why the grid is still empty
    // further down.
    w.setKind(Statement);
    EXPECT_EQ(w.kindLabel->text(), u"当前报表：送货对账单"_s);
    EXPECT_TRUE(w.kindLabel->isVisible());

    w.khedit->setFocus();
    QTest::keyClick(w.khedit, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.BitBtn1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.tbtn);
    // Gives a delayed click time to arrive, so that the empty grid shows that none was sent.
    QTest::qWait(150);
    EXPECT_EQ(w.tjgrid->rowCount(), 0) << "moving the focus runs nothing";
    EXPECT_FALSE(w.kindMenu->isVisible());
    QTest::keyClick(w.tbtn, Qt::Key_Return);
    // No filter is set, so all five notes are listed, N5 without lines among them.
    EXPECT_EQ(w.tjgrid->rowCount(), 5);

    // A further press goes back to the first button, so the two take turns.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.BitBtn1);
    QTest::keyClick(w.BitBtn1, Qt::Key_Space);
    // The menu may open after the key press has returned, so the check waits for it.
    QTRY_VERIFY(w.kindMenu->isVisible());
    // An open menu would keep taking the input, so it is closed before the test goes on.
    w.kindMenu->hide();

    // After a statement print 确定 runs nothing, and says so.
    w.setKind(u"对账单"_s);
    EXPECT_EQ(w.kindLabel->text(), u"当前报表：未选择，请按“选择报表”"_s);
}

// A long export can be cancelled from its progress box: no file is left and nothing is said.
TEST(ExportProgressTest, ACancelledExportLeavesNoFileAndNoMessage)
{
    ScriptedDialogs dialogs;
    QTemporaryDir folder;
    velmora::office::ExportOptions options;
    options.folder = folder.path();
    options.open = [](const QString &) { return false; };
    QWidget window;
    // Kept outside the closure so that the test can see how far the rows got.
    qint64 handed = 0;
    // Plays the part of a report: it hands over rows until the sink returns false and gives back
    // their number.
    const auto rows = [&](const velmora::reports::RowSink &sink) -> qint64 {
        for (handed = 0; handed < 1'000'000; ++handed) {
            // The box is looked up by its object name. If it is not there nothing is cancelled, a
            // million rows go through, and the bound below fails.
            if (handed == 2000)
                if (auto *box = window.findChild<QProgressDialog *>(u"exportProgress"_s))
                    box->cancel(); // as the user's click on 取消 would
            if (!sink({{u"n"_s, double(handed)}}))
                break;
        }
        return handed;
    };
    const QString path = velmora::reports::exportWithProgress(
        &window, u"t"_s, {{.field = u"n"_s, .number = true}}, rows, options);
    EXPECT_TRUE(path.isEmpty());
    // Cancelling need not take effect at row 2000 itself, so the bound leaves room for the next
    // check.
    EXPECT_LT(handed, 10'000) << "the rows stop once cancelled";
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dialogs.isEmpty());
}

// ---- 利润统计 -----------------------------------------------------------------------------------

TEST_F(ReportWindowsTest, ProfitRunsWithItsSumsAndChartAndExportsTheLastResult)
{
    {
        // The block ends the window's life before the test does.
        Tlrform w(db());
        open(w);
        EXPECT_EQ(w.windowTitle(), u"利润统计"_s);
        EXPECT_EQ(w.lrgrid->rowCount(), 0) << "opening runs nothing";
        EXPECT_FALSE(w.chart()->isVisible());
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        ASSERT_EQ(w.lrgrid->rowCount(), 5) << "every line of every note, and the note without lines";
        // Profit is price less purchase price, times quantity: 7 × 2, 10 × 1 and 2 × 3 give 14 +
        // 10 + 6. N4 adds nothing, since P9 has no purchase price.
        EXPECT_EQ(w.lrgrid->footerDisplayText(u"利润"_s), u"30"_s);
        // Unlike the profit, the quantity counts N4 as well: 2 + 1 + 3 + 1.
        EXPECT_EQ(w.lrgrid->footerDisplayText(u"数量"_s), u"7"_s);
        EXPECT_EQ(w.lrgrid->footerDisplayText(u"名称"_s), u"合计:"_s);
        EXPECT_EQ(w.lrgrid->column(u"折扣"_s)->shownTitle(), u"折扣%"_s);
        ASSERT_TRUE(w.chart()->isVisible());
        // 乙公司 is missing because its one line has no profit. 甲公司 has 14 + 10.
        EXPECT_EQ(w.chart()->data().categories, (QStringList{u"甲公司"_s, u"甲公司分店"_s}));
        EXPECT_EQ(w.chart()->data().series.first().values, (QVector<double>{24, 6}));

        // Filters typed, the window closed and opened again: the export writes the last result.
        w.khedit->setText(u"乙"_s);
        QTest::mouseClick(w.BitBtn7, Qt::LeftButton);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_EQ(w.lrgrid->rowCount(), 5);
        // This export writes the result already there, where the one of the delivery report runs
        // its kind again.
        QTest::mouseClick(w.BitBtn6, Qt::LeftButton);
        const velmora::office::Sheet sheet = exported(u"利润统计"_s);
        EXPECT_EQ(sheet.columns.size(), 13);
        EXPECT_EQ(sheet.columns.at(10), u"折扣%"_s);
        EXPECT_EQ(sheet.rows.size(), 5);
        EXPECT_EQ(dialogs.count(), 1);

        // The filter by containment: "乙" finds 乙公司.
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        // The typed filter takes effect with this run, and a part of the name is enough without a
        // wildcard.
        EXPECT_EQ(column(w.lrgrid, u"送货单号"_s), QStringList{u"N4"_s});
        EXPECT_EQ(w.lrgrid->footerDisplayText(u"利润"_s), QString()) << "no profit without a purchase price";
        EXPECT_TRUE(w.chart()->data().isEmpty());
    }
}

// ---- at 1024 × 768 ---------------------------------------------------------------------------------

// Whether a column of the grid lies inside the visible part of its view, wide enough for every
// figure it shows and for its sum, which must read `sum`.
void expectInView(const DataGrid *grid, const QString &field, const QString &sum)
{
    // Adds the grid and the field to each failure message, as several columns pass through the
    // same checks.
    SCOPED_TRACE(qPrintable(grid->objectName() + u' ' + field));
    ASSERT_TRUE(grid->isColumnVisible(field));
    const int c = grid->columnIndex(field);
    const auto *view = grid->view();
    // The position is relative to the visible area: it is negative for a column scrolled off to
    // the left.
    const int x = view->columnViewportPosition(c), w = view->columnWidth(c);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + w, view->viewport()->width()) << "past the right edge: " << x + w;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString figure = grid->model()->index(r, c).data(Qt::DisplayRole).toString();
        // The 8 pixels leave room for the cell's margins, so that a figure that just fits is not
        // cut short.
        EXPECT_LE(view->fontMetrics().horizontalAdvance(figure) + 8, w) << qPrintable(figure);
    }
    EXPECT_EQ(grid->footerDisplayText(field), sum);
    // The footer has its own font and margins, so the sum is measured apart from the figures.
    EXPECT_LE(grid->footer()->fontMetrics().horizontalAdvance(sum) + velmora::ui::GridFooter::TextMargins, w);
}

// With VELMORA_SCREENSHOTS=DIR set, the window as it stands goes to DIR/NAME.png for a look by eye.
void screenshot(QWidget &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    // Without the variable nothing is written; otherwise the folder is created if need be.
    if (!dir.isEmpty() && QDir().mkpath(dir))
        window.grab().save(QDir(dir).filePath(name + u".png"_s));
}

// Very long amounts put the column widths to the test: if a money column is pushed out of view or
// cuts its figures, the checks fail.
TEST_F(ReportWindowsTest, AtTenTwentyFourByStatementTheMoneyColumnsAndTheirSumsAreInView)
{
    // A year of a busy shop: one line of 123,456,789,012.50.
    records::addNote(db(), u"N6"_s, u"星光影像制作有限公司华南区分公司"_s, u"已打印"_s,
                     {{u"送货车牌"_s, u"粤B12345"_s}, {u"业务员"_s, u"王五"_s}}, QDate(2010, 6, 1));
    records::addLine(db(), u"N6"_s, 1, 1000, 123456789.0125, 0, 0,
                     {{u"名称"_s, u"户外高清写真喷绘"_s}, {u"商品编号"_s, u"P2"_s}});
    {
        Ttj_Form w(db());
        open(w);
        // open() leaves the window maximised, so it goes back to its normal state before it is
        // given a size.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 738); // maximised on a 1024 × 768 screen
        choose(w, Statement);
        // Lets the layout settle; positions and widths read earlier could be those from before the
        // run.
        QApplication::processEvents();
        ASSERT_EQ(w.tjgrid->rowCount(), 6);
        // 1000 × 123456789.0125 is 123456789012.5, and the four small notes add 165.
        expectInView(w.tjgrid, u"金额"_s, u"123456789177.5"_s);
        expectInView(w.tjgrid, u"数量"_s, u"1007"_s);
        // Prices are not summed, so the footer stays empty, but the column must still be in view.
        expectInView(w.tjgrid, u"售价"_s, QString());
        screenshot(w, u"tj-statement-1024"_s);

        // A grouped kind with its chart: the chart goes below, the amounts stay in view whole.
        w.khedit->setText(u"%"_s);
        choose(w, ByCustomer);
        QApplication::processEvents();
        ASSERT_TRUE(w.chart()->isVisible());
        // The chart has to start below the grid, since beside it the chart would take width from
        // the money columns.
        EXPECT_GE(w.chart()->geometry().top(), w.tjgrid->geometry().bottom()) << "the chart beside the grid";
        expectInView(w.tjgrid, u"金额"_s, u"123456789177.5"_s);
        screenshot(w, u"tj-customers-1024"_s);
    }
    {
        Tlrform w(db());
        open(w);
        EXPECT_LE(w.width(), 1024);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(w.chart()->isVisible());
        EXPECT_GE(w.chart()->geometry().top(), w.lrgrid->geometry().bottom()) << "the chart beside the grid";
        // The large line earns 123456789012.5 less 1000 × 20, which is 123456769012.5; the other
        // notes add 30.
        expectInView(w.lrgrid, u"利润"_s, u"123456769042.5"_s);
        expectInView(w.lrgrid, u"数量"_s, u"1007"_s);
        screenshot(w, u"lr-1024"_s);
    }
    {
        TjhdzForm w(db());
        open(w);
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 738);
        QTest::mouseClick(w.tbtn, Qt::LeftButton);
        QApplication::processEvents();
        // No purchases are stored in this test, so the chart may have nothing to show and its
        // place is checked just when it is visible.
        if (w.chart()->isVisible()) {
            EXPECT_GE(w.chart()->geometry().top(), w.tjgrid->geometry().bottom())
                << "the chart beside the grid";
        }
        const int c = w.tjgrid->columnIndex(u"金额"_s);
        // With no rows to measure, the right edge of the column is what counts.
        EXPECT_LE(w.tjgrid->view()->columnViewportPosition(c) + w.tjgrid->view()->columnWidth(c),
                  w.tjgrid->view()->viewport()->width());
    }
}

// ---- 进货对账报表 -----------------------------------------------------------------------------

TEST_F(ReportWindowsTest, ReconciliationListsEverythingUntilTheFirstRunAndExportsAFreshOne)
{
    // J3 has no lines but still takes a row of its own, so the list has four rows: two for J1 and
    // one each for J2 and J3.
    const struct {
        QString number, supplier;
        QDate date;
        QList<std::pair<QString, double>> lines; // product, amount
    } notes[] = {
        {u"J1"_s, u"B纸业"_s, QDate(2024, 5, 1), {{u"相纸"_s, 100}, {u"墨水"_s, 40}}},
        {u"J2"_s, u"A纸业"_s, QDate(2024, 5, 2), {{u"相纸"_s, 60}}},
        {u"J3"_s, u"A纸业"_s, QDate(2024, 5, 3), {}},
    };
    for (const auto &n : notes) {
        records::insertRow(db(), u"purM"_s,
                           {{u"单据编号"_s, n.number}, {u"供应商"_s, n.supplier}, {u"日期"_s, n.date}});
        for (const auto &[product, amount] : n.lines)
            records::insertRow(
                db(), u"purD"_s,
                {{u"单据编号"_s, n.number}, {u"名称"_s, product}, {u"数量"_s, 1}, {u"金额"_s, amount}},
                u"ID"_s);
    }

    TjhdzForm w(db());
    // Building the window reads nothing; the rows come when it is shown.
    EXPECT_EQ(w.tjgrid->rowCount(), 0);
    open(w);
    EXPECT_EQ(w.windowTitle(), u"进货对账报表"_s);
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.ordered());
    EXPECT_EQ(column(w.tjgrid, u"单据编号"_s).first(), u"J1"_s) << "the store's own order before a run";
    EXPECT_EQ(w.tjgrid->rowCount(), 4);
    // 100 + 40 + 60; J3 has no amount to add.
    EXPECT_EQ(w.tjgrid->footerDisplayText(u"金额"_s), u"200"_s);
    EXPECT_EQ(w.tjgrid->footerDisplayText(u"单位"_s), u"合计："_s);

    // The chart: the amount per supplier, the largest first.
    ASSERT_TRUE(w.chart()->isVisible());
    EXPECT_EQ(w.chart()->data().title, u"各供应商进货金额"_s);
    EXPECT_EQ(w.chart()->data().categories, (QStringList{u"B纸业"_s, u"A纸业"_s}));
    // B纸业 has 100 + 40 from J1, A纸业 60 from J2.
    EXPECT_EQ(w.chart()->data().series.first().values, (QVector<double>{140, 60}));

    QTest::mouseClick(w.tbtn, Qt::LeftButton);
    EXPECT_TRUE(w.ordered());
    // A run sorts by supplier, which puts the notes of A纸业 before J1, although J1 came first until
    // now.
    EXPECT_EQ(column(w.tjgrid, u"单据编号"_s), (QStringList{u"J2"_s, u"J3"_s, u"J1"_s, u"J1"_s}));
    w.hpedit->setText(u"相纸"_s);
    QTest::mouseClick(w.tbtn, Qt::LeftButton);
    // With 相纸 alone, B纸业 loses the 40 for 墨水.
    EXPECT_EQ(w.chart()->data().series.first().values, (QVector<double>{100, 60})) << "follows the run";
    w.chartChk->setChecked(false);
    EXPECT_FALSE(w.chart()->isVisible());
    w.chartChk->setChecked(true);
    w.hpedit->clear();

    // The supplier statement shows a fresh run too.
    w.setTemplatesDir(templates());
    // Typed without pressing 确定, so the single row found afterwards must come from the run that
    // the preview makes.
    w.hpedit->setText(u"墨水"_s);
    EXPECT_GE(previewPages(w.BitBtn5), 1);
    EXPECT_EQ(column(w.tjgrid, u"名称"_s), QStringList{u"墨水"_s});
    w.hpedit->clear();

    // The export runs again with the texts as they are now.
    w.gyedit->setText(u"B纸业"_s);
    // 确定 was not pressed after the supplier was typed; the export itself has to pick it up.
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    const velmora::office::Sheet sheet = exported(u"进货对账表"_s);
    EXPECT_EQ(sheet.columns.size(), 16);
    EXPECT_EQ(sheet.rows.size(), 2);
    // The grid shows the run made for the export, the two lines of J1, and not the earlier rows.
    EXPECT_EQ(w.tjgrid->rowCount(), 2);
    EXPECT_EQ(w.tjgrid->footerDisplayText(u"金额"_s), u"140"_s);
    // Runs, chart and preview have said nothing; the one message comes from the export.
    EXPECT_EQ(dialogs.count(), 1);
}

} // namespace
