/*
 * Shows a fixed help text on moving the printed invoice items, in a dialog with one confirming
 * button. The constructor fills the label from notes(), which is static, so the text can also be
 * read without creating a window.
 */
#include "invoice/Thintform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

QString Thintform::notes()
{
    // Adjacent literals join into one string before _s applies, so the prefix and the suffix each
    // stand once. Line breaks come only from the newline escapes, not from how the source is
    // split.
    return u"发票打印位置调整说明\n\n"
           "1. 在打印菜单中选择“发票套打位置、字体、大小调整”（A4 发票选择“发票打印位置、字体、大小调整 "
           "(A4)”），"
           "在报表设计窗口中移动各打印项目，或在属性中修改其位置、字体和大小。\n"
           "2. 位置以毫米为单位：上边距从发票的上边缘量起，左边距从发票的左边缘量起；"
           "数值越大，项目越向下、越向右。\n"
           "3. 每张发票最多打印八行货物，超过八行请另外打印销货清单。\n"
           "4. 打印方向要与发票放入打印机的方向一致。\n"
           "5. 纸张大小要设为发票的实际尺寸（增值税专用发票为 240 × 140 毫米）。\n"
           "6. 调整后请在报表设计窗口中保存，下次打印即按新的位置打印。\n"
           "7. 调整之前请先备份数据：单机使用时，退出程序后把程序文件夹中的数据库文件 trfp.db 复制一份保存；"
           "使用 PostgreSQL 服务器时，请用“velmora-admin backup 文件”备份数据库。"
           "打印模板在程序文件夹的 templates 文件夹中，也可以一并复制备份。"_s;
}

Thintform::Thintform(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"hintform"_s);
    setWindowTitle(u"帮助"_s);
    Memo1 = new QLabel(notes(), this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setWordWrap(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A word-wrapping label can shrink to a narrow, tall column; the minimum width keeps the long
    // notes readable.
    Memo1->setMinimumWidth(520);
    BitBtn1 = new QPushButton(u"&T确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setAccessibleName(u"确定"_s);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);
}

} // namespace velmora::invoice
