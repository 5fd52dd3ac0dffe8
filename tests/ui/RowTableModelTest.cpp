/*
 * Sorts a four-row model by one column at a time and reads the rows back, to check that names,
 * numbers and empty cells each land where a user expects them.
 */
#include "ui/RowTableModel.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::RowTableModel;

TEST(RowTableModel, SortsNamesByPinyinNumbersByValueEmptyFirst)
{
    RowTableModel model;
    model.setColumns({{.field = u"客户"_s}, {.field = u"数量"_s}});
    model.setRows({{{u"客户"_s, u"张三影楼"_s}, {u"数量"_s, 10.0}},
                   {{u"客户"_s, u"阿里广告"_s}, {u"数量"_s, 9.0}},
                   {{u"客户"_s, QString()}, {u"数量"_s, QVariant()}},
                   {{u"客户"_s, u"北京图文"_s}, {u"数量"_s, 100.0}}});
    const auto column = [&](const QString &field) {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.rows().at(r).value(field).toString();
        return out;
    };
    model.sortRows(u"客户"_s, Qt::AscendingOrder);
    EXPECT_EQ(column(u"客户"_s), (QStringList{QString(), u"阿里广告"_s, u"北京图文"_s, u"张三影楼"_s}));
    model.sortRows(u"客户"_s, Qt::DescendingOrder);
    EXPECT_EQ(column(u"客户"_s).first(), u"张三影楼"_s);
    // Compared as text, 10 and 100 would come before 9. The row without a quantity leads, and its
    // null value reads back as an empty string.
    model.sortRows(u"数量"_s, Qt::AscendingOrder);
    EXPECT_EQ(column(u"数量"_s), (QStringList{QString(), u"9"_s, u"10"_s, u"100"_s}));
}
