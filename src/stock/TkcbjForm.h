#pragma once

#include "office/WorkbookExport.h"
#include "stock/StockAlarm.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

class QLabel;
class QPushButton;

namespace velmora::data {
class Database;
}
namespace velmora::ui {
class DataGrid;
}

namespace velmora::stock {

// "库存报警查询": the products below their lower or above their upper stock limit, chosen
// with "低于下限&D" / "高于上限&C", and their export to a workbook. The grid stays empty
// until a list is chosen. A value changed in the grid is written to the product when the
// row is left, and before any command reads the list again, exports it or closes the
// window; a refused value keeps the window as it is.
class TkcbjForm : public QDialog {
    Q_OBJECT

  public:
    // The database must outlive the window.
    explicit TkcbjForm(data::Database &db, QWidget *parent = nullptr);
    ~TkcbjForm() override;

    StockAlarm::Kind kind() const { return m_kind; }
    // Where and how exports are written and opened (tests keep them in a scratch folder).
    void setExportOptions(const office::ExportOptions &options) { m_exportOptions = options; }
    // Writes the row with pending edits, if any; false (after the message) when refused.
    bool storePending();

    // Closing first writes a pending row; a refused value keeps the window open.
    void done(int result) override;

  public Q_SLOTS:
    void dxbtnClick();
    void gsbtnClick();
    void outbtnClick();
    void closebtnClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void openList(StockAlarm::Kind kind);
    void bjgridEditRefused(int row, const QString &field);
    void bjgridCurrentRowChanged(int row);

    StockAlarm m_alarm;
    StockAlarm::Kind m_kind = StockAlarm::Kind::None;
    office::ExportOptions m_exportOptions;
    // Fields changed in the grid and not yet written, by product key.
    QHash<qint64, QVariantMap> m_pending;

    ui::DataGrid *bjgrid = nullptr;
    QLabel *ptype = nullptr;
    QPushButton *dxbtn = nullptr;    // 低于下限&D
    QPushButton *gsbtn = nullptr;    // 高于上限&C
    QPushButton *outbtn = nullptr;   // 导出&Excel
    QPushButton *closebtn = nullptr; // 关闭 &X
};

} // namespace velmora::stock
