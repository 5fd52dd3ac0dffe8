#pragma once

#include "core/Texts.h"

#include <QString>

// The captions and messages more than one place of the delivery folder shows, with those every
// feature shares (core/Texts.h): texts::info() and the rest read the same from here.
namespace velmora::delivery::texts {

using namespace core::texts;

// A note number that another note holds, or none at all; `next` is the free number offered.
inline QString numberTaken(const QString &next)
{
    return QStringLiteral("送货单号已存在，请使用新的送货单号: ") + next;
}
inline QString numberEmpty(const QString &next)
{
    return QStringLiteral("送货单号不能为空，请使用新的送货单号: ") + next;
}
// Asked when a note of a customer with a prepaid amount is saved or its payment taken.
inline QString deductPrepaid()
{
    return QStringLiteral("是否扣除预存金额?");
}

} // namespace velmora::delivery::texts
