#pragma once

#include "reports/PurchaseReconciliation.h"
#include "reports/ReportWindow.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora::reports {

// "进货对账报表": the lines of the purchase notes, posted or not, filtered by date, supplier
// and product, with the quantity and amount totals and a chart of the amount per supplier;
// the supplier statement print and the export, both of a fresh run.
//
// Created once and kept: the filter texts and the last result survive closing. Until the
// first run it lists every purchase line in the store's own order, read when the window
// first opens.
class TjhdzForm : public ReportWindow {
    Q_OBJECT
  public:
    // The database must outlive the window.
    explicit TjhdzForm(data::Database &db, QWidget *parent = nullptr);

    PurchaseFilters filters() const;
    // Whether the grid shows a run (true) or still the opening list (false).
    bool ordered() const { return m_result.ordered; }

    void setTemplatesDir(const QString &dir) { m_templatesDir = dir; }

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
    void updateChart() override;

  private:
    struct Result {
        PurchaseFilters filters{};
        bool ordered = false;
        bool read = false; // the opening list is read at the first opening
    };

    bool showList(const Result &result);
    // The reads of a result (empty before the first).
    static ResultSource sourceOf(const Result &result);

    Result m_result;
    QString m_templatesDir;
};

} // namespace velmora::reports
