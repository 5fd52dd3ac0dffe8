// The stock alarm window: choosing a list switches the limit columns, an edited value is
// written when the row is left, text in a number cell is refused in its editor, and an
// export before a list was chosen gives a message instead of a file.
#include "stock/TkcbjForm.h"
#include "data/Database.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::stock::StockAlarm;
using velmora::stock::TkcbjForm;
using velmora::test::ScriptedDialogs;
using velmora::ui::DataGrid;

namespace {

// Drives a TkcbjForm over three products placed around their stock limits and compares what the
// grid shows with what the sp table holds. SetUpWindow stores the products, sends exports to a
// temporary folder and shows the window, which stays empty until a test clicks one of the two list
// buttons. Edits go through real cell editors, because the moment a value leaves its editor, and
// later its row, decides when it is checked and when it is written. Dialogs are scripted, so their
// number and text can be checked after each command.
class TkcbjFormTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        const SqlText add(u"INSERT INTO sp (\"商品编号\", \"类别\", \"库存\", \"库存下限\", \"库存上限\") "
                          u"VALUES (:c, :k, :s, :l, :u)"_s);
        // With limits of 5 and 20, B1 (1) and A1 (2) are too low and U1 (30) is too high. B1 is
        // stored before A1 but has the later category, so the order in the list cannot come from
        // the order of storing.
        const struct {
            QString code, category;
            double stock, lower, upper;
        } products[] = {
            {u"B1"_s, u"b"_s, 1, 5, 20}, {u"A1"_s, u"a"_s, 2, 5, 20}, {u"U1"_s, u"a"_s, 30, 5, 20}};
        for (const auto &p : products)
            db().exec(SqlText(add)
                          .bind(u"c"_s, p.code)
                          .bind(u"k"_s, p.category)
                          .bind(u"s"_s, p.stock)
                          .bind(u"l"_s, p.lower)
                          .bind(u"u"_s, p.upper));
        m_window = std::make_unique<TkcbjForm>(db());
        velmora::office::ExportOptions options;
        options.folder = m_exports.path();
        // The callback opens nothing and reports false, so an export leaves its file in the folder
        // without starting another program.
        options.open = [](const QString &) { return false; };
        m_window->setExportOptions(options);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    template <typename T = QWidget> T *child(const QString &name)
    {
        T *w = m_window->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    DataGrid *grid() { return child<DataGrid>(u"bjgrid"_s); }
    void click(const QString &name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    void typeInto(int row, const QString &field, const QString &text)
    {
        grid()->setFocus();
        grid()->setCurrent(row, field);
        grid()->view()->edit(grid()->view()->currentIndex());
        auto *edit = qobject_cast<QLineEdit *>(grid()->cellEditor());
        // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
        // test goes on with its next line.
        ASSERT_NE(edit, nullptr) << field.toStdString();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        // The delegate commits on Return through a queued call; without this the caller could look
        // at the cell or the dialogs before the value was handled.
        QCoreApplication::processEvents();
    }

    // Reads the table and not the grid, so a test can tell a value that is only shown from one
    // already written.
    double stock(const QString &code)
    {
        return db()
            .scalar(SqlText(u"select \"库存\" from sp where \"商品编号\" = :c"_s).bind(u"c"_s, code))
            .toDouble();
    }

    ScriptedDialogs dialogs;
    QTemporaryDir m_exports;
    // Declared last and so destroyed first, while the export folder and the scripted dialogs still
    // exist.
    std::unique_ptr<TkcbjForm> m_window;
};

TEST_F(TkcbjFormTest, ChoosingAListSwitchesTheLimitColumns)
{
    EXPECT_EQ(m_window->windowTitle(), u"库存报警查询"_s);
    EXPECT_EQ(grid()->rowCount(), 0) << "empty until a list is chosen";
    EXPECT_FALSE(child<QLabel>(u"ptype"_s)->isVisible());
    EXPECT_LE(m_window->width(), 1024);
    EXPECT_LE(m_window->height(), 768);

    click(u"dxbtn"_s);
    EXPECT_EQ(child<QLabel>(u"ptype"_s)->text(), u"低于库存下限产品"_s);
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->value(0, u"商品编号"_s), u"A1"_s) << "ordered by 类别";
    EXPECT_TRUE(grid()->isColumnVisible(u"库存下限"_s));
    EXPECT_FALSE(grid()->isColumnVisible(u"库存上限"_s));
    EXPECT_EQ(grid()->column(u"折扣"_s)->shownTitle(), u"折扣(%)"_s);

    click(u"gsbtn"_s);
    EXPECT_EQ(child<QLabel>(u"ptype"_s)->text(), u"高于库存上限产品"_s);
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->value(0, u"商品编号"_s), u"U1"_s);
    EXPECT_FALSE(grid()->isColumnVisible(u"库存下限"_s));
    EXPECT_TRUE(grid()->isColumnVisible(u"库存上限"_s));
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(TkcbjFormTest, AnEditIsStoredWhenTheRowIsLeftAndTextIsRefusedInTheEditor)
{
    click(u"dxbtn"_s);
    ASSERT_EQ(grid()->rowCount(), 2);

    // Text in a number cell: the message comes once the editor is closed; the cell keeps
    // its value and nothing is written.
    typeInto(0, u"库存"_s, u"abc"_s);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, u"库存必须是数字!"_s);
    EXPECT_EQ(grid()->value(0, u"库存"_s).toDouble(), 2.0);
    EXPECT_EQ(grid()->cellEditor(), nullptr);

    // 9 lies above the lower limit of 5, so A1 no longer belongs in this list, yet it keeps its
    // row until the list is read again. That is why row 1 is still B1 below.
    typeInto(0, u"库存"_s, u"9"_s);
    EXPECT_EQ(stock(u"A1"_s), 2.0) << "written when the row is left, not before";
    grid()->setCurrent(1, u"库存"_s);
    EXPECT_EQ(stock(u"A1"_s), 9.0);

    // A pending edit is written before the list is read again.
    typeInto(1, u"库存"_s, u"8"_s);
    // The same button reads the list again. The pending 8 must be written first, or the new
    // reading would bring back the old stock of 1 and B1 would still be listed.
    click(u"dxbtn"_s);
    EXPECT_EQ(stock(u"B1"_s), 8.0);
    EXPECT_EQ(grid()->rowCount(), 0) << "both are now above their lower limits";
    // Still the one message from "abc": storing valid numbers is silent.
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(TkcbjFormTest, ExportWantsAListFirst)
{
    click(u"outbtn"_s);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, StockAlarm::NoListMessage);
    // The refusal comes before anything is written, so the folder stays empty and the single file
    // counted later must come from the second export.
    EXPECT_TRUE(QDir(m_exports.path()).entryList(QDir::Files).isEmpty());

    click(u"gsbtn"_s);
    click(u"outbtn"_s);
    ASSERT_EQ(dialogs.count(), 2);
    const QStringList files = QDir(m_exports.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().endsWith(u".xlsx"_s));
    // The path is turned to native separators before comparing, since the message shows it as the
    // platform writes it.
    EXPECT_TRUE(dialogs.last().text.contains(QDir::toNativeSeparators(m_exports.path())))
        << dialogs.last().text.toStdString();
}

TEST_F(TkcbjFormTest, ARefusedValueStopsTheCommandThatStoredIt)
{
    QApplication::setActiveWindow(m_window.get());
    // The Alt shortcuts below reach their buttons only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    click(u"dxbtn"_s);
    ASSERT_EQ(grid()->rowCount(), 2);
    // The buttons take the focus: a click leaves the editor, a shortcut does not.
    struct Case {
        const char *name;
        QString button;
        int accelerator; // with Alt instead of the click; 0: the mouse
    };
    const Case cases[] = {
        {"导出 clicked", u"outbtn"_s, 0},
        {"导出 by Alt+E", u"outbtn"_s, Qt::Key_E},
        {"低于下限 clicked", u"dxbtn"_s, 0},
        {"高于上限 by Alt+C", u"gsbtn"_s, Qt::Key_C},
        {"关闭 by Alt+X", u"closebtn"_s, Qt::Key_X},
    };
    // The cases share one window, so each must leave it as it found it: the same list, two rows
    // and a stock of 2. The checks at the end of the loop are thus also the starting conditions of
    // the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        grid()->setFocus();
        grid()->setCurrent(0, u"库存"_s);
        grid()->view()->edit(grid()->view()->currentIndex());
        auto *edit = qobject_cast<QLineEdit *>(grid()->cellEditor());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        // A digit one and a capital letter O: it looks like 10 but is not a number, so the value
        // must be refused however the editor is left.
        QTest::keyClicks(edit, u"1O"_s);
        if (c.accelerator)
            QTest::keyClick(edit, Qt::Key(c.accelerator), Qt::AltModifier);
        else
            click(c.button);
        QTest::qWait(c.accelerator ? 200 : 20); // a shortcut clicks its button after 100 ms
        // Exactly one dialog: the refusal itself. An export report or a second refusal of the same
        // value would raise the count.
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.lastText(), u"库存必须是数字!"_s);
        EXPECT_TRUE(QDir(m_exports.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(m_window->isVisible());
        // The list label shows that 高于上限 did not switch lists, just as the empty folder and the
        // visible window show that the export and the closing were stopped.
        EXPECT_EQ(child<QLabel>(u"ptype"_s)->text(), u"低于库存下限产品"_s);
        ASSERT_EQ(grid()->rowCount(), 2);
        EXPECT_EQ(grid()->value(0, u"库存"_s).toDouble(), 2.0);
        EXPECT_EQ(stock(u"A1"_s), 2.0);
        // Focus and cursor return to the refused cell, so the user can type the correction at once
        // even when a click had moved the focus to a button.
        EXPECT_EQ(QApplication::focusWidget(), grid()->view());
        EXPECT_EQ(grid()->currentField(), u"库存"_s);
    }
}

} // namespace
