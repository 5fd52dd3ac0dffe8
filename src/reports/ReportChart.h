#pragma once

#include "reports/ChartData.h"

#include <QImage>
#include <QWidget>

class QChart;
class QChartView;
class QPushButton;

namespace velmora::reports {

// The chart beside a report's grid, shared by the report windows: it draws a ChartData
// (horizontal bars, the largest on top, or lines over the months) and offers "复制图表"
// (the picture to the clipboard) and "保存图表" (a PNG file chosen through ui::Dialogs).
class ReportChart : public QWidget {
    Q_OBJECT
  public:
    explicit ReportChart(QWidget *parent = nullptr);
    ~ReportChart() override;

    // Draws the data; empty data leaves an empty chart and disables copying and saving.
    void setData(const ChartData &data);
    void clear() { setData({}); }
    const ChartData &data() const { return m_data; }

    // The chart as drawn now, at its widget size (at least 480 × 360 when not yet laid out).
    QImage image() const;

    QChartView *chartView() const { return m_view; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }

  public Q_SLOTS:
    void copyClick();
    void saveClick();

  private:
    void rebuild();

    ChartData m_data;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace velmora::reports
