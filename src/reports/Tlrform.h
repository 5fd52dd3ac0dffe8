#pragma once

#include "office/WorkbookExport.h"
#include "reports/ProfitReport.h"
#include "reports/ReportControls.h"
#include "reports/WindowWork.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora::data {
class Database;
}
namespace velmora::ui {
class DataGrid;
class FilterField;
} // namespace velmora::ui

namespace velmora::reports {

class PagedRows;
class ReportChart;

// "利润统计": every delivered line with the profit it earned against the catalogue's purchase
// price, filtered by date, customer, plate, salesperson and state, with the quantity and
// profit totals and a chart of the profit per customer.
//
// Created once and kept: the filter texts and the last result survive closing. Opening runs
// nothing; the export writes the last result as it stands, without running the report again.
// The reading is done on a connection of the window's own while the window shows that it is
// busy; a run cancelled (取消, Esc) leaves the grid as it was.
class Tlrform : public QDialog {
    Q_OBJECT
  public:
    // The database must outlive the window.
    explicit Tlrform(data::Database &db, QWidget *parent = nullptr);
    ~Tlrform() override;

    ProfitFilters filters() const;
    // The filters of the result shown; nothing before the first run.
    const std::optional<ProfitFilters> &resultFilters() const { return m_result; }

    void setExportOptions(const office::ExportOptions &options) { m_exportOptions = options; }

    ReportChart *chart() const { return m_chart; }
    PagedRows *pages() const { return m_pages; }
    ui::FilterField *filterField(const QString &editName) const;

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
    QCheckBox *chartChk = nullptr;  // 显示图表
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

  private:
    void buildFilters(QWidget *panel);
    void updateChart();
    void showFailure();

    data::Database &m_db;
    ProfitReport m_report;
    WindowWork m_work;
    // The chart's figures, read with the result while the chart is shown.
    std::optional<QVector<QPair<QString, double>>> m_profits;
    std::optional<ProfitFilters> m_result;
    office::ExportOptions m_exportOptions;
    controls::FilterPanel m_filters;
    PagedRows *m_pages = nullptr;
    ReportChart *m_chart = nullptr;
    bool m_chartStale = false;
};

} // namespace velmora::reports
