#include "ui/GridExport.h"
#include "office/WorkbookReader.h"
#include "ui/DataGrid.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

// The grid's shown columns go out in order, titled without blanks or line breaks;
// hidden columns stay out; numbers are written as their plain texts.
TEST(GridExport, WritesShownColumnsOnly)
{
    ui::DataGrid grid;
    grid.setColumns({{.field = u"商品编号"_s, .title = u"编号/条码"_s},
                     {.field = u"名称"_s, .title = u"客 户"_s},
                     {.field = u"进价"_s, .title = u"出片费"_s},
                     {.field = u"规格型号"_s, .title = u"产品|规格"_s}});
    grid.setColumnVisible(u"进价"_s, false);
    grid.setRows(
        {{{u"商品编号"_s, u"A001"_s}, {u"名称"_s, u"张三\"%"_s}, {u"进价"_s, 3.5}, {u"规格型号"_s, 12.5}}});

    QTemporaryDir dir;
    QString opened;
    office::ExportOptions options;
    options.folder = dir.path();
    options.open = [&](const QString &path) {
        opened = path;
        return true;
    };
    const office::ExportResult result = ui::ExportGridToExcel(grid, u"货品资料"_s, options);
    EXPECT_EQ(opened, result.filePath);
    EXPECT_EQ(result.records, 1);

    office::WorkbookReader reader;
    const QStringList sheets = reader.sheetNames(result.filePath);
    ASSERT_FALSE(sheets.isEmpty());
    const office::Sheet sheet = reader.read(result.filePath, sheets.first());
    // Row 1 holds the title in C1 and is taken as the column names.
    ASSERT_GE(sheet.columns.size(), 3);
    EXPECT_EQ(sheet.columns.at(2), u"货品资料"_s);
    ASSERT_EQ(sheet.rows.size(), 2);
    QStringList titles, values;
    for (const QVariant &v : sheet.rows.at(0))
        if (!v.isNull())
            titles << v.toString();
    for (const QVariant &v : sheet.rows.at(1))
        if (!v.isNull())
            values << v.toString();
    EXPECT_EQ(titles, (QStringList{u"编号/条码"_s, u"客户"_s, u"产品规格"_s}));
    EXPECT_EQ(values, (QStringList{u"A001"_s, u"张三\"%"_s, u"12.5"_s}));
}
