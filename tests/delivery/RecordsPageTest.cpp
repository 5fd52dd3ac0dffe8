// The records page: filter boxes driving the query, paging and sorting the note list,
// row colours, the state menu, the line commands and the reprint, through the widgets.
#include "delivery/RecordsPage.h"
#include "core/QStringPrinter.h"
#include "data/Database.h"
#include "delivery/RecordsFilterPanel.h"
#include "delivery/RecordsLinesPanel.h"
#include "delivery/RecordsTestData.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/FilterField.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/HistoryPanel.h"
#include "ui/RowTableModel.h"
#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using velmora::delivery::RecordsPage;
using velmora::delivery::Reprint;
using velmora::test::ScriptedDialogs;
using velmora::ui::DataGrid;
using Kind = velmora::test::ScriptedDialogs::Kind;
namespace rec = velmora::test::records;

namespace {

// Drives the page through its own widgets and compares what the grids show with what the tables
// hold. The page is built on the first call of page(), so notes added before that are there when
// it first queries, while notes added later need a query or a refresh to be listed.
class RecordsPageTest : public velmora::test::WindowTest {
  protected:
    // The scripted dialogs are in place before a page exists, so a question asked while it opens
    // gets an answer too and does not block the test.
    void SetUpWindow() override { m_dialogs = std::make_unique<ScriptedDialogs>(); }
    void TearDownWindow() override
    {
        // The page goes first, while the scripted dialogs are still there to take whatever it may
        // ask on closing.
        m_page.reset();
        m_dialogs.reset();
    }

    // Builds the page once and then returns the same one. The session is set before activate, so
    // the page already knows its user's role when it starts, and the window must be active because
    // several tests check the keyboard focus.
    RecordsPage &page()
    {
        if (!m_page) {
            m_page = std::make_unique<RecordsPage>(db());
            m_page->setSession(velmora::test::sessionFor(u"操作"_s));
            m_page->resize(1200, 800);
            m_page->show();
            QApplication::setActiveWindow(m_page.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
            m_page->activate();
        }
        return *m_page;
    }
    ScriptedDialogs &dialogs() { return *m_dialogs; }

    // Writes the note straight into the store, past the page, and returns its rid. Further
    // columns, such as a date or a total, go into more.
    qint64 note(const QString &number, const QString &customer = u"客户"_s,
                const QString &state = u"未打印"_s, const QVariantMap &more = {})
    {
        return rec::addNote(db(), number, customer, state, more);
    }
    // One column of the rows in the grid, in the order shown. Rows not yet read from the store are
    // missing here, which the paging test relies on.
    QStringList shown(const QString &field = u"送货单号"_s)
    {
        QStringList out;
        for (const QVariantMap &row : page().shdgrid->rows())
            out << row.value(field).toString();
        return out;
    }
    void clickTitle(DataGrid *grid, const QString &field)
    {
        auto *header = grid->header();
        const int i = grid->columnIndex(field);
        // Ten pixels in from the left edge, to hit the title and not the border by which a column
        // is resized.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(i) + 10, header->height() / 2));
    }
    void selectNote(const QString &number)
    {
        const int row = int(shown().indexOf(number));
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with the note that was current before.
        ASSERT_GE(row, 0) << number.toStdString();
        page().shdgrid->setCurrent(row);
    }
    // The footer's sum, once the pause after the last query has passed.
    QString footerTotal()
    {
        // The sum is queried separately and later than the rows, so reading the footer at once
        // would find it empty or out of date.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page().totalPending(); }, 5000));
        return page().shdgrid->footerDisplayText(u"总金额"_s);
    }
    // Read from the table, so it shows what was written and not just what the grid displays.
    QString stateOf(qint64 rid) { return rec::valueOf(db(), u"shd"_s, u"状态"_s, rid).toString(); }
    // Types into a line cell as the user does: the grid stores it as a user edit.
    void typeInto(int row, const QString &field, const QVariant &value)
    {
        DataGrid *grid = page().linesPanel()->cpgrid;
        const QModelIndex index = grid->model()->index(row, grid->columnIndex(field));
        // Goes through the model with the edit role and opens no cell editor. Tests of refused
        // input have to use a real editor instead.
        ASSERT_TRUE(grid->model()->setData(index, value, Qt::EditRole)) << field.toStdString();
    }

  private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<RecordsPage> m_page;
};

TEST_F(RecordsPageTest, ControlsCarryTheirNamesCaptionsAndAccessibleNames)
{
    const QList<std::pair<QString, QString>> boxes = {
        {u"locedit"_s, u"智能查询"_s}, {u"rqedit"_s, u"日期从"_s},   {u"TqEdit"_s, u"日期到"_s},
        {u"skedit"_s, u"收款方式"_s},  {u"khedit"_s, u"客户名称"_s}, {u"cpedit"_s, u"车牌"_s},
        {u"ywedit"_s, u"业务员"_s},    {u"ztedit"_s, u"状态"_s},     {u"qhedit"_s, u"签回人"_s},
        {u"kdedit"_s, u"开单人"_s},
    };
    // findChild looks for the object name, so renaming a widget fails here just as changing its
    // label does.
    for (const auto &[name, label] : boxes) {
        auto *edit = page().findChild<QLineEdit *>(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        EXPECT_EQ(edit->accessibleName(), label);
    }
    for (const QString &name :
         {u"sfd"_s, u"std"_s, u"skloc"_s, u"skh"_s, u"scp"_s, u"syw"_s, u"szt"_s, u"sqh"_s, u"skd"_s})
        EXPECT_NE(page().findChild<QToolButton *>(name), nullptr) << name.toStdString();
    EXPECT_EQ(page().Panel9->BitBtn6->text(), u"送货单操作 &E"_s);
    EXPECT_EQ(page().Panel9->BitBtn7->text(), u"送货单打印&P"_s);
    EXPECT_EQ(page().shdgrid->toolTip(), u"按 每栏标题 可以排序"_s);
    // Object name, caption and position are compared together, so a moved entry fails as well as a
    // renamed one.
    QStringList menu;
    for (QAction *a : page().editztMENU->actions())
        menu << a->objectName() + u'=' + a->text();
    EXPECT_EQ(menu,
              (QStringList{u"MenuItem1=未打印 &W"_s, u"MenuItem2=已打印 &Y"_s, u"MenuItem3=已签回 &Q"_s,
                           u"N17=已过账 &G"_s, u"YI1=已收款 &S"_s, u"N18=已作废 &F"_s, u"N19=删除   &D"_s}));
    QStringList lines;
    for (QAction *a : page().linesPanel()->mxxgpop->actions())
        lines << a->objectName() + u'=' + a->text();
    EXPECT_EQ(lines, (QStringList{u"N27=增加"_s, u"N25=修改"_s, u"N26=删除"_s}));

    // The note list: nineteen columns titled with their field names; the line grid's layout.
    EXPECT_EQ(page().shdgrid->columns().size(), 19);
    EXPECT_EQ(page().shdgrid->column(u"总金额"_s)->shownTitle(), u"总金额"_s);
    DataGrid *cp = page().linesPanel()->cpgrid;
    // Hidden columns count too: 税率 is one of the nineteen although it is not visible.
    EXPECT_EQ(cp->columns().size(), 19);
    EXPECT_EQ(cp->column(u"类别"_s)->shownTitle(), u"出片尺寸"_s);
    EXPECT_FALSE(cp->isColumnVisible(u"税率"_s));
    EXPECT_TRUE(cp->isColumnVisible(u"散数单价"_s));
    // The lines open for editing only through the commands of their menu.
    EXPECT_TRUE(cp->isReadOnly());
}

TEST_F(RecordsPageTest, TypingInAnyBoxRunsTheQueryAndDatesWaitUntilTheyRead)
{
    note(u"0001"_s, u"Alpha"_s, u"未打印"_s, {{u"日期2"_s, QDate(2024, 5, 2)}});
    note(u"0002"_s, u"beta"_s, u"已打印"_s, {{u"日期2"_s, QDate(2024, 5, 3)}});
    note(u"0003"_s, u"Gamma"_s, u"已收款"_s, {{u"日期2"_s, QDate(2024, 5, 4)}});
    // Without a sort the newest number comes first; the lists expected below follow this order.
    EXPECT_EQ(shown(), (QStringList{u"0003"_s, u"0002"_s, u"0001"_s}));

    page().Panel9->khedit->setText(u"a"_s); // every name holds an "a", whatever its case
    EXPECT_EQ(shown().size(), 3);
    // Found in Alpha although the case differs, and in neither of the other names.
    page().Panel9->khedit->setText(u"AL"_s);
    EXPECT_EQ(shown(), QStringList{u"0001"_s});
    page().Panel9->khedit->clear();

    // One end alone: no range.
    QTest::keyClicks(page().Panel9->rqedit, u"2024-05-03"_s);
    // The start date alone would have removed 0001, dated 2 May; that it is still listed shows
    // that no range applies yet.
    EXPECT_EQ(shown().size(), 3);
    // Enter moves on to the other end.
    page().Panel9->rqedit->setFocus();
    QTest::keyClick(page().Panel9->rqedit, Qt::Key_Return);
    EXPECT_TRUE(page().Panel9->TqEdit->hasFocus());
    // A date being typed does not yet count; once it reads, the range applies.
    QTest::keyClicks(page().Panel9->TqEdit, u"2024-05-0"_s);
    // The text up to here is no date, so the list is not narrowed, and no warning disturbs the
    // user in the middle of typing.
    EXPECT_EQ(shown().size(), 3);
    EXPECT_TRUE(dialogs().isEmpty());
    QTest::keyClicks(page().Panel9->TqEdit, u"4"_s);
    // Both ends belong to the range: 0002 lies on the first day, 3 May, and 0003 on the last, 4
    // May.
    EXPECT_EQ(shown(), (QStringList{u"0003"_s, u"0002"_s}));

    // An unreadable date is warned about when its box is left; the list stays as it was.
    page().Panel9->TqEdit->setText(u"2024-13-01"_s);
    EXPECT_TRUE(dialogs().isEmpty());
    // setText does not emit this signal, so it is sent by hand to stand for leaving the box.
    Q_EMIT page().Panel9->TqEdit->editingFinished();
    ASSERT_EQ(dialogs().count(), 1);
    EXPECT_EQ(dialogs().last().kind, Kind::Warning);
    EXPECT_EQ(dialogs().last().caption, u"信息"_s);
    EXPECT_EQ(dialogs().lastText(), u"日期格式不正确: 2024-13-01"_s);
    EXPECT_EQ(shown(), (QStringList{u"0003"_s, u"0002"_s}));
    page().Panel9->locedit->setText(u"x"_s); // once per unreadable text
    EXPECT_EQ(dialogs().count(), 1);

    // Clearing this end lifts the range, but the x in locedit still filters and fits no note. The
    // list fills again only when that box is cleared as well.
    page().Panel9->TqEdit->clear();
    EXPECT_EQ(shown(), QStringList{});
    page().Panel9->locedit->clear();
    EXPECT_EQ(shown().size(), 3);
}

// A first page slow to come leaves the list empty and saying so while the user goes on; only the
// last query's rows are listed, and a refresh that waits keeps its note current.
TEST_F(RecordsPageTest, ASlowFirstPageComesWhileTheUserGoesOnAndOnlyTheLastQueryIsListed)
{
    note(u"0001"_s, u"Alpha"_s);
    const qint64 beta = note(u"0002"_s, u"beta"_s);
    note(u"0003"_s, u"Gamma"_s);
    EXPECT_EQ(shown().size(), 3);
    // Set after the page has opened and listed its notes, so only the queries from here on are
    // made to wait.
    RecordsPage::setQuickPageMs(-1); // every first page comes later
    // The setting is static and would slow the tests that follow. The pointer to this is never
    // used; it is there because a unique_ptr calls its deleter only when it is not null. The value
    // is thus put back even when an ASSERT leaves the test early.
    const std::unique_ptr<void, void (*)(void *)> restore(
        this, [](void *) { RecordsPage::setQuickPageMs(RecordsPage::QuickPageMs); });
    const auto listed = [this] { return QTest::qWaitFor([this] { return !page().pagePending(); }, 5000); };

    page().Panel9->khedit->setText(u"AL"_s);
    // Nothing has run the event loop since the text was set, so the page cannot have arrived yet.
    EXPECT_TRUE(page().pagePending());
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_EQ(page().shdgrid->footerDisplayText(u"送货单号"_s), u"正在查询……"_s);
    page().Panel9->khedit->setText(u"Gam"_s); // the next key drops the query before it
    ASSERT_TRUE(listed());
    EXPECT_EQ(shown(), QStringList{u"0003"_s});
    EXPECT_TRUE(page().shdgrid->footerDisplayText(u"送货单号"_s).isEmpty());
    QTest::qWait(50); // what the dropped query read, if it came at all, is not listed
    EXPECT_EQ(shown(), QStringList{u"0003"_s});

    page().Panel9->khedit->clear();
    ASSERT_TRUE(listed());
    // The note is made current before the refresh, which empties the list for a while. The check
    // of currentNoteKey shows that the page finds the note again by its key once the rows are
    // back.
    selectNote(u"0002"_s);
    page().refresh();
    ASSERT_TRUE(listed());
    EXPECT_EQ(shown().size(), 3);
    EXPECT_EQ(page().currentNoteKey(), beta);
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(RecordsPageTest, DropDownsOfferTheUsedValuesAndPickingFillsTheBox)
{
    note(u"0001"_s, u"乙"_s, u"已打印"_s, {{u"业务员"_s, u"王"_s}});
    note(u"0002"_s, u"甲"_s, u"未打印"_s, {{u"业务员"_s, u"李"_s}});
    velmora::ui::FilterField *field = page().Panel9->filterField(u"ywedit"_s);
    // Sorted by value and not by note: 李 comes from the second note, 王 from the first.
    EXPECT_EQ(field->items(), (QStringList{u"李"_s, u"王"_s}));
    // Read when wanted, and again only once the lists are marked out of date (a note saved).
    note(u"0003"_s, u"丙"_s, u"作废"_s, {{u"业务员"_s, u"张"_s}});
    // 张 is missing although the note is stored, because the list was read before and is kept.
    EXPECT_EQ(field->items(), (QStringList{u"李"_s, u"王"_s}));
    page().reloadLists();
    // reloadLists only marks the list; the reading is left to the next call of items().
    EXPECT_TRUE(field->isStale());
    EXPECT_EQ(field->items(), (QStringList{u"李"_s, u"王"_s, u"张"_s}));
    page().setDefaultDateRange(QDate(2024, 5, 31));
    // From the day given the range starts at the first of its month, so 31 May gives 1 to 31 May.
    // Only the calendars take it over: the boxes stay empty, and the list is not filtered by date.
    EXPECT_EQ(page().Panel9->filterField(u"rqedit"_s)->calendarDate(), QDate(2024, 5, 1));
    EXPECT_EQ(page().Panel9->filterField(u"TqEdit"_s)->calendarDate(), QDate(2024, 5, 31));
    EXPECT_TRUE(page().Panel9->rqedit->text().isEmpty());

    field->setText(u"王"_s);
    EXPECT_EQ(shown(), QStringList{u"0001"_s});
    page().showCustomerNotes(u"甲"_s); // the tree: exactly that name, boxes untouched
    EXPECT_EQ(shown(), QStringList{u"0002"_s});
    // The box still says 王 while the note listed belongs to 李, so the choice in the tree does not
    // combine with the boxes.
    EXPECT_EQ(page().Panel9->ywedit->text(), u"王"_s);
}

TEST_F(RecordsPageTest, ClickingATitleTwiceSortsAscendingThenDescending)
{
    // 甲 occurs twice, so the order must also hold up with equal names.
    note(u"0001"_s, u"乙"_s);
    note(u"0002"_s, u"甲"_s);
    note(u"0003"_s, u"丙"_s);
    note(u"0004"_s, u"甲"_s);
    page();
    clickTitle(page().shdgrid, u"客户名称"_s);
    // Names in pinyin order: 丙 bing, 甲 jia, 乙 yi.
    EXPECT_EQ(shown(u"客户名称"_s), (QStringList{u"丙"_s, u"甲"_s, u"甲"_s, u"乙"_s}));
    EXPECT_EQ(page().shdgrid->sortMarker(u"客户名称"_s), Qt::AscendingOrder);
    clickTitle(page().shdgrid, u"客户名称"_s);
    EXPECT_EQ(shown(u"客户名称"_s), (QStringList{u"乙"_s, u"甲"_s, u"甲"_s, u"丙"_s}));
    EXPECT_EQ(page().shdgrid->sortMarker(u"客户名称"_s), Qt::DescendingOrder);
    // 总金额 is no sort button; the next query loads in its own order again.
    clickTitle(page().shdgrid, u"总金额"_s);
    EXPECT_EQ(page().shdgrid->sortMarker(u"客户名称"_s), Qt::DescendingOrder);
    // Each number holds a 0, so this text keeps all four notes and only the order can change.
    page().Panel9->locedit->setText(u"0"_s);
    EXPECT_EQ(shown(), (QStringList{u"0004"_s, u"0003"_s, u"0002"_s, u"0001"_s}));
    // The marker goes together with the sort; left in place it would announce an order that the
    // list no longer has.
    EXPECT_EQ(page().shdgrid->sortMarker(u"客户名称"_s), std::nullopt);
}

TEST_F(RecordsPageTest, ALongListIsReadAPageAtATimeAndSortedWhole)
{
    // More than one page but less than two, so that a single further read completes the list.
    const int count = RecordsPage::PageSize + 50;
    {
        // One transaction around the many inserts. It is committed and its block closed before the
        // page opens and reads.
        velmora::data::Database::Transaction tx(db());
        // The numbers have five digits, so their order as text is their order by value. The names
        // run through (i × 7) % 13, giving 00, 07, 01, 08 and so on: thirteen names, each shared
        // by many notes and not in the order of the numbers.
        for (int i = 0; i < count; ++i)
            note(u"%1"_s.arg(i, 5, 10, QChar(u'0')), u"客户%1"_s.arg((i * 7) % 13, 2, 10, QChar(u'0')),
                 u"未打印"_s, {{u"总金额"_s, 2.5}});
        tx.commit();
    }
    EXPECT_EQ(page().shdgrid->rowCount(), RecordsPage::PageSize);
    EXPECT_FALSE(page().allLoaded());
    // The footer sums every note, read or not.
    EXPECT_EQ(page().shdgrid->footerDisplayText(u"总金额"_s), QString()); // read when typing pauses
    // 2.5 for each of the 250 notes, although only the first page of them has been read.
    EXPECT_EQ(footerTotal(), u"625"_s);
    EXPECT_EQ(page().shdgrid->footerDisplayText(u"状态"_s), u"合计："_s);

    // Sorting while part is read: the whole list sorted, read from its start.
    clickTitle(page().shdgrid, u"客户名称"_s);
    // Back to one page: the sort is a new query over the whole list, not a reordering of the rows
    // already read.
    EXPECT_EQ(page().shdgrid->rowCount(), RecordsPage::PageSize);
    EXPECT_EQ(page().shdgrid->sortMarker(u"客户名称"_s), Qt::AscendingOrder);
    EXPECT_EQ(page().shdgrid->value(0, u"客户名称"_s).toString(), u"客户00"_s);

    // Scrolling to the end reads the rest.
    QScrollBar *bar = page().shdgrid->view()->verticalScrollBar();
    // Moving the bar to its end is what makes the page read on; the rows are there when the call
    // returns.
    bar->setValue(bar->maximum());
    EXPECT_EQ(page().shdgrid->rowCount(), count);
    EXPECT_TRUE(page().allLoaded());
    const QStringList names = shown(u"客户名称"_s);
    QStringList sorted = names;
    // The names differ only in their two digits, so a plain comparison of the texts gives the same
    // order as the query.
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    // Many notes share a name, and the break between two pages may fall among them. Distinct
    // numbers show that no note was read twice there, and with the full count none was skipped.
    QStringList unique = shown();
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), count);
    EXPECT_EQ(page().shdgrid->sortMarker(u"客户名称"_s), Qt::AscendingOrder);
}

TEST_F(RecordsPageTest, RowsTakeTheColourOfTheirState)
{
    // An invalid QColor stands for a row without a colour of its own, as for 已收款 and for a state
    // the page does not know.
    const QList<std::pair<QString, QColor>> cases = {
        {u"未打印"_s, QColor(0xFD, 0xE2, 0xBB)},
        {u"已打印"_s, QColor(0xA6, 0xCA, 0xF0)},
        {u"已签回"_s, QColor(0xC0, 0xDC, 0xC0)},
        {u"已过账"_s, QColor(0xFB, 0xD9, 0x51)},
        {u"已作废"_s, QColor(0x80, 0x80, 0x80)},
        {u"已收款"_s, QColor()},
        {u"别的"_s, QColor()},
    };
    int n = 0;
    for (const auto &[state, colour] : cases)
        note(u"%1"_s.arg(n++), u"客户"_s, state);
    page();
    // The grid has its own order, so the expected colour is looked up by the row's state and not
    // by position.
    for (int row = 0; row < page().shdgrid->rowCount(); ++row) {
        const QString state = page().shdgrid->value(row, u"状态"_s).toString();
        for (const auto &[s, colour] : cases)
            if (s == state) {
                EXPECT_EQ(page().shdgrid->model()->rowBackground(row), colour) << state.toStdString();
            }
    }
    // The current row keeps its state's colour.
    const int unprinted = int(shown(u"状态"_s).indexOf(u"未打印"_s));
    page().shdgrid->setCurrent(unprinted);
    const QRect cell = page().shdgrid->view()->visualRect(page().shdgrid->model()->index(unprinted, 2));
    // The painted pixels are compared, because the model's colour would not reveal a selection
    // drawn over it.
    const QImage image = page().shdgrid->view()->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.center().y() - 3), QColor(0xFD, 0xE2, 0xBB));
}

TEST_F(RecordsPageTest, StateMenuHonoursTheRoleAndRefreshesTheRow)
{
    const qint64 rid = note(u"0001"_s, u"客户"_s, u"未打印"_s);
    page().N17->trigger(); // an operator cannot post
    ASSERT_EQ(dialogs().count(), 1);
    EXPECT_EQ(dialogs().lastText(), u"管理或财务权限才能将送货单改为已过账状态,!"_s);
    EXPECT_EQ(stateOf(rid), u"未打印"_s);

    // The new role counts at once, on the same page and for the same note.
    page().setSession(velmora::test::sessionFor(u"财务"_s));
    page().N17->trigger();
    EXPECT_EQ(stateOf(rid), u"已过账"_s);
    // The grid is checked as well as the table: the row must show the new state without a refresh
    // by the user.
    EXPECT_EQ(page().shdgrid->value(0, u"状态"_s).toString(), u"已过账"_s);
    // Signing back also records who did it and when; B is the user of the session.
    page().MenuItem3->trigger();
    EXPECT_EQ(page().shdgrid->value(0, u"签回人员"_s).toString(), u"B"_s);
    EXPECT_FALSE(page().shdgrid->value(0, u"签回时间"_s).toString().isEmpty());
    // Still the one message of the refusal, so the two permitted changes neither asked nor warned.
    EXPECT_EQ(dialogs().count(), 1);
}

TEST_F(RecordsPageTest, DeletingAsksFirstAndOnlyForAnUnprintedNote)
{
    // The totals 5 and 7 differ, so the footer tells which note is left after the deletion.
    note(u"0001"_s, u"客户"_s, u"已打印"_s, {{u"总金额"_s, 5.0}});
    const qint64 open = note(u"0002"_s, u"客户"_s, u"未打印"_s, {{u"总金额"_s, 7.0}});
    rec::addLine(db(), u"0002"_s, 1, 1, 7);
    selectNote(u"0001"_s);
    page().N19->trigger();
    EXPECT_EQ(dialogs().lastText(), u"送货单不是未打印状态，不能删除送货单!"_s);

    selectNote(u"0002"_s);
    EXPECT_EQ(page().linesPanel()->cpgrid->rowCount(), 1);
    // An answer has to be given before the command, since the dialog takes it the moment it opens.
    dialogs().answerNo();
    page().N19->trigger();
    EXPECT_EQ(shown().size(), 2);
    dialogs().answerYes();
    page().N19->trigger();
    EXPECT_EQ(dialogs().last().caption, u"提示信息"_s);
    EXPECT_EQ(dialogs().lastText(), u"您是否真的要删除这笔送货单记录吗?"_s);
    EXPECT_EQ(shown(), QStringList{u"0001"_s});
    EXPECT_EQ(footerTotal(), u"5"_s);
    // The remaining note becomes the current one and has no lines, so those of the deleted note
    // must be gone from the grid.
    EXPECT_EQ(page().linesPanel()->cpgrid->rowCount(), 0);
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shd WHERE rid = :r"_s, {{u"r"_s, open}}), 0);
}

TEST_F(RecordsPageTest, LinesOfAnUnprintedNoteAreAddedAndTheTotalFollows)
{
    note(u"0001"_s, u"客户"_s, u"已打印"_s);
    // The total agrees with the line added below, 2 × 10 = 20, so each later total can be worked
    // out from it.
    const qint64 rid = note(u"0002"_s, u"客户"_s, u"未打印"_s, {{u"总金额"_s, 20.0}});
    rec::addLine(db(), u"0002"_s, 1, 2, 10);

    selectNote(u"0001"_s);
    page().linesPanel()->N27->trigger();
    // The command is refused by the state of the note, and the grid must stay closed after it.
    EXPECT_EQ(dialogs().lastText(), u"送货单不是未打印状态，不能增加商品!"_s);
    EXPECT_TRUE(page().linesPanel()->cpgrid->isReadOnly());

    selectNote(u"0002"_s);
    page().linesPanel()->N27->trigger();
    EXPECT_FALSE(page().linesPanel()->cpgrid->isReadOnly());
    ASSERT_EQ(page().linesPanel()->cpgrid->rowCount(), 2);
    typeInto(1, u"售价"_s, 2.0);
    typeInto(1, u"散数"_s, 1.5);
    typeInto(1, u"数量"_s, 3.0);
    // 3 × (2.0 + 1.5) = 10.5, worked out in the grid as the cells are filled. With the first
    // line's 20 the footer shows 30.5 before anything is saved.
    EXPECT_DOUBLE_EQ(page().linesPanel()->cpgrid->value(1, u"金额"_s).toDouble(), 10.5);
    EXPECT_EQ(page().linesPanel()->cpgrid->footerDisplayText(u"金额"_s), u"30.5"_s);

    // Leaving the grid asks; Yes writes the line, and the note's total follows.
    dialogs().answerYes();
    // Called directly, in place of moving the focus out of the grid.
    page().cpgridExit();
    EXPECT_EQ(dialogs().lastText(), u"您修改了这笔记录,要保存吗?"_s);
    // Saving the line also rewrites the note's total and its capitals, and the note's row in the
    // upper grid follows, so all three are checked.
    EXPECT_DOUBLE_EQ(rec::valueOf(db(), u"shd"_s, u"总金额"_s, rid).toDouble(), 30.5);
    EXPECT_DOUBLE_EQ(page().shdgrid->value(page().shdgrid->currentRow(), u"总金额"_s).toDouble(), 30.5);
    EXPECT_EQ(rec::valueOf(db(), u"shd"_s, u"大写金额"_s, rid).toString(), u"人民币叁拾圆伍角整"_s);
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shdsp WHERE \"送货单号\" = '0002'"_s), 2);

    // A change declined is not written and the grid shows what is stored.
    page().linesPanel()->N25->trigger();
    typeInto(0, u"数量"_s, 9.0);
    dialogs().answerNo();
    page().cpgridExit();
    // The typed 9 is gone and the stored 2 is back, so a declined change does not linger in the
    // grid and get saved later.
    EXPECT_DOUBLE_EQ(page().linesPanel()->cpgrid->value(0, u"数量"_s).toDouble(), 2.0);

    // Entering the note list closes the lines again.
    page().shdgridEnter();
    EXPECT_TRUE(page().linesPanel()->cpgrid->isReadOnly());

    // Deleting a line asks, then the total follows.
    page().linesPanel()->cpgrid->setCurrent(1);
    dialogs().answerYes();
    page().linesPanel()->N26->trigger();
    EXPECT_EQ(dialogs().lastText(), u"您真的要删除这个商品吗?"_s);
    EXPECT_EQ(page().linesPanel()->cpgrid->rowCount(), 1);
    EXPECT_DOUBLE_EQ(rec::valueOf(db(), u"shd"_s, u"总金额"_s, rid).toDouble(), 20.0);
}

TEST_F(RecordsPageTest, EditingAFeeOrTheQuantityOfASavedLineRecomputesItsAmount)
{
    // The edited line starts at 1 × 制作费 10 = 10; a second line of 0.1 stays as it is.
    struct Case {
        const char *name;
        QString field;
        QVariant typed;
        double amount; // the line's 金额, in the grid and as stored
        double total;  // the note's 总金额 after the line is written
        QString capitals;
    };
    // The typed value changes one factor of quantity × (制作费 + 出片费 + 设计费), and the total adds the
    // second line's 0.1. The fee cases hit half a fen and go to the even neighbour: 0.125 gives
    // 0.12, 10 + 2.675 = 12.675 gives 12.68, and 10 + 0.335 = 10.335 gives 10.34.
    const Case cases[] = {
        {"the quantity", u"数量"_s, 3.0, 30.0, 30.1, u"人民币叁拾圆壹角整"_s},
        {"a return", u"数量"_s, -2.0, -20.0, -19.9, u"人民币负壹拾玖圆玖角整"_s},
        {"an emptied quantity counts 0", u"数量"_s, u""_s, 0.0, 0.1, u"人民币壹角整"_s},
        {"制作费, an exact half to the even fen", u"售价"_s, 0.125, 0.12, 0.22, u"人民币贰角贰分"_s},
        {"出片费 adds to the fees", u"散数"_s, 2.675, 12.68, 12.78, u"人民币壹拾贰圆柒角捌分"_s},
        {"设计费 adds to the fees", u"散数单价"_s, 0.335, 10.34, 10.44, u"人民币壹拾圆肆角肆分"_s},
        {"the discount never enters", u"折扣"_s, 50.0, 10.0, 10.1, u"人民币壹拾圆壹角整"_s},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A note of its own for each case, so every one starts from 10 + 0.1 = 10.1 and not from
        // the result of the case before.
        const QString number = u"L%1"_s.arg(n++);
        const qint64 rid = note(number, u"客户"_s, u"未打印"_s, {{u"总金额"_s, 10.1}});
        const qint64 line = rec::addLine(db(), number, 1, 1, 10);
        rec::addLine(db(), number, 2, 1, 0.1);
        // From the second case on the page is already open, so it has to query again before it can
        // show the new note.
        page().refresh();
        selectNote(number);
        ASSERT_EQ(page().linesPanel()->cpgrid->rowCount(), 2);

        page().linesPanel()->N25->trigger();
        typeInto(0, c.field, c.typed);
        // Checked before saving: the grid recomputes the amount itself, and the same value must
        // then be stored.
        EXPECT_DOUBLE_EQ(page().linesPanel()->cpgrid->value(0, u"金额"_s).toDouble(), c.amount);
        dialogs().answerYes();
        page().cpgridExit();
        EXPECT_DOUBLE_EQ(rec::valueOf(db(), u"shdsp"_s, u"金额"_s, line).toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(rec::valueOf(db(), u"shd"_s, u"总金额"_s, rid).toDouble(), c.total);
        EXPECT_EQ(rec::valueOf(db(), u"shd"_s, u"大写金额"_s, rid).toString(), c.capitals);
        EXPECT_DOUBLE_EQ(page().shdgrid->value(page().shdgrid->currentRow(), u"总金额"_s).toDouble(),
                         c.total);
        // Just the question whether to save. A warning about a negative or emptied quantity would
        // raise the count.
        EXPECT_EQ(dialogs().count(), 1) << dialogs().lastText().toStdString();
        dialogs().clear();
    }
}

TEST_F(RecordsPageTest, ATextTypedIntoANumberColumnIsNamed)
{
    note(u"0001"_s);
    rec::addLine(db(), u"0001"_s, 1, 2, 10);
    page().linesPanel()->N25->trigger();
    page().linesPanel()->cpgrid->setCurrent(0, u"数量"_s);
    page().linesPanel()->cpgrid->view()->setFocus();
    // Opens the real cell editor, because the text has to be judged when the editor hands it over;
    // typeInto would pass that by.
    QTest::keyClick(page().linesPanel()->cpgrid->view(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(page().linesPanel()->cpgrid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText(u"两个"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits it queued
    EXPECT_EQ(dialogs().lastText(), u"数量必须是数字!"_s);
    // The refused text does not replace the quantity, which keeps its stored value.
    EXPECT_DOUBLE_EQ(page().linesPanel()->cpgrid->value(0, u"数量"_s).toDouble(), 2.0);
}

TEST_F(RecordsPageTest, ReprintAsksForTheDeductionOnlyWhenUnprinted)
{
    // Stored with a null balance, which the deduction has to treat as 0.
    const qint64 psid = rec::addCustomer(db(), u"客户"_s, QVariant());
    const qint64 open = note(u"0001"_s, u"客户"_s, u"未打印"_s);
    rec::addLine(db(), u"0001"_s, 1, 2, 10);
    const qint64 paid = note(u"0002"_s, u"客户"_s, u"已收款"_s);
    QList<Reprint> chooser;
    // Takes the place of the print dialog and keeps what it would have been given.
    page().setReprinter([&](const Reprint &r) { chooser << r; });
    QSignalSpy reprinted(&page(), &RecordsPage::reprinted);

    selectNote(u"0001"_s);
    dialogs().answerYes();
    page().Panel9->BitBtn7->click();
    EXPECT_EQ(dialogs().lastText(), u"是否扣除预存金额?"_s);
    // Nothing less 2 × 10 = 20 leaves -20: a balance may go below zero.
    EXPECT_EQ(rec::valueOf(db(), u"cust"_s, u"预存金额"_s, psid, u"psid"_s).toDouble(), -20.0);
    ASSERT_EQ(chooser.size(), 1);
    // The record handed to the printing already has the new state, so the change happens before
    // the chooser is called.
    EXPECT_EQ(chooser.first().note.value(u"状态"_s).toString(), u"已打印"_s);
    EXPECT_EQ(chooser.first().lines.size(), 1);
    EXPECT_EQ(stateOf(open), u"已打印"_s);
    EXPECT_EQ(page().shdgrid->value(page().shdgrid->currentRow(), u"状态"_s).toString(), u"已打印"_s);
    ASSERT_EQ(reprinted.count(), 1);
    // The signal carries the customer's name, so a listener can tell whose data has changed.
    EXPECT_EQ(reprinted.first().first().toString(), u"客户"_s);

    selectNote(u"0002"_s);
    dialogs().clear();
    page().Panel9->BitBtn7->click();
    // A note that is no longer 未打印 is not asked about again, so its amount cannot be deducted a
    // second time. Its state still becomes 已打印, even coming from 已收款.
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(stateOf(paid), u"已打印"_s);
    EXPECT_EQ(chooser.size(), 2);

    // The chooser prints the saved note: mode "s", its date text, number and capitals.
    const velmora::delivery::NotePrintData data = RecordsPage::printDataOf(chooser.first());
    EXPECT_EQ(data.mode, u"s"_s);
    EXPECT_EQ(data.number, u"0001"_s);
    EXPECT_EQ(data.dateText, u"2024年05月03日"_s);
    EXPECT_EQ(data.header.value(u"客户名称"_s).toString(), u"客户"_s);
    EXPECT_EQ(data.lines.size(), 1);
}

TEST_F(RecordsPageTest, ARefusedLineValueStopsThePageCommands)
{
    rec::addCustomer(db(), u"客户"_s, 100.0);
    const qint64 rid = note(u"0001"_s);
    const qint64 line = rec::addLine(db(), u"0001"_s, 1, 2, 10);
    note(u"0002"_s);
    QList<Reprint> chooser;
    page().setReprinter([&](const Reprint &r) { chooser << r; });
    selectNote(u"0001"_s);
    page().linesPanel()->N25->trigger(); // the line is being edited
    DataGrid *grid = page().linesPanel()->cpgrid;
    // Works out the place at the time of the click, since the note's row is looked up in the list
    // as it is then.
    const auto noteRow = [&](const QString &number) {
        const QModelIndex at = page().shdgrid->model()->index(int(shown().indexOf(number)), 1);
        return page().shdgrid->view()->visualRect(at).center();
    };
    // The command receives the open editor because a shortcut is typed into it, while the other
    // commands go to their own button, menu entry or row.
    struct Case {
        const char *name;
        std::function<void(QWidget *editor)> command;
        int wait; // a shortcut clicks its button after 100 ms
    };
    const Case cases[] = {
        {"送货单打印 by Alt+P", [](QWidget *e) { QTest::keyClick(e, Qt::Key_P, Qt::AltModifier); }, 200},
        {"送货单打印 clicked", [&](QWidget *) { QTest::mouseClick(page().Panel9->BitBtn7, Qt::LeftButton); },
         20},
        {"已签回 from the menu", [&](QWidget *) { page().MenuItem3->trigger(); }, 20},
        {"删除 from the menu", [&](QWidget *) { page().N19->trigger(); }, 20},
        {"another note clicked",
         [&](QWidget *) {
             QTest::mouseClick(page().shdgrid->view()->viewport(), Qt::LeftButton, {}, noteRow(u"0002"_s));
         },
         20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        // Set up anew for each case, as the command before may have moved focus or closed the
        // editor.
        grid->setFocus();
        grid->setCurrent(0, u"数量"_s);
        grid->view()->edit(grid->view()->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(grid->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // The second character is the letter O and not a zero, so the text looks like 10 but is no
        // number.
        QTest::keyClicks(editor, u"1O"_s);
        c.command(editor);
        // Gives queued commits and the delayed click of a shortcut time to run; without the wait a
        // command that still got through would be noticed too late.
        QTest::qWait(c.wait);
        // The message once: no question about the line, no reprint, no state, no delete.
        EXPECT_EQ(dialogs().texts(), QStringList{u"数量必须是数字!"_s});
        EXPECT_TRUE(chooser.isEmpty());
        EXPECT_EQ(stateOf(rid), u"未打印"_s);
        EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shd"_s), 2);
        // Even after a click on 0002 the current note is 0001, so the user stays with the line
        // that needs correcting.
        EXPECT_EQ(page().shdgrid->value(page().shdgrid->currentRow(), u"送货单号"_s), u"0001"_s);
        EXPECT_DOUBLE_EQ(rec::valueOf(db(), u"shdsp"_s, u"数量"_s, line).toDouble(), 2.0);
        EXPECT_DOUBLE_EQ(grid->value(0, u"数量"_s).toDouble(), 2.0);
        // Focus and cell return to the refused value, ready to be typed again.
        EXPECT_EQ(QApplication::focusWidget(), grid->view());
        EXPECT_EQ(grid->currentField(), u"数量"_s);
    }
    // A number is taken: the reprint asks to write the line first, then prints it.
    dialogs().clear();
    grid->view()->edit(grid->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(grid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"3"_s);
    // The answers are used up in the order given, so this one has to belong to the question about
    // the line.
    dialogs().answerYes(); // 您修改了这笔记录,要保存吗?
    dialogs().answerNo();  // 是否扣除预存金额?
    page().Panel9->BitBtn7->click();
    EXPECT_EQ(dialogs().texts(), (QStringList{u"您修改了这笔记录,要保存吗?"_s, u"是否扣除预存金额?"_s}));
    // The new quantity is stored before the reprint, which is why the total handed over below is 3
    // × 10 = 30 and not the former 20.
    EXPECT_DOUBLE_EQ(rec::valueOf(db(), u"shdsp"_s, u"数量"_s, line).toDouble(), 3.0);
    ASSERT_EQ(chooser.size(), 1);
    EXPECT_DOUBLE_EQ(chooser.first().note.value(u"总金额"_s).toDouble(), 30.0);
}

} // namespace

namespace {

// The note's history beside its lines: changed three ways, read back newest first.
TEST_F(RecordsPageTest, TheHistoryTabShowsTheCurrentNotesChangesNewestFirst)
{
    // The name in the history's 用户 column is the actor set on the database, so it is set before
    // the first change is made.
    db().setActor(u"张会计"_s);
    note(u"0001"_s, u"客户"_s, u"未打印"_s);
    page().setSession(velmora::test::sessionFor(u"管理"_s));
    // Made while the history tab is not yet showing, the other two changes after it is opened. All
    // three must appear, so the tab has to load what went before and also follow what comes.
    page().MenuItem2->trigger();
    page().mxTabs->setCurrentWidget(page().historyPanel);
    page().MenuItem3->trigger();
    page().YI1->trigger();
    const QVector<QVariantMap> rows = page().historyPanel->grid()->rows();
    // One row for each change of state; the adding of the note itself gives none. The newest is at
    // index 0, and the oldest at index 2 still names the state the note began with.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(u"新值"_s).toString(), u"已收款"_s);
    EXPECT_EQ(rows[2].value(u"原值"_s).toString(), u"未打印"_s);
    EXPECT_EQ(rows[0].value(u"用户"_s).toString(), u"张会计"_s);
    // Readable without scrolling sideways at 1024 pixels.
    int width = 0;
    for (const velmora::ui::ColumnSpec &c : page().historyPanel->grid()->columns())
        width += c.width;
    // The limit is 1024 - 225 - 40 = 759 pixels for all columns together, so widening one may mean
    // narrowing another.
    EXPECT_LT(width, 1024 - 225 - 40);
    EXPECT_TRUE(page().historyPanel->exportButton()->isEnabled());
}

} // namespace
