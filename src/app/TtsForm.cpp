/*
 * Shows a start-up notice with a check box by which a user can turn it off. setUser() loads that
 * user's stored choice into the box, wanted() tells from the box whether to show the notice, and
 * the button stores the choice and closes the window. setUser() must therefore come first, or the
 * choice would be read and written for no particular user.
 */
#include "app/TtsForm.h"

#include "app/Users.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

TtsForm::TtsForm(Users &users, QWidget *parent) : QDialog(parent), m_users(users)
{
    setObjectName(u"tsForm"_s);
    setWindowTitle(u"说明"_s);
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    Label1->setStyleSheet(u"color: #c00000;"_s);
    // Plain text keeps the line breaks of the notice and stops Qt from taking part of it for
    // markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(u"欢迎使用 Velmora影像制作管理软件！\n\n"
                    "1. 初始用户 A（管理）和 B（操作）都没有密码。请在“系统”菜单的“用户管理”中"
                    "为每位用户设置密码，并只给负责人“管理”权限。\n"
                    "2. “统计报表”和“产品资料”需要“管理”或“财务”权限；“操作”权限可以开送货单、打印和查询。\n"
                    "3. 数据库文件 trfp.db 保存在程序文件夹中，请定期备份。\n"
                    "4. 更多说明请看“系统”菜单中的“帮助”。"_s);
    // No accessible name of its own: a screen reader reads the notice itself.
    Label1->setMinimumWidth(460);

    DBCheckBox1 = new QCheckBox(u"下次不再提示"_s, this);
    DBCheckBox1->setObjectName(u"DBCheckBox1"_s);
    DBCheckBox1->setAccessibleName(u"下次不再提示"_s);

    BitBtn1 = new QPushButton(u"&T确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setAccessibleName(u"确定"_s);
    // Enter confirms the notice without a click.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TtsForm::BitBtn1Click);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(DBCheckBox1);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->setSpacing(16);
    layout->addWidget(Label1, 1);
    layout->addLayout(bottom);
}

void TtsForm::setUser(const QString &userName)
{
    m_userName = userName;
    // Also replaces a tick left over from the user before.
    DBCheckBox1->setChecked(m_users.noNotice(userName));
}

bool TtsForm::wanted() const
{
    // Reads the box, not the table, so a change on screen counts before it is stored.
    return !DBCheckBox1->isChecked();
}

void TtsForm::BitBtn1Click()
{
    // Both states are written, so removing the tick brings the notice back. If storing fails the
    // window stays open.
    if (!ui::Dialogs::guarded(this, [&] { m_users.setNoNotice(m_userName, DBCheckBox1->isChecked()); }))
        return;
    accept();
}

} // namespace velmora::app
