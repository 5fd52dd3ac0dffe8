// The catalogue window: picking in the three modes, the code entry, editing and saving,
// and the smart-find filter kept between showings.
#include "stock/TSpForm.h"
#include "core/QStringPrinter.h"
#include "data/Database.h"
#include "stock/Catalogue.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/RowTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::stock::Catalogue;
using velmora::stock::TSpForm;
using velmora::test::ScriptedDialogs;
using velmora::ui::DataGrid;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

// Drives a TSpForm over a test database with two products, with scripted answers in place of real
// message boxes. SetUpWindow stores the rows and builds the window but leaves it hidden, so a test
// can set the mode, pick context, new product or memory file before it calls open(). The tests act
// on child widgets found by object name, then compare the grid, the recorded dialogs and the sp
// table. An answer has to be queued before the click or key that raises its question. Several
// tests show the same window object again to check what a new showing resets and what it keeps.
class TSpFormTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        const SqlText add(
            u"INSERT INTO sp (\"商品编号\", \"名称\", \"规格型号\", \"出片尺寸\", \"出片费\", \"制作费\", "
            u"\"设计费\") VALUES (:c, :n, :x, :s, :o, :m, :d)"_s);
        // The statement is const, so each insert binds its values to a fresh copy and no binding
        // carries over to the next product.
        db().exec(SqlText(add)
                      .bind(u"c"_s, u"SP1"_s)
                      .bind(u"n"_s, u"星光影楼"_s)
                      .bind(u"x"_s, u"水晶相册"_s)
                      .bind(u"s"_s, u"6寸"_s)
                      .bind(u"o"_s, 1.5)
                      .bind(u"m"_s, 2.0)
                      .bind(u"d"_s, 0.25));
        db().exec(SqlText(add)
                      .bind(u"c"_s, u"SP2"_s)
                      .bind(u"n"_s, u"大华影楼"_s)
                      .bind(u"x"_s, u"写真"_s)
                      .bind(u"s"_s, u"80×180cm"_s)
                      .bind(u"o"_s, 30.0)
                      .bind(u"m"_s, 10.0)
                      .bind(u"d"_s, 0.0));
        // SP1 already stands on 星光影楼's delivery list.
        db().exec(SqlText(u"INSERT INTO cust_sp (\"商品编号\", \"客户名称\", \"数量\") VALUES (:c, :k, 2)"_s)
                      .bind(u"c"_s, u"SP1"_s)
                      .bind(u"k"_s, u"星光影楼"_s));
        m_window = std::make_unique<TSpForm>(db());
    }

    void open()
    {
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The check is an EXPECT because gtest's ASSERT macros can only be used in functions returning
    // void. A missing or wrongly typed child is therefore reported with its name, and the null
    // pointer still goes back to the caller.
    template <typename T = QWidget> T *child(const QString &name)
    {
        T *w = m_window->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    DataGrid *grid() { return child<DataGrid>(u"spgrid"_s); }

    // Searches the rows as they stand now and gives -1 when the code is not shown. The number
    // holds only until the list is sorted, filtered or read again, so look it up afresh after such
    // a step.
    int rowOf(const QString &code)
    {
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->value(r, u"商品编号"_s) == code)
                return r;
        return -1;
    }

    void doubleClick(int row)
    {
        auto *view = grid()->view();
        // visualRect answers in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the view itself.
        const QRect cell = view->visualRect(grid()->model()->index(row, 0));
        // A double-click follows a click, as with a real mouse.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    void clickTitle(int section)
    {
        auto *header = grid()->header();
        // Ten pixels in from the left edge of the section and halfway down keeps the click on the
        // title, clear of the border where a header drag would resize the column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    }

    void click(const QString &name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    qint64 count(const QString &sql) { return db().scalar(SqlText(sql)).toLongLong(); }

    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the scripted dialogs outlast anything the window does while closing.
    ScriptedDialogs dialogs;
    std::unique_ptr<TSpForm> m_window;
};

TEST_F(TSpFormTest, OpensWithTheCatalogueByNameAndTheSpecifiedColumns)
{
    open();
    EXPECT_EQ(m_window->windowTitle(), u"制作产品资料----导入Excel资料格式请参考标准导入格式或者请看帮助"_s);
    EXPECT_TRUE(m_window->isModal());
    EXPECT_TRUE(m_window->windowState() & Qt::WindowMaximized);
    // The label is never seen by the user but holds the current mode. Its text is "xg" here
    // although setMode was not called, so browsing is what a new window starts in.
    EXPECT_FALSE(child<QLabel>(u"cz"_s)->isVisible());
    EXPECT_EQ(child<QLabel>(u"cz"_s)->text(), u"xg"_s);
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->value(0, u"商品编号"_s), u"SP2"_s); // 大华影楼 before 星光影楼
    EXPECT_TRUE(grid()->isReadOnly());

    // Collects titles in column order and skips hidden columns, so the comparison checks the
    // wording, the order and the visibility together. Ten of the twenty columns are expected to
    // show.
    QStringList shown;
    for (const auto &c : grid()->columns())
        if (grid()->isColumnVisible(c.field))
            shown << c.shownTitle();
    EXPECT_EQ(shown, (QStringList{u"编号/条码"_s, u"客户"_s, u"产品规格"_s, u"出片尺寸"_s, u"出片费"_s,
                                  u"制作费"_s, u"设计费"_s, u"备注"_s, u"拼音码"_s, u"五笔码"_s}));
    EXPECT_EQ(grid()->columns().size(), 20);

    // A sortable title sorts; the marker shows the direction.
    clickTitle(0);
    // The first click sorts upwards and puts SP1 on top; the second click on the same title turns
    // the order round, so SP2 leads again.
    EXPECT_EQ(grid()->sortMarker(u"商品编号"_s), Qt::AscendingOrder);
    EXPECT_EQ(grid()->value(0, u"商品编号"_s), u"SP1"_s);
    clickTitle(0);
    EXPECT_EQ(grid()->value(0, u"商品编号"_s), u"SP2"_s);
}

TEST_F(TSpFormTest, PickModeAsksBeforeADuplicateAndNoKeepsTheWindowOpen)
{
    m_window->setMode(u"xz"_s);
    // The first argument is the customer whose delivery list is checked, the second the text put
    // into the find field. Only SP1 has 水晶 in its 规格型号, so one row is left.
    m_window->setPickContext(u"星光影楼"_s, u"水晶"_s); // opened filtered by the delivery page
    open();
    EXPECT_EQ(child<QLineEdit>(u"locedit"_s)->text(), u"水晶"_s);
    ASSERT_EQ(grid()->rowCount(), 1);
    const int row = rowOf(u"SP1"_s);
    ASSERT_GE(row, 0);

    dialogs.answerNo();
    doubleClick(row);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::Question);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.last().text, u"送货清单已存在此商品,是否确定输入重复商品?"_s);
    EXPECT_TRUE(m_window->isVisible());
    // Answering no must leave nothing picked, as the caller reads pickedProduct() to learn the
    // choice.
    EXPECT_TRUE(m_window->pickedProduct().isEmpty());
    EXPECT_EQ(count(u"select count(*) from cust_sp"_s), 1);

    dialogs.answerYes();
    doubleClick(row);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->result(), QDialog::Accepted);
    const QVariantMap picked = m_window->pickedProduct();
    EXPECT_EQ(picked.value(u"商品编号"_s), u"SP1"_s);
    EXPECT_EQ(picked.value(u"出片费"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(picked.value(u"设计费"_s).toDouble(), 0.25);
    EXPECT_EQ(picked.value(u"出片费"_s).toDouble(), 1.5);

    // A product not on the list is taken without a question.
    dialogs.clear();
    // An empty find text lifts the 水晶 filter; otherwise SP2 would not be in the list and rowOf
    // would give -1.
    m_window->setPickContext(u"星光影楼"_s, u""_s);
    open();
    // Showing the window again has to drop the earlier pick of SP1, or a caller could take it for
    // the choice made in this showing.
    EXPECT_TRUE(m_window->pickedProduct().isEmpty());
    doubleClick(rowOf(u"SP2"_s));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->pickedProduct().value(u"商品编号"_s), u"SP2"_s);
}

TEST_F(TSpFormTest, PurchaseModePicksAndBrowseModeDoesNothing)
{
    m_window->setMode(u"jhxz"_s);
    open();
    // SP1 is picked on purpose: it stands on a delivery list, so a check made in this mode as well
    // would raise a question and fail the next line.
    doubleClick(rowOf(u"SP1"_s));
    EXPECT_TRUE(dialogs.isEmpty()); // no delivery list check for a purchase line
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->pickedProduct().value(u"商品编号"_s), u"SP1"_s);

    m_window->setMode(u"xg"_s);
    open();
    doubleClick(rowOf(u"SP1"_s));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_window->pickedProduct().isEmpty());
    EXPECT_TRUE(dialogs.isEmpty());
}

// From the keyboard: in a picking mode Enter on the list picks the current product; while
// the list is being edited Enter goes on to the next column, and in browsing it picks nothing.
TEST_F(TSpFormTest, EnterPicksInAPickingMode)
{
    // Finds the row at each call, since the window is shown again in between, and starts from 规格型号
    // so that a move to the next column can be told from staying put.
    const auto enterOn = [&](const QString &code) {
        grid()->setFocus();
        grid()->setCurrent(rowOf(code), u"规格型号"_s);
        QTest::keyClick(grid()->view(), Qt::Key_Return);
    };
    m_window->setMode(u"jhxz"_s);
    open();
    EXPECT_TRUE(grid()->isAncestorOf(m_window->focusWidget())) << "picking starts in the list";
    enterOn(u"SP2"_s);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->pickedProduct().value(u"商品编号"_s), u"SP2"_s);

    m_window->setMode(u"xz"_s);
    m_window->setPickContext(u"星光影楼"_s, u""_s);
    open();
    dialogs.answerNo(); // SP1 is on the list: asked as for a double-click
    enterOn(u"SP1"_s);
    EXPECT_EQ(dialogs.lastText(), u"送货清单已存在此商品,是否确定输入重复商品?"_s);
    EXPECT_TRUE(m_window->isVisible());

    // The same key on the same cell now has another meaning: with editing on, the cursor goes from
    // 规格型号 to 出片尺寸, and neither the pick nor its duplicate question takes place.
    click(u"editbtn"_s);
    enterOn(u"SP1"_s);
    EXPECT_TRUE(m_window->isVisible()) << "editing: Enter moves on";
    EXPECT_EQ(grid()->currentField(), u"出片尺寸"_s);
    m_window->reject();

    m_window->setMode(u"xg"_s);
    open();
    enterOn(u"SP1"_s);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_window->pickedProduct().isEmpty());
    m_window->reject();
}

// An unknown code from the delivery list: the catalogue opens on a new product with that
// code, which is priced, saved and picked.
TEST_F(TSpFormTest, ANewProductForAnUnknownCodeIsSavedAndPicked)
{
    m_window->setMode(u"xz"_s);
    m_window->setPickContext(u"星光影楼"_s, u"SP"_s); // a filter the new code is not in
    // Called while the window is still hidden; the new row appears with the showing. The code also
    // replaces the find text "SP" set just before, which "NEW-9" does not contain and which would
    // hide the product after the save.
    m_window->startNewProduct(u"NEW-9"_s, u"星光影楼"_s);
    open();
    EXPECT_EQ(child<QLineEdit>(u"locedit"_s)->text(), u"NEW-9"_s) << "the list finds it once saved";
    ASSERT_FALSE(grid()->isReadOnly());
    const int row = grid()->currentRow();
    EXPECT_EQ(grid()->value(row, u"商品编号"_s), u"NEW-9"_s);
    EXPECT_EQ(grid()->value(row, u"名称"_s), u"星光影楼"_s) << "priced for the customer";
    // Code and customer are already filled in, so the cursor waits on the first field the user
    // still has to enter.
    EXPECT_EQ(grid()->currentField(), u"规格型号"_s);
    grid()->setValue(row, u"规格型号"_s, u"海报"_s);
    // The signal is emitted by hand after the value is set, so whatever is connected to cellEdited
    // runs for this field without an editor being opened.
    Q_EMIT grid()->cellEdited(row, u"规格型号"_s, QVariant(), u"海报"_s);
    grid()->setValue(row, u"制作费"_s, u"12"_s);
    Q_EMIT grid()->cellEdited(row, u"制作费"_s, QVariant(), u"12"_s);
    click(u"savebtn"_s);
    EXPECT_EQ(dialogs.lastText(), u"资料已保存!"_s);
    EXPECT_EQ(count(u"select count(*) from sp where 商品编号 = 'NEW-9'"_s), 1);
    // The row is looked up again by code, as the saved product need not stand where the unsaved
    // row stood.
    grid()->setCurrent(rowOf(u"NEW-9"_s), u"规格型号"_s);
    QTest::keyClick(grid()->view(), Qt::Key_Return);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->pickedProduct().value(u"商品编号"_s), u"NEW-9"_s);
    EXPECT_EQ(m_window->pickedProduct().value(u"制作费"_s).toDouble(), 12.0);

    // Only that showing: the next one opens on the list as it is.
    open();
    // The request for a new product is used up by one showing: without another startNewProduct the
    // list opens read-only and not in editing.
    EXPECT_TRUE(grid()->isReadOnly());
    m_window->reject();
}

// "显示库存" shows the stock at hand, read-only, and its limits, edited and saved like any
// other field; off by default, and remembered for the next start.
TEST_F(TSpFormTest, ShowStockShowsTheStockAndItsEditableLimits)
{
    db().exec(SqlText(u"UPDATE sp SET \"库存\" = 7 WHERE \"商品编号\" = 'SP1'"_s));
    QTemporaryDir home;
    const QString memory = home.filePath(u"velmora-memory.ini"_s);
    // The memory file is set before the first showing and lies in a temporary folder, so the test
    // neither reads nor changes settings kept elsewhere.
    m_window->setMemoryFile(memory);
    open();
    auto *kcchk = child<QCheckBox>(u"kcchk"_s);
    EXPECT_FALSE(kcchk->isChecked());
    for (const QString &field : {u"库存"_s, u"库存下限"_s, u"库存上限"_s})
        EXPECT_FALSE(grid()->isColumnVisible(field)) << field.toStdString();

    kcchk->click();
    for (const QString &field : {u"库存"_s, u"库存下限"_s, u"库存上限"_s})
        EXPECT_TRUE(grid()->isColumnVisible(field)) << field.toStdString();
    const int row = rowOf(u"SP1"_s);
    EXPECT_EQ(grid()->value(row, u"库存"_s).toDouble(), 7.0);

    click(u"editbtn"_s);
    grid()->setCurrent(row, u"库存"_s);
    // edit() is asked for directly, as a user's key or click would do. For 库存 no editor may open
    // even though the window is in editing mode, while 库存下限 in the same row must give one.
    grid()->view()->edit(grid()->view()->currentIndex());
    EXPECT_EQ(grid()->cellEditor(), nullptr) << "stock moves by postings only";
    grid()->setCurrent(row, u"库存下限"_s);
    grid()->view()->edit(grid()->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(grid()->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText(u"10"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits the text on Return through a queued call, so events have to be
    // handled before the save or the 10 might not have reached the model.
    QCoreApplication::processEvents();
    click(u"savebtn"_s);
    EXPECT_EQ(dialogs.lastText(), u"资料已保存!"_s);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"库存下限\" FROM sp WHERE \"商品编号\" = 'SP1'"_s)).toDouble(),
              10.0);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"库存\" FROM sp WHERE \"商品编号\" = 'SP1'"_s)).toDouble(), 7.0);
    m_window->reject();

    // Two fresh windows show where the setting lives: the one given the same file starts with the
    // stock shown, while the one without it starts with the default, so nothing is shared in
    // memory.
    TSpForm again(db());
    again.setMemoryFile(memory);
    EXPECT_TRUE(again.showsStock());
    TSpForm elsewhere(db());
    EXPECT_FALSE(elsewhere.showsStock());
}

TEST_F(TSpFormTest, ReopeningKeepsTheSmartFindFilter)
{
    open();
    QLineEdit *locedit = child<QLineEdit>(u"locedit"_s);
    // Typed in small letters to show that the find ignores case: "sp2" matches the stored SP2. The
    // list follows each key, so the added "x" empties it and Backspace brings the product back.
    QTest::keyClicks(locedit, u"sp2"_s);
    ASSERT_EQ(grid()->rowCount(), 1);
    QTest::keyClicks(locedit, u"x"_s);
    EXPECT_EQ(grid()->rowCount(), 0); // nothing matches
    QTest::keyClick(locedit, Qt::Key_Backspace);
    ASSERT_EQ(grid()->rowCount(), 1);
    click(u"closebtn"_s);
    EXPECT_FALSE(m_window->isVisible());

    // Meanwhile another product matching the filter is stored; the showing reads it.
    db().exec(SqlText(u"INSERT INTO sp (\"商品编号\") VALUES ('SP20')"_s));
    open();
    // The pointer taken before closing is still good because closing only hides the window. The
    // text survives, and the rows are read again with it, which is how SP20 comes in beside SP2.
    EXPECT_EQ(locedit->text(), u"sp2"_s);
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->value(0, u"商品编号"_s), u"SP2"_s);
    EXPECT_EQ(grid()->value(1, u"商品编号"_s), u"SP20"_s);

    // Cleared, the whole catalogue by record number.
    locedit->clear();
    EXPECT_EQ(grid()->rowCount(), 3);
    // SP1 was stored first, so it leads by record number. When the window opened on the unfiltered
    // list SP2 came first, by name, so a cleared filter does not return to that order.
    EXPECT_EQ(grid()->value(0, u"商品编号"_s), u"SP1"_s);
}

TEST_F(TSpFormTest, CodeEntryAddsANewCodeAndRefusesAnExistingOne)
{
    open();
    QLineEdit *sp = child<QLineEdit>(u"sp"_s);
    sp->setFocus();
    // The check looks for the typed text inside existing codes, not for an equal one: no product
    // is called "P1", yet it is refused.
    QTest::keyClicks(sp, u"P1"_s); // contained in SP1
    QTest::keyClick(sp, Qt::Key_Return);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, u"已存在此商品!"_s);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    // After a refusal the field is emptied and keeps the focus, so the next code can be typed
    // straight away, as the test then does.
    EXPECT_TRUE(sp->text().isEmpty());
    EXPECT_TRUE(sp->hasFocus());
    EXPECT_EQ(count(u"select count(*) from sp"_s), 2);

    QTest::keyClicks(sp, u"NEW9"_s);
    QTest::keyClick(sp, Qt::Key_Return);
    EXPECT_EQ(dialogs.count(), 1);
    // Enter writes the new product to the table at once. No save is needed, which is why nothing
    // is pending at the end, and the count of dialogs stays at one because success gives no
    // message.
    EXPECT_EQ(count(u"select count(*) from sp where \"商品编号\" = 'NEW9'"_s), 1);
    EXPECT_EQ(grid()->value(grid()->currentRow(), u"商品编号"_s), u"NEW9"_s);
    EXPECT_TRUE(sp->hasFocus());
    EXPECT_FALSE(m_window->hasPendingChanges());
}

TEST_F(TSpFormTest, ATextFeeLeftInItsEditorStopsClosingWithSave)
{
    open();
    QApplication::setActiveWindow(m_window.get());
    // Qt delivers shortcuts only in the active window, so Alt+X would do nothing if the test went
    // on before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    click(u"editbtn"_s);
    grid()->setFocus();
    grid()->setCurrent(rowOf(u"SP1"_s), u"出片费"_s);
    grid()->view()->edit(grid()->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(grid()->cellEditor());
    ASSERT_NE(editor, nullptr);
    // Selecting first makes the inserted text replace the old fee instead of being added to it.
    // Return is not pressed, so the text exists only in the open editor.
    editor->selectAll();
    editor->insert(u"一元"_s);
    // 关闭 by its shortcut: the editor is still open, and what it holds counts as an edit.
    dialogs.answerYes();
    QTest::keyClick(editor, Qt::Key_X, Qt::AltModifier);
    QTest::qWait(200); // a shortcut clicks its button after 100 ms
    // The order matters: the yes to the first question starts a save, the save refuses the text,
    // and that refusal has to cancel the closing. The window stays, the edit is still pending and
    // the stored fee remains 1.5.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{u"商品资料已修改,是否保存?"_s, u"出片费必须输入数字,“一元”不是数字!"_s}));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_window->hasPendingChanges());
    EXPECT_EQ(db().scalar(SqlText(u"select \"出片费\" from sp where \"商品编号\" = 'SP1'"_s)).toDouble(),
              1.5);
}

TEST_F(TSpFormTest, SaveRefusesATextFeeAndKeepsTheEditThenWritesTheCorrection)
{
    open();
    const int row = rowOf(u"SP1"_s);
    click(u"editbtn"_s);
    EXPECT_FALSE(grid()->isReadOnly());
    // Writing through the model with the edit role takes the path of a cell editor's result. The
    // grid accepts the text here; it is the save that checks for a number.
    grid()->model()->setData(grid()->model()->index(row, grid()->columnIndex(u"出片费"_s)), u"一元"_s,
                             Qt::EditRole);
    EXPECT_TRUE(m_window->hasPendingChanges());

    click(u"savebtn"_s);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::Warning);
    EXPECT_EQ(dialogs.last().text, u"出片费必须输入数字,“一元”不是数字!"_s);
    // A refused save leaves editing on so the value can be corrected in place; only the successful
    // save further down makes the list read-only again.
    EXPECT_FALSE(grid()->isReadOnly());
    EXPECT_EQ(db().scalar(SqlText(u"select \"出片费\" from sp where \"商品编号\" = 'SP1'"_s)).toDouble(),
              1.5);

    grid()->model()->setData(grid()->model()->index(row, grid()->columnIndex(u"出片费"_s)), u"4.5"_s,
                             Qt::EditRole);
    click(u"savebtn"_s);
    EXPECT_EQ(dialogs.last().kind, Kind::Information);
    EXPECT_EQ(dialogs.last().text, u"资料已保存!"_s);
    EXPECT_TRUE(grid()->isReadOnly());
    EXPECT_FALSE(m_window->hasPendingChanges());
    EXPECT_EQ(db().scalar(SqlText(u"select \"出片费\" from sp where \"商品编号\" = 'SP1'"_s)).toDouble(),
              4.5);

    // An added product left pending: closing asks, and 否 drops it.
    click(u"addbtn"_s);
    // The added product is the last row and column 0 is its code, so this edit makes the row a
    // pending product that closing has to ask about.
    grid()->model()->setData(grid()->model()->index(grid()->rowCount() - 1, 0), u"SP3"_s, Qt::EditRole);
    dialogs.answerNo();
    click(u"closebtn"_s);
    EXPECT_EQ(dialogs.last().text, u"商品资料已修改,是否保存?"_s);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(count(u"select count(*) from sp"_s), 2);
}

TEST_F(TSpFormTest, PictureWaitsForTheSaveAndShowsFitted)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"photo.png"_s);
    // Wider than the picture kept in the table, so that the save has to shrink it: 1600 to 1024 is
    // a factor of 0.64, and 800 times 0.64 gives 512.
    QImage image(1600, 800, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(file));
    const QString pictureSql = u"select \"商品图标\" from sp where \"商品编号\" = 'SP2'"_s;

    open();
    grid()->setCurrent(rowOf(u"SP2"_s));
    dialogs.answerOpenFile(u""_s); // cancelled: nothing changes
    click(u"tpbtn"_s);
    EXPECT_FALSE(m_window->hasPendingChanges());

    dialogs.answerOpenFile(file);
    click(u"tpbtn"_s);
    const QPixmap shown = child<QLabel>(u"sptp"_s)->pixmap();
    EXPECT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), child<QLabel>(u"sptp"_s)->width());
    // The label already shows the picture while the table holds none, so choosing a file is a
    // pending edit like any other until the save.
    EXPECT_TRUE(db().scalar(SqlText(pictureSql)).toByteArray().isEmpty());

    click(u"savebtn"_s);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(db().scalar(SqlText(pictureSql)).toByteArray()));
    EXPECT_EQ(stored.size(), QSize(1024, 512));

    // Moving away and back reads the stored picture; 删除图片 clears it at the next save.
    grid()->setCurrent(rowOf(u"SP1"_s));
    // SP1 has no picture, so the label must be emptied on the move; otherwise the picture of SP2
    // would appear to belong to it.
    EXPECT_TRUE(child<QLabel>(u"sptp"_s)->pixmap().isNull());
    grid()->setCurrent(rowOf(u"SP2"_s));
    EXPECT_FALSE(child<QLabel>(u"sptp"_s)->pixmap().isNull());
    click(u"sctpbtn"_s);
    EXPECT_TRUE(child<QLabel>(u"sptp"_s)->pixmap().isNull());
    click(u"savebtn"_s);
    // Clearing must store NULL and not an empty value; isNull() tells the two apart, where an
    // isEmpty() check on the bytes would accept both.
    EXPECT_TRUE(db().scalar(SqlText(pictureSql)).isNull());
}

TEST_F(TSpFormTest, DeleteAsksFirst)
{
    open();
    grid()->setCurrent(rowOf(u"SP2"_s));
    dialogs.answerNo();
    click(u"delbtn"_s);
    EXPECT_EQ(dialogs.last().text, u"是否删除此商品资料?"_s);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(count(u"select count(*) from sp"_s), 2);

    dialogs.answerYes();
    click(u"delbtn"_s);
    // A yes deletes from the table at once, without the save button, and the grid follows: one row
    // is left and rowOf no longer finds the code.
    EXPECT_EQ(count(u"select count(*) from sp where \"商品编号\" = 'SP2'"_s), 0);
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(rowOf(u"SP2"_s), -1);
}

} // namespace
