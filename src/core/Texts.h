#pragma once

#include <QString>

// The captions and messages more than one feature shows, each written once. A feature's own
// shared texts are in its folder's texts header (delivery/DeliveryTexts.h, ...), which brings
// these in as well. Functions rather than constants: they may be called from anywhere, static
// initialisation included, and cost no more than the literal.
namespace velmora::core::texts {

// The caption of the boxes that inform and warn (and of a UserError by default).
inline QString info()
{
    return QStringLiteral("信息");
}
// The caption of the questions that may lose or delete something.
inline QString question()
{
    return QStringLiteral("提示信息");
}
// The caption of the boxes that report a failure (the database's, a file's).
inline QString error()
{
    return QStringLiteral("错误提示");
}

// A number field holding something else: "<field>必须是数字!".
inline QString notANumber(const QString &field)
{
    return field + QStringLiteral("必须是数字!");
}
// A number beyond what its field stores.
inline QString outOfRange()
{
    return QStringLiteral("输入的数值超出范围!");
}
// A command the logged-in user's role may not use.
inline QString noRight()
{
    return QStringLiteral("您没有权限使用此功能！");
}
// Asked when a window holding changes of a record closes or moves on.
inline QString saveChanges()
{
    return QStringLiteral("您修改了这笔记录,要保存吗?");
}
// Asked before a record is deleted.
inline QString deleteRecord()
{
    return QStringLiteral("您是否真的要删除这笔记录吗?");
}

} // namespace velmora::core::texts
