#pragma once

#include "office/WorkbookExport.h"
#include "reports/DeliveryStatistics.h"
#include "reports/ReportControls.h"
#include "reports/WindowWork.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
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

// "送货统计报表": the statement of delivered lines and the seven grouped statistics over the
// saved notes, chosen from the kind menu of "选择报表&T" (which runs the kind at once) and run
// again with "确定 &T"; the printed customer statement; the export of the result; a chart of
// the grouped kinds beside the grid.
//
// Created once and kept: the kind, the filter texts and the last result survive closing.
// Opening never runs a report. A refused run (a required field empty, a date that cannot be
// read) shows its message and leaves the grid as it was. Long results are read a page at a
// time as the grid is scrolled; the footer sums cover the whole result. The reading is done on
// a connection of the window's own while the window shows that it is busy: one cancelled
// (取消, Esc) leaves the grid as it was; the print and the export likewise.
class Ttj_Form : public QDialog {
    Q_OBJECT
  public:
    // The database must outlive the window.
    explicit Ttj_Form(data::Database &db, QWidget *parent = nullptr);
    ~Ttj_Form() override;

    // The current kind: one of the eight kind names, "对账单" after a statement print, or
    // empty. Setting it runs nothing.
    QString kind() const;
    void setKind(const QString &kind);
    // The kind whose rows the grid shows (None before the first run).
    StatKind resultKind() const { return m_result.kind; }
    StatFilters filters() const;

    // Where the statement template dzd.fr3 is read from.
    void setTemplatesDir(const QString &dir) { m_templatesDir = dir; }
    // Where and how exports are written and opened (tests keep them in a scratch folder).
    void setExportOptions(const office::ExportOptions &options) { m_exportOptions = options; }

    ReportChart *chart() const { return m_chart; }
    PagedRows *pages() const { return m_pages; }

    // Filters: boxes and their drop-downs.
    QLineEdit *fedit = nullptr;
    QToolButton *fd = nullptr;
    QLineEdit *tedit = nullptr;
    QToolButton *td = nullptr;
    QLineEdit *khedit = nullptr;
    QToolButton *skh = nullptr;
    QLineEdit *cpEdit = nullptr;
    QToolButton *scp = nullptr;
    QLineEdit *ywEdit = nullptr;
    QToolButton *syw = nullptr;
    QLineEdit *hpedit = nullptr;
    QToolButton *shp = nullptr;
    // Commands.
    QPushButton *BitBtn1 = nullptr; // 选择报表&T
    QPushButton *tbtn = nullptr;    // 确定 &T
    QPushButton *BitBtn5 = nullptr; // 打印对账单&P
    QPushButton *BitBtn2 = nullptr; // 导出Excel
    QPushButton *BitBtn4 = nullptr; // 关闭 &X
    QCheckBox *chartChk = nullptr;  // 显示图表
    QMenu *kindMenu = nullptr;      // the eight kinds
    QLabel *Ptype = nullptr;        // the current kind, hidden
    QLabel *kindLabel = nullptr;    // the kind "确定 &T" runs, shown beside it
    ui::DataGrid *tjgrid = nullptr;

    ui::FilterField *filterField(const QString &editName) const;

  public Q_SLOTS:
    // Runs the current kind; nothing for no kind or "对账单".
    void RunReport();
    // The statement as printed: the kind becomes "对账单"; false when refused.
    bool QueryStatementForPrint();
    void FormActivate();
    void BitBtn1Click();
    void tbtnClick();
    void BitBtn5Click();
    void BitBtn2Click();
    void BitBtn4Click();

  protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    struct Result {
        StatKind kind = StatKind::None;
        StatFilters filters{};
    };

    void buildFilters(QWidget *panel);
    bool run(StatKind kind);
    void showResult(const Result &result, QVector<QVariantMap> rows, const ReportSums &sums);
    void clearResult();
    void updateChart();
    void chartToggled(bool on);
    // The page after `page`, read on the window's connection (a cancel throws DbError Cancelled).
    QVector<QVariantMap> readPage(const Result &result, const ReportPage &page);

    data::Database &m_db;
    DeliveryStatistics m_stats;
    WindowWork m_work;
    // Every group of a result longer than the grid's page, read with it for the chart.
    std::optional<QVector<DeliveryStatistics::GroupValue>> m_groups;
    Result m_result;
    QString m_templatesDir;
    office::ExportOptions m_exportOptions;
    controls::FilterPanel m_filters;
    PagedRows *m_pages = nullptr;
    ReportChart *m_chart = nullptr;
    QSplitter *m_split = nullptr;
    bool m_chartStale = false;
};

} // namespace velmora::reports
