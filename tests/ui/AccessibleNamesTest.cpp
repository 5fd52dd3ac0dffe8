/*
 * Checks the names that assistive software is given for combo boxes, grid cell editors and
 * buttons. The widget tests read them through Qt's accessibility interface, as a screen reader
 * would, while the caption table calls accessibleCaption() directly. The last test then joins the
 * two by building a real button and reading its name back.
 */
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/EllipsisEditor.h"
#include "ui/GridView.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::DataGrid;

namespace {

// An object without an accessibility interface gives an empty name, so a comparison fails instead
// of crashing. Qt owns the interface; it must not be deleted here.
QString nameOf(QObject *object)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(object);
    return node ? node->text(QAccessible::Name) : QString();
}

} // namespace

TEST(AccessibleNames, AComboBoxIsNamedNotByItsCurrentItem)
{
    velmora::ui::installAccessibleNames();
    QComboBox role;
    role.setAccessibleName(u"权限"_s);
    role.addItems({u"管理"_s, u"财务"_s, u"操作"_s, QString()});
    // Index 3 is the empty item: a name taken from the current text would be empty here.
    role.setCurrentIndex(3);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&role);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::ComboBox);
    EXPECT_EQ(node->text(QAccessible::Name), u"权限"_s);
    // The same interface must follow the selection: the item shows up as the value, while the name
    // stays with the field.
    role.setCurrentIndex(0);
    EXPECT_EQ(node->text(QAccessible::Value), u"管理"_s);
    ASSERT_EQ(node->childCount(), 1);
    EXPECT_EQ(node->child(0)->object(), role.view());
}

TEST(AccessibleNames, GridCellEditorsAreNamedByTheirColumn)
{
    DataGrid grid;
    grid.setColumns({
        {.field = u"数量"_s, .title = u"数|量"_s},
        {.field = u"单位"_s, .pickList = {u"张"_s, u"本"_s}, .freeText = true},
        {.field = u"名称"_s, .title = u"产品 名称"_s, .ellipsis = true},
    });
    grid.appendRow({});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The name comes from the title with "|" and spaces taken out ("数|量" gives "数量"), or from the
    // field when there is no title, as for 单位.
    const struct {
        QString field, name;
    } cases[] = {{u"数量"_s, u"数量"_s}, {u"单位"_s, u"单位"_s}, {u"名称"_s, u"产品名称"_s}};
    for (const auto &c : cases) {
        grid.setCurrent(0, c.field);
        grid.view()->edit(grid.view()->currentIndex());
        QWidget *editor = grid.cellEditor();
        ASSERT_NE(editor, nullptr) << c.field.toStdString();
        EXPECT_EQ(nameOf(editor), c.name) << c.field.toStdString();
        // The part that takes the typing is named too.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            EXPECT_EQ(nameOf(combo->lineEdit()), c.name);
        }
        if (auto *ellipsis = qobject_cast<velmora::ui::EllipsisEditor *>(editor)) {
            EXPECT_EQ(nameOf(ellipsis->lineEdit()), c.name);
            EXPECT_EQ(nameOf(ellipsis->button()), c.name + u"选择"_s);
        }
        // Ends this edit so that the next round opens an editor for its own column.
        EXPECT_TRUE(grid.commitEdit());
    }
}

TEST(AccessibleNames, AButtonIsNamedByItsCaptionWithoutTheAcceleratorMark)
{
    // A lone letter after the mark goes with it, brackets and spaces included, but a letter that
    // starts a longer Latin word stays: "导出 &Excel" keeps "Excel", while "&I导出Excel" loses the
    // "I". A doubled "&&" stands for one real "&", and a mark at the very end is dropped.
    const std::pair<QString, QString> cases[] = {
        {u"以后打印&L"_s, u"以后打印"_s},
        {u"增加 &A"_s, u"增加"_s},
        {u"&A增加"_s, u"增加"_s},
        {u"&P 发票汇总打印"_s, u"发票汇总打印"_s},
        {u"打印(&P)"_s, u"打印"_s},
        {u"导出 &Excel"_s, u"导出 Excel"_s},
        {u"导出&Excel "_s, u"导出Excel"_s},
        {u"&I导出Excel"_s, u"导出Excel"_s},
        {u"导出网格 PDF &E"_s, u"导出网格 PDF"_s},
        {u"纸 && 墨 &Z"_s, u"纸 & 墨"_s},
        {u"商品图片"_s, u"商品图片"_s},
        {u"关闭&"_s, u"关闭"_s},
    };
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(velmora::ui::accessibleCaption(caption), name) << caption.toStdString();

    QWidget window;
    QPushButton *save = velmora::ui::makeButton(u"savebtn"_s, u"&S保存"_s, &window);
    EXPECT_EQ(save->parent(), &window);
    EXPECT_EQ(save->objectName(), u"savebtn"_s);
    // The visible text keeps its mark, which Qt needs for the Alt+S shortcut; only the accessible
    // name loses it.
    EXPECT_EQ(save->text(), u"&S保存"_s);
    EXPECT_EQ(nameOf(save), u"保存"_s);
    EXPECT_FALSE(save->autoDefault());
}
