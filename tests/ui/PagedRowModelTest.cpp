// The one pager of the lists: pages read by key after the last row read, on the view's
// demand, checked by Qt's own model tester.
#include "ui/PagedRowModel.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "support/ScriptedDialogs.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using velmora::test::ScriptedDialogs;
using velmora::ui::DataGrid;
using velmora::ui::PagedRowModel;

namespace {

const QString K = u"k"_s;

// A list in the order of its key k, which rows may join or leave between two pages; it
// counts its reads and the key each read followed.
struct Table {
    explicit Table(QVector<int> k) : keys(std::move(k)) {}
    QVector<int> keys;
    QVector<int> readsAfter;   // -1: from the first row
    std::optional<int> failAt; // the read with this index throws
    PagedRowModel::Reader reader()
    {
        return [this](const std::optional<QVariantMap> &after, int limit) {
            if (failAt && *failAt == readsAfter.size()) {
                readsAfter.append(-2);
                throw velmora::core::UserError(u"读取失败"_s);
            }
            readsAfter.append(after ? after->value(K).toInt() : -1);
            QVector<QVariantMap> rows;
            for (int k : keys)
                if ((!after || k > after->value(K).toInt()) && rows.size() < limit)
                    rows.append({{K, k}});
            return rows;
        };
    }
};

QVector<int> keysOf(const PagedRowModel &model)
{
    QVector<int> out;
    for (const QVariantMap &row : model.rows())
        out.append(row.value(K).toInt());
    return out;
}

QVector<int> range(int from, int to, int step = 1)
{
    QVector<int> out;
    for (int k = from; k <= to; k += step)
        out.append(k);
    return out;
}

QStringList g_modelTestFailures;

void collectModelTestFailures(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "qt.modeltest")
        g_modelTestFailures << message;
}

} // namespace

TEST(PagedRowModel, SatisfiesQtsModelTesterWhileReadingEveryPage)
{
    Table table{range(1, 23)};
    PagedRowModel model;
    model.setColumns({{.field = K}});
    model.setPageSize(5);
    g_modelTestFailures.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectModelTestFailures);
    {
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.start(table.reader());
        // The tester asks for more at each change of the model, as a view does.
        while (model.readPage()) {
        }
        model.removeRowAt(3);
        model.start(table.reader());
        model.stop();
        model.setRows({});
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_modelTestFailures.join(u'\n').toStdString(), "");
    EXPECT_EQ(keysOf(model), QVector<int>());
}

TEST(PagedRowModel, EachPageFollowsTheLastRowAsReadNeitherRepeatingNorSkipping)
{
    Table table{range(10, 80, 10)};
    PagedRowModel model;
    model.setColumns({{.field = K}});
    model.setPageSize(3);
    EXPECT_FALSE(model.canFetchMore()); // no list yet

    model.start(table.reader());
    EXPECT_EQ(keysOf(model), (QVector<int>{10, 20, 30}));
    EXPECT_TRUE(model.canFetchMore());
    // Between two pages a row shown leaves, one arrives after the last row read, and the last
    // row shown is changed on screen: the next page still starts after 30 as it was read.
    table.keys.removeOne(20);
    table.keys.insert(2, 35);
    model.setValue(2, K, 999);
    model.fetchMore({});
    EXPECT_EQ(keysOf(model), (QVector<int>{10, 20, 999, 35, 40, 50}));
    EXPECT_EQ(table.readsAfter, (QVector<int>{-1, 30}));
    // A full last page: one more read finds the end.
    EXPECT_TRUE(model.readPage());
    EXPECT_EQ(model.readCount(), 9);
    EXPECT_FALSE(model.allLoaded());
    EXPECT_FALSE(model.readPage());
    EXPECT_TRUE(model.allLoaded());
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(table.readsAfter, (QVector<int>{-1, 30, 50, 80}));

    // Read again as far as it had been read: one read of that many rows.
    table.readsAfter.clear();
    model.start(table.reader(), model.readCount());
    EXPECT_EQ(keysOf(model), (QVector<int>{10, 30, 35, 40, 50, 60, 70, 80}));
    EXPECT_EQ(table.readsAfter, (QVector<int>{-1}));
    EXPECT_TRUE(model.allLoaded()); // fewer than asked for

    // Rows given whole end the paging.
    model.stop();
    model.setRows({{{K, 1}}});
    EXPECT_FALSE(model.canFetchMore());
}

TEST(PagedRowModel, AFailedReadIsShownKeepsTheRowsAndReadsNoMoreUntilTheListStartsAgain)
{
    ScriptedDialogs dialogs;
    Table table{range(1, 10)};
    PagedRowModel model;
    model.setPageSize(4);
    model.start(table.reader());

    table.failAt = 1;
    EXPECT_FALSE(model.readPage());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, u"读取失败"_s);
    EXPECT_EQ(keysOf(model), range(1, 4));
    EXPECT_FALSE(model.canFetchMore()); // no second message for each scroll

    // A first page that fails leaves the list as it was, still not reading on.
    table.failAt = 2;
    EXPECT_THROW(model.start(table.reader()), velmora::core::UserError);
    EXPECT_EQ(keysOf(model), range(1, 4));
    EXPECT_FALSE(model.canFetchMore());

    table.failAt.reset();
    model.start(table.reader());
    EXPECT_TRUE(model.readPage());
    EXPECT_EQ(keysOf(model), range(1, 8));
    EXPECT_EQ(dialogs.count(), 1);
}

TEST(PagedRowModel, FirstRowsReadElsewhereStartTheListAndACancelledReadIsReadAgainUnsaid)
{
    ScriptedDialogs dialogs;
    Table table{range(1, 10)};
    PagedRowModel model;
    model.setPageSize(4);
    // Read with other figures, off the window's thread: the reader only reads on after them.
    model.start({{{K, 1}}, {{K, 2}}, {{K, 3}}, {{K, 4}}}, table.reader());
    EXPECT_EQ(keysOf(model), range(1, 4));
    EXPECT_TRUE(table.readsAfter.isEmpty());
    EXPECT_TRUE(model.canFetchMore());

    bool cancel = true;
    const PagedRowModel::Reader read = table.reader();
    model.start(model.rows(), [&](const std::optional<QVariantMap> &after, int limit) {
        if (std::exchange(cancel, false))
            throw velmora::data::DbError(u"操作已取消。"_s, velmora::data::DbError::Kind::Cancelled);
        return read(after, limit);
    });
    EXPECT_FALSE(model.readPage());
    EXPECT_TRUE(dialogs.isEmpty()) << "the user stopped it: nothing to say";
    EXPECT_EQ(keysOf(model), range(1, 4));
    EXPECT_TRUE(model.canFetchMore());
    EXPECT_TRUE(model.readPage());
    EXPECT_EQ(keysOf(model), range(1, 8));
    EXPECT_EQ(table.readsAfter, (QVector<int>{4}));

    // Fewer rows than a page: the whole list.
    model.start({{{K, 1}}}, table.reader());
    EXPECT_TRUE(model.allLoaded());
    EXPECT_FALSE(model.canFetchMore());
}

TEST(PagedRowModel, APlacementShowsRowsItsWayKeepsRowsOfItsOwnBelowAndHoldsReading)
{
    Table table{range(1, 7)};
    PagedRowModel model;
    model.setPageSize(3);
    int read = 0; // the rows of the list; the window's own follow them
    bool held = false;
    model.setPlacement({
        .shown =
            [&](QVector<QVariantMap> rows, bool first) {
                if (first)
                    read = 0;
                read += int(rows.size());
                for (QVariantMap &row : rows)
                    row.insert(u"shown"_s, true);
                if (first)
                    rows.append({{K, 100}}); // a row of the window's own
                return rows;
            },
        .end = [&] { return read; },
        .held = [&] { return held; },
    });
    model.start(table.reader());
    EXPECT_EQ(keysOf(model), (QVector<int>{1, 2, 3, 100}));
    EXPECT_EQ(model.end(), 3);

    held = true;
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_FALSE(model.readPage());
    held = false;
    EXPECT_TRUE(model.readPage());
    // The page goes in after the rows read, before the window's own, following the last row
    // read (not the last row held).
    EXPECT_EQ(keysOf(model), (QVector<int>{1, 2, 3, 4, 5, 6, 100}));
    EXPECT_EQ(table.readsAfter, (QVector<int>{-1, 3}));
    EXPECT_TRUE(model.rows().at(4).value(u"shown"_s).toBool());
}

TEST(PagedRowModel, AGridReadsOnWhenScrolledToItsEndOrWhenItsLastRowReadBecomesCurrent)
{
    Table table{range(1, 250)};
    DataGrid grid;
    grid.setColumns({{.field = K, .title = K, .width = 60}});
    grid.resize(200, 300);
    // A list starting on its first row has not moved onto the last row read, even when that
    // row is the whole first page (before the grid is shown: a view reads on by itself when
    // its last row is in view).
    grid.model()->setPageSize(1);
    grid.setPages({{{K, 1}}}, table.reader());
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_TRUE(table.readsAfter.isEmpty());
    grid.model()->setPageSize(PagedRowModel::DefaultPageSize);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    grid.setPages(table.reader());
    EXPECT_EQ(grid.rowCount(), PagedRowModel::DefaultPageSize);
    EXPECT_EQ(grid.currentRow(), 0);
    QScrollBar *bar = grid.view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(grid.rowCount(), 250);
    EXPECT_EQ(table.readsAfter, (QVector<int>{-1, 200}));

    grid.setPages(table.reader(), 30);
    grid.model()->setPageSize(20);
    EXPECT_EQ(grid.rowCount(), 200); // the default page was more than asked for
    grid.setCurrent(198);
    EXPECT_EQ(grid.rowCount(), 200);
    grid.setCurrent(199);
    EXPECT_EQ(grid.rowCount(), 220);

    // Rows given whole: nothing is read on.
    table.readsAfter.clear();
    grid.setRows({{{K, 1}}, {{K, 2}}});
    grid.setCurrent(1);
    bar->setValue(bar->maximum());
    QTest::qWait(10);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(table.readsAfter.isEmpty());
}
