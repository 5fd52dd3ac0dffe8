#pragma once

#include <QProxyStyle>

namespace velmora::app {

// Gives the tabs of a page control a fixed height, keeping the platform look
// (a style sheet on the tabs would replace it).
class PageTabStyle : public QProxyStyle {
    Q_OBJECT
  public:
    explicit PageTabStyle(int tabHeight);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

  private:
    int m_tabHeight;
};

} // namespace velmora::app
