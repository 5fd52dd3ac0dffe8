#pragma once

#include "office/WorkbookExport.h"
#include "reports/PurchaseReconciliation.h"
#include "reports/ReportControls.h"
#include "reports/WindowWork.h"

#include <QDialog>

class QCheckBox;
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

// "进货对账报表": the lines of the purchase notes, posted or not, filtered by date, supplier
// and product, with the quantity and amount totals and a chart of the amount per supplier;
// the supplier statement print and the export, both of a fresh run.
//
// Created once and kept: the filter texts and the last result survive closing. Until the
// first run it lists every purchase line in the store's own order, read when the window
// first opens.
class TjhdzForm : public QDialog {
    Q_OBJECT
  public:
    // The database must outlive the window.
    explicit TjhdzForm(data::Database &db, QWidget *parent = nullptr);
    ~TjhdzForm() override;

    PurchaseFilters filters() const;
    // Whether the grid shows a run (true) or still the opening list (false).
    bool ordered() const { return m_result.ordered; }

    void setTemplatesDir(const QString &dir) { m_templatesDir = dir; }
    void setExportOptions(const office::ExportOptions &options) { m_exportOptions = options; }

    PagedRows *pages() const { return m_pages; }
    ReportChart *chart() const { return m_chart; }
    ui::FilterField *filterField(const QString &editName) const;

    QLineEdit *fedit = nullptr;
    QToolButton *fd = nullptr;
    QLineEdit *tedit = nullptr;
    QToolButton *td = nullptr;
    QLineEdit *gyedit = nullptr;
    QToolButton *sgy = nullptr;
    QLineEdit *hpedit = nullptr;
    QToolButton *shp = nullptr;
    QPushButton *tbtn = nullptr;    // 确定 &T
    QPushButton *BitBtn5 = nullptr; // 打印对账单&P
    QPushButton *BitBtn2 = nullptr; // 导出Excel
    QPushButton *BitBtn4 = nullptr; // 关闭 &X
    QCheckBox *chartChk = nullptr;  // 显示图表
    ui::DataGrid *tjgrid = nullptr;

  public Q_SLOTS:
    // Runs the reconciliation with the filter texts; false when refused.
    bool RunReconciliation();
    void FormActivate();
    void tbtnClick();
    void BitBtn5Click();
    void BitBtn2Click();
    void BitBtn4Click();

  protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    struct Result {
        PurchaseFilters filters{};
        bool ordered = false;
        bool read = false; // the opening list is read at the first opening
    };

    void buildFilters(QWidget *panel);
    bool showList(const Result &result);
    void updateChart();

    data::Database &m_db;
    PurchaseReconciliation m_report;
    WindowWork m_work;
    Result m_result;
    QString m_templatesDir;
    office::ExportOptions m_exportOptions;
    controls::FilterPanel m_filters;
    PagedRows *m_pages = nullptr;
    ReportChart *m_chart = nullptr;
    bool m_chartStale = false;
};

} // namespace velmora::reports
