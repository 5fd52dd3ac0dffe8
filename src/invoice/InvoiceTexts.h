#pragma once

#include "core/Texts.h"

#include <QString>

// The captions and messages more than one place of the invoice folder shows, with those every
// feature shares (core/Texts.h): texts::info() and the rest read the same from here.
namespace velmora::invoice::texts {

using namespace core::texts;

// A layout whose template file is not there (`path` as the system writes it).
inline QString templateMissing(const QString &path)
{
    return QStringLiteral("找不到模板文件“%1”").arg(path);
}

} // namespace velmora::invoice::texts
