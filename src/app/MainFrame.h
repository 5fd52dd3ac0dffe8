#pragma once

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace velmora::app {

// The main window's central widget (mainpan): the customer panel khpan beside the pages of
// pgc, "客户送货清单" with its bottom bar (botpan: "显示客户" and the buttons reached by their
// accelerators only) and "客户送货单记录", and the strip of commands level with the tabs
// (toppan). The frame only lays them out: the main window connects the commands and the
// feature windows fill the layouts.
class MainFrame : public QWidget {
    Q_OBJECT
  public:
    explicit MainFrame(QWidget *parent = nullptr);

    QWidget *khpan = nullptr;
    QTabWidget *pgc = nullptr;
    QCheckBox *xskh = nullptr;
    QPushButton *BitBtn2 = nullptr;       // 统计报表 &R
    QPushButton *BitBtn3 = nullptr;       // 关闭 &X
    QPushButton *BitBtn4 = nullptr;       // 系统 &S
    QPushButton *BitBtn5 = nullptr;       // 进货入库&J
    QPushButton *BitBtn6 = nullptr;       // 支票打印&Z
    QPushButton *SpeedButton3 = nullptr;  // &H 帮助, reached by its accelerator only
    QPushButton *SpeedButton17 = nullptr; // &X 退出, reached by its accelerator only
    QPushButton *BitBtn1 = nullptr;       // &M商品, reached by its accelerator only

    // khpan's empty vertical layout.
    QVBoxLayout *customerLayout() const { return m_customerLayout; }
    // The first page, its content layout above the bottom bar, and the bar's layout.
    QWidget *deliveryPage() const { return m_deliveryPage; }
    QVBoxLayout *deliveryLayout() const { return m_deliveryLayout; }
    QHBoxLayout *deliveryBottomBar() const { return m_bottomBarLayout; }
    // The second page and its content layout.
    QWidget *recordsPage() const { return m_recordsPage; }
    QVBoxLayout *recordsLayout() const { return m_recordsLayout; }
    QHBoxLayout *topStrip() const { return m_topStripLayout; }

  private:
    void buildDeliveryPage();
    void buildTopStrip();

    QVBoxLayout *m_customerLayout = nullptr;
    QWidget *m_deliveryPage = nullptr;
    QVBoxLayout *m_deliveryLayout = nullptr;
    QHBoxLayout *m_bottomBarLayout = nullptr;
    QWidget *m_recordsPage = nullptr;
    QVBoxLayout *m_recordsLayout = nullptr;
    QHBoxLayout *m_topStripLayout = nullptr;
};

} // namespace velmora::app
