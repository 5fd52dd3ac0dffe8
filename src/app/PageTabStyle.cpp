/*
 * Lets the base style measure the item first and then replaces only the height of tab-bar tabs, so
 * their widths still follow the captions.
 */
#include "app/PageTabStyle.h"

namespace velmora::app {

PageTabStyle::PageTabStyle(int tabHeight) : QProxyStyle(), m_tabHeight(tabHeight) {}

QSize PageTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_TabBarTab)
        s.setHeight(m_tabHeight);
    return s;
}

} // namespace velmora::app
