#include "app/MainFrame.h"

#include "app/PageTabStyle.h"
#include "ui/AccessibleNames.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

MainFrame::MainFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"mainpan"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);

    khpan = new QWidget(this);
    khpan->setObjectName(u"khpan"_s);
    khpan->setAccessibleName(u"客户"_s);
    khpan->setFixedWidth(225);
    m_customerLayout = new QVBoxLayout(khpan);
    m_customerLayout->setContentsMargins(0, 0, 0, 0);
    m_customerLayout->setSpacing(3);
    row->addWidget(khpan);

    pgc = new QTabWidget(this);
    pgc->setObjectName(u"pgc"_s);
    pgc->setAccessibleName(u"页面"_s);
    auto *tabStyle = new PageTabStyle(25);
    tabStyle->setParent(pgc);
    pgc->tabBar()->setStyle(tabStyle);
    row->addWidget(pgc, 1);

    buildDeliveryPage();
    pgc->addTab(m_deliveryPage, u"客户送货清单"_s);

    m_recordsPage = new QWidget(pgc);
    m_recordsPage->setObjectName(u"TabSheet2"_s);
    m_recordsPage->setAccessibleName(u"客户送货单记录"_s);
    m_recordsLayout = new QVBoxLayout(m_recordsPage);
    m_recordsLayout->setContentsMargins(3, 3, 3, 3);
    m_recordsLayout->setSpacing(3);
    pgc->addTab(m_recordsPage, u"客户送货单记录"_s);
    pgc->setCurrentIndex(0);

    buildTopStrip();
}

void MainFrame::buildDeliveryPage()
{
    // Its content above, the bottom bar below.
    m_deliveryPage = new QWidget(pgc);
    m_deliveryPage->setObjectName(u"TabSheet1"_s);
    m_deliveryPage->setAccessibleName(u"客户送货清单"_s);
    auto *pageLayout = new QVBoxLayout(m_deliveryPage);
    pageLayout->setContentsMargins(3, 3, 3, 3);
    pageLayout->setSpacing(3);
    // A widget rather than a bare layout holds the content, so that the bottom bar
    // stays at the bottom while the page is still empty.
    auto *content = new QWidget(m_deliveryPage);
    content->setObjectName(u"deliveryContent"_s);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_deliveryLayout = new QVBoxLayout(content);
    m_deliveryLayout->setContentsMargins(0, 0, 0, 0);
    m_deliveryLayout->setSpacing(3);
    pageLayout->addWidget(content, 1);

    auto *botpan = new QWidget(m_deliveryPage);
    botpan->setObjectName(u"botpan"_s);
    botpan->setAccessibleName(u"送货清单命令"_s);
    botpan->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bottomBarLayout = new QHBoxLayout(botpan);
    m_bottomBarLayout->setContentsMargins(0, 2, 0, 2);
    xskh = new QCheckBox(u"显示客户"_s, botpan);
    xskh->setObjectName(u"xskh"_s);
    xskh->setAccessibleName(u"显示客户"_s);
    xskh->setChecked(true);
    m_bottomBarLayout->addWidget(xskh);
    m_bottomBarLayout->addStretch(1);
    pageLayout->addWidget(botpan);

    // Buttons reached only by their accelerator keys: outside the layout, of no size (so
    // nothing of them is drawn or reaches past the window) and out of the tab chain.
    SpeedButton3 = ui::makeButton(u"SpeedButton3"_s, u"&H 帮助"_s, botpan);
    SpeedButton17 = ui::makeButton(u"SpeedButton17"_s, u"&X 退出"_s, botpan);
    BitBtn1 = ui::makeButton(u"BitBtn1"_s, u"&M商品"_s, botpan);
    // "关闭 &X" has the same accelerator and does the same; two owners of Alt+X would
    // make Qt only move the focus between them, so the key stays with "关闭 &X".
    SpeedButton17->setShortcut(QKeySequence());
    for (QPushButton *b : {SpeedButton3, SpeedButton17, BitBtn1}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(0, 0, 0, 0);
    }
}

void MainFrame::buildTopStrip()
{
    auto *strip = new QWidget(pgc);
    strip->setObjectName(u"toppan"_s);
    strip->setAccessibleName(u"主命令"_s);
    m_topStripLayout = new QHBoxLayout(strip);
    m_topStripLayout->setContentsMargins(0, 0, 2, 0);
    m_topStripLayout->setSpacing(4);
    BitBtn5 = ui::makeButton(u"BitBtn5"_s, u"进货入库&J"_s, strip);
    BitBtn6 = ui::makeButton(u"BitBtn6"_s, u"支票打印&Z"_s, strip);
    BitBtn2 = ui::makeButton(u"BitBtn2"_s, u"统计报表 &R"_s, strip);
    BitBtn3 = ui::makeButton(u"BitBtn3"_s, u"关闭 &X"_s, strip);
    BitBtn4 = ui::makeButton(u"BitBtn4"_s, u"系统 &S"_s, strip);
    for (QPushButton *b : {BitBtn5, BitBtn6, BitBtn2, BitBtn3, BitBtn4}) {
        b->setMinimumWidth(b->sizeHint().width() + 16);
        m_topStripLayout->addWidget(b);
    }
    pgc->setCornerWidget(strip, Qt::TopRightCorner);
}

} // namespace velmora::app
