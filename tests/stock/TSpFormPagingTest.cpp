// The catalogue window over a list longer than a page: it reads the next page as the list
// is scrolled, keeps pending edits and unsaved rows across pages, and stays where it was
// after a save.
#include "data/Database.h"
#include "stock/Catalogue.h"
#include "stock/TSpForm.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"
#include "ui/RowTableModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::stock::Catalogue;
using velmora::stock::TSpForm;
using velmora::test::ScriptedDialogs;
using velmora::ui::DataGrid;

namespace {

constexpr int Products = 2 * TSpForm::PageSize + 50;

class TSpFormPagingTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        velmora::data::Database::Transaction tx(db());
        // Names repeat, so pages end inside runs of equal names.
        for (int i = 0; i < Products; ++i)
            db().exec(SqlText(u"INSERT INTO sp (\"商品编号\", \"名称\", \"规格型号\") VALUES (:c, :n, :x)"_s)
                          .bind(u"c"_s, u"P%1"_s.arg(i, 4, 10, QChar(u'0')))
                          .bind(u"n"_s, u"客户%1"_s.arg(i % 7))
                          .bind(u"x"_s, i % 2 ? u"写真"_s : u"喷绘"_s));
        tx.commit();
        m_window = std::make_unique<TSpForm>(db());
        m_window->resize(1000, 700);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    DataGrid *grid() { return m_window->findChild<DataGrid *>(u"spgrid"_s); }
    void scrollToEnd()
    {
        QScrollBar *bar = grid()->view()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    void click(const QString &name)
    {
        QTest::mouseClick(m_window->findChild<QPushButton *>(name), Qt::LeftButton);
    }
    // A value typed into a cell, as the grid's editor stores it.
    void type(int row, const QString &field, const QString &text)
    {
        grid()->model()->setData(grid()->model()->index(row, grid()->columnIndex(field)), text, Qt::EditRole);
    }
    QSet<QString> codesShown()
    {
        QSet<QString> out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out.insert(grid()->value(r, Catalogue::Code).toString());
        return out;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TSpForm> m_window;
};

TEST_F(TSpFormPagingTest, ScrollingToTheEndReadsTheNextPagesUntilAllAreShown)
{
    EXPECT_EQ(grid()->rowCount(), TSpForm::PageSize);
    EXPECT_TRUE(m_window->hasMore());

    scrollToEnd();
    EXPECT_EQ(grid()->rowCount(), 2 * TSpForm::PageSize);
    // Moving onto the last product read does the same as scrolling.
    grid()->setCurrent(grid()->rowCount() - 1);
    EXPECT_EQ(grid()->rowCount(), Products);
    EXPECT_FALSE(m_window->hasMore());
    EXPECT_EQ(codesShown().size(), Products);
    EXPECT_FALSE(m_window->fetchMore());

    // A new find starts again from its first page.
    m_window->findChild<QLineEdit *>(u"locedit"_s)->setText(u"写真"_s);
    EXPECT_EQ(grid()->rowCount(), TSpForm::PageSize);
    scrollToEnd();
    EXPECT_EQ(grid()->rowCount(), Products / 2);
    EXPECT_FALSE(m_window->hasMore());
}

TEST_F(TSpFormPagingTest, PendingEditsAndNewRowsOutliveTheNextPageAndASaveKeepsThePlace)
{
    click(u"editbtn"_s);
    grid()->setCurrent(3, u"规格型号"_s);
    const QString edited = grid()->value(3, Catalogue::Code).toString();
    type(3, u"规格型号"_s, u"灯箱"_s);
    click(u"addbtn"_s);
    const int added = grid()->currentRow();
    EXPECT_EQ(added, TSpForm::PageSize); // after the products read, not pushed away by a page
    EXPECT_EQ(grid()->rowCount(), TSpForm::PageSize + 1);
    type(added, Catalogue::Code, u"NEW1"_s);

    // Going up to the last product read reads the next page; it goes in between the
    // products and the unsaved row.
    grid()->setCurrent(added - 1);
    EXPECT_EQ(grid()->rowCount(), 2 * TSpForm::PageSize + 1);
    EXPECT_EQ(grid()->value(grid()->rowCount() - 1, Catalogue::Code), u"NEW1"_s);
    EXPECT_EQ(grid()->value(3, u"规格型号"_s), u"灯箱"_s);

    grid()->setCurrent(2 * TSpForm::PageSize - 10);
    const QString current = grid()->value(grid()->currentRow(), Catalogue::Code).toString();
    click(u"savebtn"_s);
    EXPECT_EQ(dialogs.last().text, Catalogue::SavedMessage);
    EXPECT_EQ(
        db().scalar(SqlText(u"select \"规格型号\" from sp where \"商品编号\" = :c"_s).bind(u"c"_s, edited))
            .toString(),
        u"灯箱"_s);
    EXPECT_EQ(db().scalar(SqlText(u"select count(*) from sp where \"商品编号\" = 'NEW1'"_s)).toLongLong(), 1);
    // Read again as far as before, still on the same product.
    EXPECT_GE(grid()->rowCount(), 2 * TSpForm::PageSize);
    EXPECT_EQ(grid()->value(grid()->currentRow(), Catalogue::Code), current);
    EXPECT_EQ(codesShown().size(), grid()->rowCount());
}

} // namespace
