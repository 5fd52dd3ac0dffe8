#pragma once

#include "reports/ProfitReport.h"
#include "reports/ReportWindow.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora::reports {

// "利润统计": every delivered line with the profit it earned against the catalogue's purchase
// price, filtered by date, customer, plate, salesperson and state, with the quantity and
// profit totals and a chart of the profit per customer.
//
// Created once and kept: the filter texts and the last result survive closing. Opening runs
// nothing; the export writes the last result as it stands, without running the report again.
class Tlrform : public ReportWindow {
    Q_OBJECT
  public:
    // The database must outlive the window.
    explicit Tlrform(data::Database &db, QWidget *parent = nullptr);

    ProfitFilters filters() const;
    // The filters of the result shown; nothing before the first run.
    const std::optional<ProfitFilters> &resultFilters() const { return m_result; }

    QLineEdit *Fqedit = nullptr;
    QToolButton *sfd = nullptr;
    QLineEdit *TqEdit = nullptr;
    QToolButton *std = nullptr;
    QLineEdit *khedit = nullptr;
    QToolButton *skh = nullptr;
    QLineEdit *cpedit = nullptr;
    QToolButton *scp = nullptr;
    QLineEdit *ywedit = nullptr;
    QToolButton *syw = nullptr;
    QLineEdit *ztedit = nullptr;
    QToolButton *szt = nullptr;
    QLabel *hintLabel = nullptr;    // the red hint line
    QPushButton *BitBtn1 = nullptr; // 确定 &T
    QPushButton *BitBtn6 = nullptr; // 导出 &Excel
    QPushButton *BitBtn7 = nullptr; // 关闭 &X
    ui::DataGrid *lrgrid = nullptr;

  public Q_SLOTS:
    // Runs the report with the filter texts; false when refused.
    bool RunReport();
    void FormShow();
    void BitBtn1Click();
    void BitBtn6Click();
    void BitBtn7Click();

  protected:
    void showEvent(QShowEvent *event) override;
    void updateChart() override;

  private:
    // The chart's figures, read with the result while the chart is shown.
    std::optional<QVector<QPair<QString, double>>> m_profits;
    std::optional<ProfitFilters> m_result;
};

} // namespace velmora::reports
