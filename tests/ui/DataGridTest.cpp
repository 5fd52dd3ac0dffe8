/*
 * Drives a DataGrid as an operator and its window would, with simulated keys and clicks on one
 * side and program writes on the other, and checks the stored values, footer texts, current cell
 * and emitted signals. The fixture gives each test a new grid with the delivery columns and two
 * rows, shown, active and focused, since keys and editors depend on the focus. An edit usually
 * goes through startEdit, which opens the cell with F2, and typeAndEnter, which types into
 * whatever widget has the focus. Lambdas connected to the grid's signals play the window's part,
 * and signal spies count what it is told. Where closing an editor or returning the focus may be
 * queued, the test lets the event loop run before it looks.
 */
#include "ui/DataGrid.h"
#include "support/WindowHelpers.h"
#include "ui/EllipsisEditor.h"
#include "ui/GridDelegate.h"
#include "ui/GridFooter.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/NumberFormat.h"
#include "ui/PickListEditor.h"
#include "ui/QtDialogs.h"
#include "ui/RowTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::Literals::StringLiterals;
using velmora::test::typeText;
using velmora::ui::ColumnSpec;
using velmora::ui::DataGrid;
using velmora::ui::EllipsisEditor;
using velmora::ui::PickListEditor;

namespace {

const QColor kRed(255, 0, 0);

// The working delivery list's layout: the richest grid of the program.
QVector<ColumnSpec> deliveryColumns()
{
    // The order matters to the tests. Some address columns by position (0 商品编号, 1 规格型号, 3 数量, 8
    // 备注), one counts nine in all, and those on Enter and Tab name the neighbour they expect.
    return {
        {.field = u"商品编号"_s, .title = u"编号/条码"_s, .width = 100, .ellipsis = true},
        {.field = u"规格型号"_s,
         .title = u"产品规格"_s,
         .width = 100,
         .pickList = {u"海报"_s, u"写真"_s},
         .footer = ColumnSpec::Footer::Text,
         .footerText = u"合计："_s,
         .footerColor = kRed,
         .footerAlign = Qt::AlignRight},
        {.field = u"类别"_s, .title = u"出片|尺寸"_s, .width = 150, .pickListColumn = true},
        {.field = u"数量"_s,
         .title = u"数量"_s,
         .width = 50,
         .footer = ColumnSpec::Footer::Sum,
         .titleColor = kRed,
         .footerColor = kRed},
        {.field = u"散数"_s, .title = u"出片费"_s, .width = 60, .readOnly = true},
        {.field = u"售价"_s, .title = u"制作费"_s, .width = 60, .readOnly = true},
        {.field = u"散数单价"_s, .title = u"设计费"_s, .width = 60, .readOnly = true},
        {.field = u"金额"_s,
         .title = u"金额"_s,
         .width = 80,
         .readOnly = true,
         .footer = ColumnSpec::Footer::Sum,
         .displayFormat = u"#,##0.00"_s,
         .footerColor = kRed},
        {.field = u"备注"_s, .title = u"备注"_s, .width = 90},
    };
}

// Builds one row whose 金额 is the sum of the three fees times the quantity: P1 in the fixture gives
// (1 + 2 + 0.5) * 2 = 7 and P2 gives (1 + 0.25 + 0) * 1000 = 1250. 备注 is left out, so it reads as
// a null value.
QVariantMap line(const QString &code, double qty, double fee1, double fee2, double fee3)
{
    return {{u"商品编号"_s, code}, {u"规格型号"_s, u"海报"_s},
            {u"类别"_s, u"A3"_s},  {u"数量"_s, qty},
            {u"散数"_s, fee1},     {u"售价"_s, fee2},
            {u"散数单价"_s, fee3}, {u"金额"_s, (fee1 + fee2 + fee3) * qty}};
}

class DataGridTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        grid.setObjectName(u"hgrid"_s);
        grid.setColumns(deliveryColumns());
        grid.setRows({line(u"P1"_s, 2, 1, 2, 0.5), line(u"P2"_s, 1000, 1, 0.25, 0)});
        grid.resize(900, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        // Qt gives keyboard focus only within the active window. Without this wait the F2 and
        // typing helpers could find no focus widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.view()->setFocus();
    }

    // Returns the open editor, or null when the cell refuses to be edited. The view must be able
    // to take the key, so the grid has to be shown.
    QWidget *startEdit(int row, const QString &field)
    {
        grid.setCurrent(row, field);
        QTest::keyClick(grid.view(), Qt::Key_F2);
        return grid.cellEditor();
    }

    // Types into the open editor and ends with Enter, as an operator does.
    void typeAndEnter(const QString &text)
    {
        // The focus widget is used, not cellEditor(), because a compound editor may pass the focus
        // to a line edit inside it.
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        // Selecting everything makes the typed text replace the old value; otherwise a 3 typed
        // over a 2 could become 23.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        typeText(w, text);
        QTest::keyClick(w, Qt::Key_Return);
    }

    QPoint cellCentre(int row, const QString &field) const
    {
        // The point is in viewport coordinates, so clicks and events built from it have to be sent
        // to the view's viewport and not to the view.
        return grid.view()->visualRect(grid.model()->index(row, grid.columnIndex(field))).center();
    }

    QWidget host; // declared first: the grid is destroyed (and unparented) before it
    DataGrid grid;
};

} // namespace

TEST_F(DataGridTest, TitlesOfTwoLinesAndAccessibleNames)
{
    auto *model = grid.model();
    const int size = grid.columnIndex(u"类别"_s);
    // The bar in the column's title separates its lines. It becomes a line break on screen and a
    // space for accessibility, while the slash in 编号/条码 is ordinary text.
    EXPECT_EQ(model->headerData(size, Qt::Horizontal, Qt::DisplayRole).toString(), u"出片\n尺寸"_s);
    EXPECT_EQ(model->headerData(size, Qt::Horizontal, Qt::AccessibleTextRole).toString(), u"出片 尺寸"_s);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"编号/条码"_s);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), kRed);
    // A title without text shows the field name.
    grid.setColumnTitle(u"备注"_s, QString());
    EXPECT_EQ(model->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), u"备注"_s);

    const int lineHeight = grid.header()->fontMetrics().height();
    EXPECT_GE(grid.header()->height(), 2 * lineHeight);
    // Hiding the only two-line title brings the header back to one line.
    grid.setColumnVisible(u"类别"_s, false);
    // The size hint is asked because it follows from the titles still shown. With 类别 hidden, no
    // remaining title contains a bar.
    EXPECT_LT(grid.header()->sizeHint().height(), 2 * lineHeight);

    EXPECT_EQ(grid.view()->accessibleName(), u"hgrid"_s);
}

TEST_F(DataGridTest, FooterSumsFollowEditsAndProgramWrites)
{
    EXPECT_EQ(grid.footerDisplayText(u"数量"_s), u"1002"_s);
    // 7 for P1 plus 1250 for P2, written with the column's #,##0.00 format. 数量 has no format, so
    // its sum of 1002 appears without a separator.
    EXPECT_EQ(grid.footerDisplayText(u"金额"_s), u"1,257.00"_s);
    EXPECT_EQ(grid.footerDisplayText(u"规格型号"_s), u"合计："_s);
    EXPECT_EQ(grid.footerDisplayText(u"备注"_s), QString());

    // The window recomputes the line amount from the edit, as the delivery list does.
    QObject::connect(&grid, &DataGrid::cellEdited, &grid,
                     [this](int row, const QString &field, const QVariant &, const QVariant &) {
                         // Just a changed quantity alters the amount here; edits in other columns
                         // leave it alone.
                         if (field != u"数量"_s)
                             return;
                         const double fees = grid.value(row, u"散数"_s).toDouble() +
                                             grid.value(row, u"售价"_s).toDouble() +
                                             grid.value(row, u"散数单价"_s).toDouble();
                         // The new quantity is read back from the grid, which relies on the value
                         // being stored before cellEdited is emitted.
                         grid.setValue(row, u"金额"_s, fees * grid.value(row, u"数量"_s).toDouble());
                     });
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    startEdit(0, u"数量"_s);
    typeAndEnter(u"3"_s);

    ASSERT_EQ(edited.count(), 1); // the window's setValue did not count as an edit
    EXPECT_EQ(edited[0][0].toInt(), 0);
    // The signal carries row, field, old value and new value, in that order.
    EXPECT_EQ(edited[0][2].toDouble(), 2.0);
    EXPECT_EQ(edited[0][3].toDouble(), 3.0);
    EXPECT_EQ(grid.value(0, u"数量"_s).toDouble(), 3.0);
    EXPECT_EQ(grid.footerDisplayText(u"数量"_s), u"1003"_s);
    // P1 is now 3.5 * 3 = 10.5, and with P2's 1250 that makes 1260.5. The footer has to follow the
    // handler's setValue as well as the edit itself.
    EXPECT_EQ(grid.footerDisplayText(u"金额"_s), u"1,260.50"_s);
    EXPECT_DOUBLE_EQ(grid.footerSum(u"金额"_s), 1260.5);

    // Text that is no number is refused; an emptied number counts as nothing.
    startEdit(1, u"数量"_s);
    typeAndEnter(u"abc"_s);
    EXPECT_EQ(grid.value(1, u"数量"_s).toDouble(), 1000.0);
    startEdit(1, u"数量"_s);
    // A single Backspace empties the cell because the editor opens with its whole text selected.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(grid.value(1, u"数量"_s).isNull());
    // Row 0 still holds 3, and the emptied cell adds nothing. The cell itself becomes null, not 0.
    EXPECT_EQ(grid.footerDisplayText(u"数量"_s), u"3"_s);

    // An empty grid shows no sums, and its total is 0.
    grid.clear();
    // The shown text and the number differ on purpose here: the footer is blank with no rows,
    // while footerSum still returns a usable 0.
    EXPECT_EQ(grid.footerDisplayText(u"金额"_s), QString());
    EXPECT_EQ(grid.footerSum(u"金额"_s), 0.0);
    EXPECT_EQ(grid.currentRow(), -1);
}

// Whether the shown column leaves its figure room: the cell's text margins and the footer's.
bool figureFits(const DataGrid &grid, const QString &field, const QString &figure, bool footer)
{
    // Measures with the font of the part that draws the figure, since cells and footer may use
    // different ones. The width has to hold the text plus its margins, and an exact fit counts as
    // fitting.
    const int width = grid.view()->columnWidth(grid.columnIndex(field));
    const QFontMetrics fm = footer ? grid.footer()->fontMetrics() : grid.view()->fontMetrics();
    const int margins = footer ? velmora::ui::GridFooter::TextMargins : 8;
    return fm.horizontalAdvance(figure) + margins <= width;
}

TEST_F(DataGridTest, NumberColumnsAndFootersGrowToTheirFiguresTextsStay)
{
    const int remarks = grid.view()->columnWidth(grid.columnIndex(u"备注"_s));
    QVariantMap big = line(u"P3"_s, 204218841, 1, 2, 3);
    // Replaces the amount that line() worked out, so that the cell holds more decimals than the
    // format shows.
    big.insert(u"金额"_s, 123458028008.3756);
    big.insert(u"备注"_s, u"一段很长很长很长很长很长很长很长很长很长很长的备注"_s);
    grid.setRows({line(u"P1"_s, 2, 1, 2, 0.5), big});
    EXPECT_EQ(grid.footerDisplayText(u"数量"_s), u"204218843"_s);
    // 123458028008.3756 plus P1's 7 is 123458028015.3756, which rounds to .38. The quantities give
    // 204218841 + 2 = 204218843.
    EXPECT_EQ(grid.footerDisplayText(u"金额"_s), u"123,458,028,015.38"_s);
    for (const auto &[field, figure, footer] :
         {std::tuple{u"数量"_s, u"204218841"_s, false}, std::tuple{u"数量"_s, u"204218843"_s, true},
          std::tuple{u"金额"_s, u"123,458,028,008.38"_s, false},
          std::tuple{u"金额"_s, u"123,458,028,015.38"_s, true}})
        EXPECT_TRUE(figureFits(grid, field, figure, footer)) << qPrintable(field + u' ' + figure);
    // Texts keep their width and elide.
    EXPECT_EQ(grid.view()->columnWidth(grid.columnIndex(u"备注"_s)), remarks);

    // A figure written later, and a footer text set by a window (report sums), widen it too.
    grid.setValue(0, u"散数"_s, 98765432109.5);
    EXPECT_TRUE(figureFits(grid, u"散数"_s, u"98765432109.5"_s, false));
    // The footer is of the Text kind, which also serves captions such as 合计：, so `numeric` is what
    // marks this column as one of figures.
    grid.setColumns({{.field = u"金额"_s, .width = 70, .footer = ColumnSpec::Footer::Text, .numeric = true}});
    grid.setRows({{{u"金额"_s, 5.0}}});
    grid.setFooterText(u"金额"_s, u"43,743,120,456.25"_s);
    EXPECT_TRUE(figureFits(grid, u"金额"_s, u"43,743,120,456.25"_s, true));

    // Narrowed by hand below its figure, a cell shows a mark, never fewer digits.
    const QFontMetrics fm = grid.view()->fontMetrics();
    // A width that holds the text exactly is enough, and the text comes back unchanged.
    EXPECT_EQ(velmora::ui::NumberFormat::fitted(u"4218841"_s, fm, fm.horizontalAdvance(u"4218841"_s)),
              u"4218841"_s);
    // Nine digits in the room of seven do not fit. The whole figure turns into # signs, because a
    // shortened number could be read as a smaller, valid one.
    const QString narrow =
        velmora::ui::NumberFormat::fitted(u"204218841"_s, fm, fm.horizontalAdvance(u"4218841"_s));
    EXPECT_FALSE(narrow.isEmpty());
    EXPECT_EQ(narrow.count(u'#'), narrow.size());
}

TEST_F(DataGridTest, FooterTotalIsHeldWithFourDecimals)
{
    // The parts add up to 0.80004, which is 0.8000 with four decimals. The last one is stored as
    // text and must still count, or the total would be 0.3.
    grid.setRows({{{u"金额"_s, 0.1}}, {{u"金额"_s, 0.2}}, {{u"金额"_s, 0.00004}}, {{u"金额"_s, u"0.5"_s}}});
    EXPECT_EQ(grid.footerSum(u"金额"_s), 0.8); // not 0.80004000000000004
}

TEST_F(DataGridTest, ReadOnlyColumnsAndReadOnlyGridRefuseEdits)
{
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    grid.setCurrent(0, u"散数"_s);
    // Typing on the cell and pressing F2 are two separate ways into an editor, and a read-only
    // column has to block both.
    QTest::keyClicks(grid.view(), u"9"_s);
    QTest::keyClick(grid.view(), Qt::Key_F2);
    EXPECT_EQ(grid.cellEditor(), nullptr);
    // The model refuses the operator's write path by itself, so the protection does not rest on
    // the view opening no editor.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, grid.columnIndex(u"散数"_s)), 9, Qt::EditRole));
    EXPECT_EQ(grid.value(0, u"散数"_s).toDouble(), 1.0);

    // The grid's own setting overrides the column's: 备注 is editable, yet F2 opens nothing until it
    // is switched off again.
    grid.setReadOnly(true);
    grid.setCurrent(0, u"备注"_s);
    QTest::keyClick(grid.view(), Qt::Key_F2);
    EXPECT_EQ(grid.cellEditor(), nullptr);
    grid.setReadOnly(false);
    startEdit(0, u"备注"_s);
    typeAndEnter(u"加急"_s);
    EXPECT_EQ(grid.value(0, u"备注"_s).toString(), u"加急"_s);
    // Just the remark counts; the refused attempts before it emitted nothing.
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(DataGridTest, AnOpenEditIsStoredOnCommitAndBeforeAReload)
{
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    startEdit(0, u"备注"_s);
    typeText(QApplication::focusWidget(), u"急"_s);
    ASSERT_TRUE(grid.isEditing());
    EXPECT_TRUE(grid.commitEdit());
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.value(0, u"备注"_s).toString(), u"急"_s);

    startEdit(1, u"备注"_s);
    typeText(QApplication::focusWidget(), u"慢"_s);
    // The editor is still open on row 1 when the rows are replaced. Its text has to be stored and
    // reported against the old rows first, since the new list has no row 1 at all.
    grid.setRows({line(u"P9"_s, 1, 0, 0, 0)});
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited[1][0].toInt(), 1);
    EXPECT_EQ(edited[1][3].toString(), u"慢"_s);
    EXPECT_EQ(grid.value(0, u"商品编号"_s).toString(), u"P9"_s);
    // The new row came without a remark, so a null here shows that the text typed for the old row
    // did not slip into it.
    EXPECT_EQ(grid.value(0, u"备注"_s), QVariant());
}

TEST_F(DataGridTest, PickListEditsThroughAComboRebuiltWhenOpened)
{
    QSignalSpy opening(&grid, &DataGrid::pickListOpening);
    // Runs while the list is being opened. The grid has to put the new choices into the combo
    // already on screen, and a write to another cell of the row must not close that editor.
    QObject::connect(&grid, &DataGrid::pickListOpening, &grid, [this](int row, const QString &field) {
        // As the 规格 column's button does: new list, and the row's size reset.
        grid.setPickList(field, {u"海报"_s, u"写真"_s, u"灯箱"_s});
        grid.setValue(row, u"类别"_s, QString());
    });
    startEdit(0, u"规格型号"_s);
    auto *combo = qobject_cast<PickListEditor *>(grid.cellEditor());
    ASSERT_NE(combo, nullptr);
    // The two choices from the column's definition. The third appears only after showPopup has
    // emitted pickListOpening.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), u"海报"_s);

    combo->showPopup();
    ASSERT_EQ(opening.count(), 1);
    EXPECT_EQ(opening[0][1].toString(), u"规格型号"_s);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(grid.value(0, u"类别"_s).toString(), QString());
    // Picking in the open list stores the value at once, the editor still open.
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    // End goes to the last entry, 灯箱, which exists only in the rebuilt list.
    QTest::keyClick(combo->view(), Qt::Key_End);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(grid.value(0, u"规格型号"_s).toString(), u"灯箱"_s);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(grid.cellEditor(), combo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.value(0, u"规格型号"_s).toString(), u"灯箱"_s);
    EXPECT_EQ(edited.count(), 1);              // closing the editor on the same value is no second edit
    EXPECT_EQ(grid.currentField(), u"类别"_s); // Enter moved on

    // Free text is taken too, unless the column forbids it.
    startEdit(1, u"规格型号"_s);
    typeAndEnter(u"展板"_s);
    EXPECT_EQ(grid.value(1, u"规格型号"_s).toString(), u"展板"_s);
    auto columns = deliveryColumns();
    columns[1].freeText = false;
    // Changing the columns keeps the rows, so row 0 can be edited straight away.
    grid.setColumns(columns);
    startEdit(0, u"规格型号"_s);
    combo = qobject_cast<PickListEditor *>(grid.cellEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
}

TEST_F(DataGridTest, EllipsisButtonsEmitAndTheirPickIsNotOverwritten)
{
    QSignalSpy clicked(&grid, &DataGrid::ellipsisClicked);
    QObject::connect(&grid, &DataGrid::ellipsisClicked, &grid, [this](int row, const QString &field) {
        // Writes to the very cell whose editor is open, which is the case the test is after.
        grid.setValue(row, field, u"SP-100"_s); // the catalogue pick fills the row
    });

    // In the editor.
    startEdit(0, u"商品编号"_s);
    auto *editor = qobject_cast<EllipsisEditor *>(grid.cellEditor());
    ASSERT_NE(editor, nullptr);
    // The editor now holds a text of its own. When it closes after the pick, that X must not be
    // stored over SP-100.
    QTest::keyClicks(editor->lineEdit(), u"X"_s);
    QTest::mouseClick(editor->button(), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 0);
    EXPECT_EQ(clicked[0][1].toString(), u"商品编号"_s);
    // Lets a queued closing of the editor run first, so that a late overwrite would show in the
    // next check.
    QApplication::processEvents();
    EXPECT_EQ(grid.value(0, u"商品编号"_s).toString(), u"SP-100"_s);

    // The button drawn in a cell of another row: that row becomes current.
    const QRect cell = grid.view()->visualRect(grid.model()->index(1, 0));
    // ellipsisRect tells where the button is painted inside the cell. No editor exists there, so
    // the click goes to the viewport.
    const QPoint onButton = velmora::ui::GridDelegate::ellipsisRect(cell).center();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, onButton);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked[1][0].toInt(), 1);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.value(1, u"商品编号"_s).toString(), u"SP-100"_s);

    // A read-only grid shows no button and emits nothing.
    grid.setReadOnly(true);
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(DataGridTest, EnterMovesToTheNextShownColumnAndWraps)
{
    grid.setColumnVisible(u"散数单价"_s, false);
    grid.setColumnVisible(u"备注"_s, false);

    grid.setCurrent(0, u"售价"_s);
    // Read-only columns are not skipped: 售价 leads to 金额, which is read-only too. Hidden columns
    // alone are passed over.
    QTest::keyClick(grid.view(), Qt::Key_Return);
    EXPECT_EQ(grid.currentField(), u"金额"_s); // 设计费 is hidden
    // Key_Enter is the key on the number pad and has to behave like Key_Return.
    QTest::keyClick(grid.view(), Qt::Key_Enter);
    EXPECT_EQ(grid.currentField(), u"商品编号"_s); // 备注 hidden: back to the first, same row
    EXPECT_EQ(grid.currentRow(), 0);

    // Enter in an open editor stores the value and moves on too.
    startEdit(0, u"数量"_s);
    typeAndEnter(u"7"_s);
    EXPECT_EQ(grid.value(0, u"数量"_s).toDouble(), 7.0);
    EXPECT_EQ(grid.currentField(), u"散数"_s);
    EXPECT_EQ(grid.currentRow(), 0);
}

TEST_F(DataGridTest, DeleteAndInsertKeysLeaveTheRowsToTheWindow)
{
    QSignalSpy keys(&grid, &DataGrid::keyPressed);
    grid.setCurrent(1, u"备注"_s);
    QTest::keyClick(grid.view(), Qt::Key_Delete);
    QTest::keyClick(grid.view(), Qt::Key_Insert);
    QTest::keyClick(grid.view(), Qt::Key_Tab); // the window gives a new row its owner on Tab
    // Delete removed no row and Insert added none; the grid only reports the keys through
    // keyPressed and the window decides.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.value(1, u"商品编号"_s).toString(), u"P2"_s);
    EXPECT_EQ(grid.cellEditor(), nullptr);
    ASSERT_EQ(keys.count(), 3);
    EXPECT_EQ(keys[0][0].toInt(), int(Qt::Key_Delete));
    EXPECT_EQ(keys[2][0].toInt(), int(Qt::Key_Tab));
}

TEST_F(DataGridTest, RowColoursStayOnTheSelectedRow)
{
    const QColor unprinted(0xFD, 0xE2, 0xBB); // $00BBE2FD
    const QColor signedBack(0xC0, 0xDC, 0xC0);
    grid.setColumns({{.field = u"送货单号"_s, .width = 120}, {.field = u"状态"_s, .width = 120}});
    grid.setRows({{{u"送货单号"_s, u"S1"_s}, {u"状态"_s, u"未打印"_s}},
                  {{u"送货单号"_s, u"S2"_s}, {u"状态"_s, u"已签回"_s}},
                  {{u"送货单号"_s, u"S3"_s}, {u"状态"_s, u"已收款"_s}}});
    grid.setRowSelect(true);
    // An invalid QColor means the row has no colour of its own. The function is given the whole
    // row, so any field can decide.
    grid.setRowBackground([&](const QVariantMap &row) {
        const QString state = row.value(u"状态"_s).toString();
        return state == u"未打印"_s ? unprinted : state == u"已签回"_s ? signedBack : QColor();
    });
    grid.setRowForeground([](const QVariantMap &row) {
        return row.value(u"状态"_s) == u"已收款"_s ? QColor(Qt::darkGreen) : QColor();
    });
    grid.setCurrent(0);
    QApplication::processEvents();

    const QImage shot = grid.view()->viewport()->grab().toImage();
    // Reads a point near the right edge of the second column, away from the short text at its
    // left, so that the background is what gets sampled.
    auto pixel = [&](int row) {
        const QRect r = grid.view()->visualRect(grid.model()->index(row, 1));
        return QColor(shot.pixel(r.right() - 4, r.center().y()));
    };
    EXPECT_EQ(pixel(0), unprinted); // selected, still in its state colour
    EXPECT_EQ(pixel(1), signedBack);
    EXPECT_NE(pixel(2), unprinted);
    EXPECT_NE(pixel(2), signedBack);
    EXPECT_EQ(grid.model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    // Row 0 has a background but no foreground colour: the two functions are asked independently,
    // and an invalid colour leaves the role empty.
    EXPECT_FALSE(grid.model()->index(0, 0).data(Qt::ForegroundRole).isValid());

    // A changed state recolours its row.
    grid.setValue(1, u"状态"_s, u"已收款"_s);
    EXPECT_FALSE(grid.model()->index(1, 0).data(Qt::BackgroundRole).isValid());

    // Even rows (2nd, 4th...) take their colour where the row colour gives none.
    const QColor moneyGreen(0xC0, 0xDC, 0xC0);
    grid.setEvenRowColour(moneyGreen);
    // moneyGreen has the same value as signedBack, but row 1 was changed to 已收款 above and has no
    // state colour any more. What is read here can only come from the even-row setting.
    EXPECT_EQ(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), moneyGreen);
    EXPECT_FALSE(grid.model()->index(2, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), unprinted);
}

TEST_F(DataGridTest, FocusEnteringAndLeavingIgnoresEditorsAndOtherWindows)
{
    auto *outside = new QLineEdit(&host);
    // setParent hides a widget, so the host is shown after the grid has been put into it.
    grid.setParent(&host);
    auto *layout = new QVBoxLayout(&host);
    layout->addWidget(outside);
    layout->addWidget(&grid);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // Starts with the focus outside and before the spies exist, so the focus given in SetUp is not
    // counted as an entry.
    outside->setFocus();
    QSignalSpy entered(&grid, &DataGrid::focusEntered);
    QSignalSpy left(&grid, &DataGrid::focusLeft);

    grid.view()->setFocus();
    startEdit(0, u"规格型号"_s); // the editor and its drop-down are inside
    auto *combo = qobject_cast<QComboBox *>(grid.cellEditor());
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    combo->hidePopup();
    QWidget dialog; // a window of its own, as a message box is
    auto *dialogEdit = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialogEdit->setFocus();
    // Counted only after pending events have run, in case a focus change is judged later than it
    // happens.
    QApplication::processEvents();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 0);

    dialog.close();
    QApplication::setActiveWindow(&host);
    outside->setFocus();
    QApplication::processEvents();
    // Coming back from the dialog is no new entry. The single focusLeft belongs to the move to the
    // outside field in the same window.
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
    grid.setParent(nullptr);
}

TEST_F(DataGridTest, SortableTitlesCycleTheirMarkerAndAskForASort)
{
    auto columns = deliveryColumns();
    columns[0].sortable = true; // 商品编号
    grid.setColumns(columns);
    grid.setRows({line(u"B"_s, 1, 1, 0, 0), line(u"C"_s, 2, 1, 0, 0), line(u"A"_s, 3, 1, 0, 0)});
    QSignalSpy sort(&grid, &DataGrid::sortRequested);
    // Clicks 10 pixels inside the section, clear of its edge, where a header may take a press for
    // resizing.
    auto clickTitle = [this](const QString &field) {
        auto *header = grid.header();
        const int i = grid.columnIndex(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(i) + 10, header->height() / 2));
    };

    // Dark pixels where the marker goes, at the right end of the title.
    auto markerInk = [this] {
        auto *header = grid.header();
        const QImage img = header->viewport()->grab().toImage();
        const int right = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        int ink = 0;
        for (int x = right - 13; x < right - 2; ++x)
            for (int y = header->height() / 2 - 4; y <= header->height() / 2 + 4; ++y)
                ink += qGray(img.pixel(x, y)) < 128;
        return ink;
    };
    // Zero at first shows that the title's own text does not reach the box, so ink found later
    // belongs to the marker.
    EXPECT_EQ(markerInk(), 0);
    clickTitle(u"商品编号"_s);
    EXPECT_GT(markerInk(), 0);
    clickTitle(u"商品编号"_s);
    clickTitle(u"商品编号"_s);
    clickTitle(u"数量"_s); // not a sort button
    // Three clicks on 商品编号 ask for ascending, descending and ascending again. The fourth click, on
    // a column that is not sortable, asks for nothing and leaves the marker where it was.
    ASSERT_EQ(sort.count(), 3);
    EXPECT_EQ(sort[0][0].toString(), u"商品编号"_s);
    EXPECT_EQ(sort[0][1].value<Qt::SortOrder>(), Qt::AscendingOrder);
    EXPECT_EQ(sort[1][1].value<Qt::SortOrder>(), Qt::DescendingOrder);
    EXPECT_EQ(sort[2][1].value<Qt::SortOrder>(), Qt::AscendingOrder);
    EXPECT_EQ(grid.sortMarker(u"商品编号"_s), Qt::AscendingOrder);

    // A marker set by the caller clears the others.
    grid.setSortMarker(u"数量"_s, Qt::DescendingOrder);
    EXPECT_EQ(grid.sortMarker(u"商品编号"_s), std::nullopt);
    EXPECT_EQ(grid.sortMarker(u"数量"_s), Qt::DescendingOrder);

    // Sorting in memory keeps the current record current.
    grid.setCurrent(1); // "C"
    grid.sortLocally(u"商品编号"_s, Qt::DescendingOrder);
    EXPECT_EQ(grid.value(0, u"商品编号"_s).toString(), u"C"_s);
    EXPECT_EQ(grid.value(2, u"商品编号"_s).toString(), u"A"_s);
    // Descending order is C, B, A. The current row number changes from 1 to 0 because it follows
    // the record, not the position.
    EXPECT_EQ(grid.currentRow(), 0);
    // Sorting locally sets the marker as well, as the last check shows.
    grid.sortLocally(u"数量"_s, Qt::AscendingOrder);
    EXPECT_EQ(grid.value(0, u"数量"_s).toDouble(), 1.0);
    EXPECT_EQ(grid.sortMarker(u"数量"_s), Qt::AscendingOrder);
}

TEST_F(DataGridTest, HidingColumns)
{
    grid.setCurrent(0, u"数量"_s);
    grid.setColumnVisible(u"数量"_s, false);
    EXPECT_FALSE(grid.isColumnVisible(u"数量"_s));
    EXPECT_TRUE(grid.view()->isColumnHidden(grid.columnIndex(u"数量"_s)));
    EXPECT_NE(grid.currentField(), u"数量"_s); // the current cell left the hidden column
    EXPECT_EQ(grid.currentRow(), 0);

    // No error and no added column, so a window can switch a field without first asking whether
    // this grid has it.
    grid.setColumnVisible(u"税率"_s, true); // a grid without that column is left as it is
    EXPECT_EQ(grid.columns().size(), 9);

    grid.setColumnVisible(u"数量"_s, true);
    EXPECT_TRUE(grid.isColumnVisible(u"数量"_s));
    // A hidden column has width 0 in Qt, so its own width of 50 has to come back when it is shown
    // again.
    EXPECT_EQ(grid.view()->columnWidth(grid.columnIndex(u"数量"_s)), 50);
}

TEST_F(DataGridTest, RightClickMakesTheRowCurrentAndShowsTheMenu)
{
    QMenu menu;
    menu.addAction(u"删除"_s);
    grid.setContextMenu(&menu);
    QSignalSpy current(&grid, &DataGrid::currentRowChanged);
    const QPoint pos = cellCentre(1, u"备注"_s);
    // The event needs both positions: the one in the viewport finds the row, the global one is the
    // same point on screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, grid.view()->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(grid.view()->viewport(), &event);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(current.count(), 1);
    // Already true when sendEvent returns, so the menu must be opened without blocking; a menu run
    // in a loop of its own would hold the test here.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(DataGridTest, FindMovesToTheNextMatchingRow)
{
    grid.setRows({line(u"P1"_s, 1, 0, 0, 0), line(u"Q2"_s, 1, 0, 0, 0), line(u"p3"_s, 1, 0, 0, 0)});
    // setRows made row 0 current and the search begins after it. P1 is therefore passed over, Q2
    // does not match, and p3 does, as case is ignored.
    EXPECT_TRUE(grid.findNext(u"p"_s));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_TRUE(grid.findNext(u"p"_s)); // wraps
    EXPECT_EQ(grid.currentRow(), 0);
    // A search without a match returns false and leaves the current row alone.
    EXPECT_FALSE(grid.findNext(u"zz"_s));
    EXPECT_EQ(grid.currentRow(), 0);
}

TEST_F(DataGridTest, LargeResultsSetAndSumWhole)
{
    QVector<QVariantMap> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        rows.push_back({{u"数量"_s, 1.0}, {u"金额"_s, 0.25}});
    QSignalSpy current(&grid, &DataGrid::currentRowChanged);
    grid.setRows(std::move(rows));
    EXPECT_EQ(grid.rowCount(), 100000);
    EXPECT_EQ(grid.footerDisplayText(u"数量"_s), u"100000"_s);
    EXPECT_EQ(grid.footerDisplayText(u"金额"_s), u"25,000.00"_s);
    // The whole load reports one change of row, to row 0, and not one for each row added.
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].toInt(), 0);
    grid.setCurrent(99999, u"数量"_s);
    EXPECT_EQ(grid.currentRow(), 99999);
}

TEST_F(DataGridTest, RowsInsertedAsAPageKeepTheCurrentRowAndTheFooter)
{
    grid.setCurrent(1, u"数量"_s); // P2
    QSignalSpy current(&grid, &DataGrid::currentRowChanged);
    // The two rows go in front of P2, which moves from index 1 to 3, and the current row has to
    // move with it.
    grid.insertRows(1, {line(u"Q1"_s, 3, 1, 0, 0), line(u"Q2"_s, 4, 1, 0, 0)});
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.value(1, u"商品编号"_s), u"Q1"_s);
    EXPECT_EQ(grid.value(3, u"商品编号"_s), u"P2"_s);
    EXPECT_EQ(grid.currentRow(), 3); // still on P2
    // 2 + 3 + 4 + 1000, in the new row order.
    EXPECT_EQ(grid.footerSum(u"数量"_s), 1009);
    // The row count is a valid position, meaning the end, and an empty page changes nothing.
    grid.insertRows(4, {});
    EXPECT_EQ(grid.rowCount(), 4);
}

namespace {

// A real message box, closed after a short while as an operator pressing 确定 would: it takes
// the focus from the cell editor and runs its own event loop, like the box on screen.
void showRealMessage(QWidget *parent)
{
    // Has to be started before the box opens, because warning() returns only after the box is
    // closed. The timer fires inside the box's own loop.
    QTimer::singleShot(30, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    velmora::ui::QtDialogs().warning(parent, u"提示"_s, u"数量必须是数字!"_s);
}

} // namespace

TEST_F(DataGridTest, AMessageShownForACommittedValueNeverBreaksTheEditor)
{
    // A value refused by the grid (text in a number cell) or by the window (cellEdited) and
    // confirmed with Enter, Tab or a click elsewhere: the message comes while the editor is
    // still on screen, and the program must survive 确定.
    QStringList shown;
    QObject::connect(&grid, &DataGrid::editRefused, &grid,
                     [&](int, const QString &field, const QString &text) {
                         // Notes whether the grid still counted as editing at the moment of the
                         // message, which is checked below for each case.
                         shown << field + u':' + text + (grid.isEditing() ? u" editing"_s : QString());
                         showRealMessage(&grid);
                     });
    QObject::connect(&grid, &DataGrid::cellEdited, &grid,
                     [&](int row, const QString &field, const QVariant &old, const QVariant &now) {
                         // The window's own rule: a remark over five characters is refused. The
                         // ten digits used below break it.
                         if (field == u"备注"_s && now.toString().size() > 5) {
                             shown << field + u':' + now.toString() +
                                          (grid.isEditing() ? u" editing"_s : QString());
                             showRealMessage(&grid);
                             // Puts the old value back. setValue emits no cellEdited, so this
                             // handler does not call itself again.
                             grid.setValue(row, field, old);
                         }
                     });
    // One way of ending an edit that leads to a message, and the cell that should be current once
    // the message is gone.
    struct Case {
        const char *name;
        QString field;
        QString text;
        int endKey;            // 0: click another cell
        QString expectedField; // current field afterwards
    };
    // Enter and Tab go from 数量 to its neighbour 散数. 备注 is the last column, so Enter wraps to 商品编号,
    // and a click ends on the cell clicked. The text 1e is only the beginning of a number and is
    // refused like abc.
    const Case cases[] = {
        {"text in a number cell, Enter", u"数量"_s, u"abc"_s, Qt::Key_Return, u"散数"_s},
        {"too long a remark, Enter", u"备注"_s, u"0123456789"_s, Qt::Key_Return, u"商品编号"_s},
        {"text in a number cell, Tab", u"数量"_s, u"1e"_s, Qt::Key_Tab, u"散数"_s},
        {"text in a number cell, click", u"数量"_s, u"x"_s, 0, u"类别"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        // Each round starts from the same values, whatever the previous case stored or refused.
        grid.setValue(0, u"数量"_s, 2);
        grid.setValue(0, u"备注"_s, QVariant());
        // The message box of the previous round may have taken the activation, and without it the
        // editor would get no focus.
        QApplication::setActiveWindow(&grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        ASSERT_NE(startEdit(0, c.field), nullptr);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->selectAll();
        typeText(editor, c.text);
        if (c.endKey)
            QTest::keyClick(editor, Qt::Key(c.endKey));
        else
            QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(0, u"类别"_s));
        // Longer than the 30 ms after which the box is closed, so a message shown late is also
        // over by then.
        QTest::qWait(80); // queued closes and deferred deletes run here
        // Exactly one message. The box takes the focus from the cell, and that must not store the
        // same text a second time.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_FALSE(shown[0].endsWith(u" editing"_s)) << shown[0].toStdString();
        EXPECT_EQ(grid.value(0, u"数量"_s).toDouble(), 2.0);
        EXPECT_TRUE(grid.value(0, u"备注"_s).toString().isEmpty());
        EXPECT_EQ(grid.currentRow(), 0);
        EXPECT_EQ(grid.currentField(), c.expectedField);
        // Drops an editor that the newly reached cell may have opened, so that the next round
        // starts without one.
        if (grid.isEditing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

TEST_F(DataGridTest, EnterInAnEditorMovesExactlyOneColumn)
{
    // The empty entry is typed as 7 too, so the second round enters the value the cell already
    // holds. Enter has to move on the same way whether or not the value changed.
    for (const QString &text : {u"7"_s, QString()}) {
        SCOPED_TRACE(text.toStdString());
        startEdit(0, u"数量"_s);
        typeAndEnter(text.isEmpty() ? u"7"_s : text);
        QTest::qWait(20); // the queued part of Enter, if any, runs here
        EXPECT_EQ(grid.value(0, u"数量"_s).toDouble(), 7.0);
        // Moving twice, once by the editor and once by the view, would end on 售价.
        EXPECT_EQ(grid.currentField(), u"散数"_s);
    }
    // Untouched: F2 then Enter.
    startEdit(0, u"数量"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(grid.currentField(), u"散数"_s);
}

TEST_F(DataGridTest, NumberCellsSwitchTheInputMethodOff)
{
    QWidget *qty = startEdit(0, u"数量"_s);
    ASSERT_NE(qty, nullptr);
    EXPECT_FALSE(qty->testAttribute(Qt::WA_InputMethodEnabled));
    // Esc closes the editor without storing, leaving the way free for the next cell.
    QTest::keyClick(qty, Qt::Key_Escape);
    QWidget *remark = startEdit(0, u"备注"_s);
    ASSERT_NE(remark, nullptr);
    // The text column keeps its input method, so the switch depends on the column and is not set
    // for the whole grid.
    EXPECT_TRUE(remark->testAttribute(Qt::WA_InputMethodEnabled));
    QTest::keyClick(remark, Qt::Key_Escape);
}

TEST_F(DataGridTest, ARefusedValueStopsWhatStoredItAndTheFocusComesBack)
{
    // A command stores the open edit with commitEdit (its button takes no focus); a click on
    // a control that takes the focus stores it as the editor is left. A refused value (text in
    // a number cell, or a remark the window refuses) must stop both: the message once, the
    // old value kept, the focus back on the cell, the clicked button not pressed.
    auto *button = new QPushButton(u"保存"_s, &host);
    grid.setParent(&host);
    auto *layout = new QVBoxLayout(&host);
    layout->addWidget(&grid);
    layout->addWidget(button);
    host.resize(900, 340);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy left(&grid, &DataGrid::focusLeft);
    QStringList shown;
    bool realBox = false;
    QObject::connect(&grid, &DataGrid::editRefused, &grid,
                     [&](int, const QString &field, const QString &text) {
                         // Reached only for text the grid itself cannot take as a number. A remark
                         // the window refuses arrives through cellEdited below.
                         shown << field + u':' + text;
                         if (realBox)
                             showRealMessage(&grid);
                     });
    QObject::connect(&grid, &DataGrid::cellEdited, &grid,
                     [&](int row, const QString &field, const QVariant &old, const QVariant &now) {
                         if (field == u"备注"_s && now.toString().size() > 5) {
                             // Does more than the plain setValue of the earlier message test:
                             // besides the old value coming back, the refusal reaches whoever
                             // stored the edit, so commitEdit returns false and the click is held
                             // back.
                             grid.refuseEdit(row, field, old);
                             shown << field + u':' + now.toString();
                             if (realBox)
                                 showRealMessage(&grid);
                         }
                     });
    // One way of storing an open edit, with the outcome expected for the button, the focus and the
    // cell.
    struct Case {
        const char *name;
        QString field;
        QString text;
        bool click;   // else a command calls commitEdit
        bool realBox; // the message is a modal box on screen
        bool refused;
        QVariant stored; // the cell's value afterwards
    };
    // 1O is a one followed by the letter O, which looks like ten but is no number. The two plain 7
    // cases show that an accepted value stops nothing.
    const Case cases[] = {
        {"command, text in a number cell", u"数量"_s, u"1O"_s, false, false, true, 2.0},
        {"command, refused by the window", u"备注"_s, u"0123456789"_s, false, false, true, QVariant()},
        {"command, a number", u"数量"_s, u"7"_s, false, false, false, 7.0},
        {"click, text in a number cell", u"数量"_s, u"1O"_s, true, false, true, 2.0},
        {"click, refused by the window", u"备注"_s, u"0123456789"_s, true, false, true, QVariant()},
        {"click, the message on screen", u"数量"_s, u"x"_s, true, true, true, 2.0},
        {"click, a number", u"数量"_s, u"7"_s, true, false, false, 7.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Done before the spies and the list are cleared, so that nothing from the preparation is
        // counted for the case.
        grid.setValue(0, u"数量"_s, 2.0);
        grid.setValue(0, u"备注"_s, QVariant());
        shown.clear();
        clicked.clear();
        left.clear();
        realBox = c.realBox;
        ASSERT_NE(startEdit(0, c.field), nullptr);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeText(editor, c.text);
        if (c.click) {
            // The press moves the focus to the button, and leaving the editor is what stores the
            // text. A refusal at that point has to keep the rest of the click from the button.
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            // The result tells a command whether it may go on.
            EXPECT_EQ(grid.commitEdit(), !c.refused);
        }
        // The box closes itself after 30 ms, which leaves time for the queued return of the focus.
        QTest::qWait(80); // the box's own loop, and the focus coming back
        EXPECT_FALSE(grid.isEditing());
        EXPECT_EQ(shown.size(), c.refused ? 1 : 0) << shown.join(u' ').toStdString();
        EXPECT_EQ(grid.value(0, c.field), c.stored);
        if (c.refused) {
            EXPECT_EQ(clicked.count(), 0);
            // As the focus comes back to the cell, the grid must not report it as having left, or
            // the window would act on a departure that did not last.
            EXPECT_EQ(left.count(), 0);
            EXPECT_EQ(host.focusWidget(), grid.view()); // the window may wait to be active again
            EXPECT_EQ(grid.currentRow(), 0);
            EXPECT_EQ(grid.currentField(), c.field);
        } else if (c.click) {
            EXPECT_EQ(clicked.count(), 1);
            // An accepted value lets the same click through whole: the button is pressed once and
            // the grid reports its loss of focus once.
            EXPECT_EQ(left.count(), 1);
        }
        QApplication::setActiveWindow(&host);
        // The accepted click left the focus on the button; the next case needs it in the grid
        // again.
        grid.view()->setFocus();
    }
    // Clicks go through again once the focus is back.
    clicked.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    grid.setParent(nullptr);
}
