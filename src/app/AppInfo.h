#pragma once

#include <QString>

namespace velmora::app {

// The application's title as every window and the help text show it.
inline QString applicationTitle()
{
    return QStringLiteral("Velmora影像制作管理软件 V1.2 标准版");
}

inline QString applicationVersion()
{
    return QStringLiteral("V1.2");
}

} // namespace velmora::app
