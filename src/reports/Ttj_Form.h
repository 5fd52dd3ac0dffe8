#pragma once

#include "reports/DeliveryStatistics.h"
#include "reports/ReportWindow.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace velmora::reports {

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
class Ttj_Form : public ReportWindow {
    Q_OBJECT
  public:
    // The database must outlive the window.
    explicit Ttj_Form(data::Database &db, QWidget *parent = nullptr);

    // The current kind: one of the eight kind names, "对账单" after a statement print, or
    // empty. Setting it runs nothing.
    QString kind() const;
    void setKind(const QString &kind);
    // The kind whose rows the grid shows (None before the first run).
    StatKind resultKind() const { return m_result.kind; }
    StatFilters filters() const;

    // Where the statement template dzd.fr3 is read from.
    void setTemplatesDir(const QString &dir) { m_templatesDir = dir; }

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
    QMenu *kindMenu = nullptr;      // the eight kinds
    QLabel *Ptype = nullptr;        // the current kind, hidden
    QLabel *kindLabel = nullptr;    // the kind "确定 &T" runs, shown beside it
    ui::DataGrid *tjgrid = nullptr;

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
    void updateChart() override;

  private:
    struct Result {
        StatKind kind = StatKind::None;
        StatFilters filters{};
    };

    bool run(StatKind kind);
    // The reads of a result (empty before the first).
    static ResultSource sourceOf(const Result &result);

    // Every group of a result longer than the grid's page, read with it for the chart.
    std::optional<QVector<DeliveryStatistics::GroupValue>> m_groups;
    Result m_result;
    QString m_templatesDir;
};

} // namespace velmora::reports
