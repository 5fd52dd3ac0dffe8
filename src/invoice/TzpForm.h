#pragma once

#include "print/Report.h"

#include <QDate>
#include <QDialog>
#include <QVariant>
#include <QVector>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace velmora::data {
class Database;
}
namespace velmora::ui {
class DataGrid;
class HistoryPanel;
} // namespace velmora::ui

namespace velmora::invoice {

class ChequeEditPanel;
struct ChequeKind;

// "支票打印": the cheque register (table zp) with its edits laid over a drawing of a blank
// cheque and its stub (ChequeEditPanel), and the print menu that fills the cheque templates. A record is
// browsed, edited or new; saving, moving to another record and 增加 write a pending one.
class TzpForm : public QDialog {
    Q_OBJECT
  public:
    explicit TzpForm(data::Database &db, QWidget *parent = nullptr);
    ~TzpForm() override;

    void setTemplatesDir(QString dir) { m_dir = std::move(dir); }
    // What the calibration entry opens for a layout file; the calibration dialog by default.
    using CalibrationOpener = std::function<void(const QString &templatePath, QWidget *parent)>;
    void setCalibrationOpener(CalibrationOpener opener) { m_calibrate = std::move(opener); }
    // Reads the register again, keeping the current record where it still exists.
    void refresh();

    enum class Mode { Browse, Edit, Insert };
    Mode mode() const { return m_mode; }
    // The key (编号) of the current record; null for a new or no record.
    QVariant currentKey() const { return m_key; }
    // Writes a pending record; false (message shown) when it could not.
    bool storePending();

    // What is done with a filled report; by default the modal preview and the modal designer.
    using ReportAction = std::function<void(print::Report &report, QWidget *parent)>;
    void setPreviewer(ReportAction a) { m_previewer = std::move(a); }
    void setDesigner(ReportAction a) { m_designer = std::move(a); }

    // The cheque and its stub: yxmc, yyd, mmd, ddd, zpdate, fkh, cprzh, skredit, sbb, jedxedit,
    // zpje, ytedit, mm; cgyx, fjxx1, fjxx2, fjxx3, yyx, mmx, ddx, cskr, cje, cyt, zg, hj.
    ChequeEditPanel *chequePanel = nullptr;

    QLabel *ptype = nullptr;  // the last print kind, hidden
    QLabel *jeHint = nullptr; // why a typed amount was refused
    ui::DataGrid *zpgrid = nullptr;
    QTabWidget *zpTabs = nullptr;             // 支票记录 | 历史
    ui::HistoryPanel *historyPanel = nullptr; // the shown cheque's history
    QPushButton *BitBtn2 = nullptr;           // 增加&A
    QPushButton *BitBtn3 = nullptr;           // 修改&E
    QPushButton *BitBtn4 = nullptr;           // 保存&S
    QPushButton *BitBtn5 = nullptr;           // 删除&D
    QPushButton *BitBtn1 = nullptr;           // 打印&P
    QPushButton *BitBtn6 = nullptr;           // 关闭&X

    // The print menu: four prints, a separator (N5), four layout settings. Public so that
    // further entries can be added after it.
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    QAction *N4 = nullptr;
    QAction *N5 = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QAction *N8 = nullptr;
    QAction *N9 = nullptr;
    QAction *N10 = nullptr; // 打印机校准: the printer's offset and scale for cheque forms

    // The report of the last print entry.
    print::Report zpprn;

  public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void zpdateChange(const QDate &date);
    void zpjeExit();
    void sbbChange();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N6Click();
    void N7Click();
    void N8Click();
    void N9Click();
    void N10Click();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildUi();
    void buildMenu();
    void load(const QVector<QVariantMap> &rows, const QVariant &keepKey);
    void showRecord(const QVariantMap &record);
    void showHistory();
    void beginEdit();
    void leaveAmount();
    void gridRowChanged(int row);
    // Fills the layout of `kind` (or `layout`) with the stub as `fillKind` says, then shows it.
    void printWith(const QString &layout, const ChequeKind &fillKind, bool design);
    // Previews the print kind's own layout and keeps the kind as the one last chosen.
    void previewKind(const QString &kind);

    data::Database &m_db;
    QString m_dir;
    CalibrationOpener m_calibrate;
    Mode m_mode = Mode::Browse;
    QVariant m_key;
    int m_row = -1;
    bool m_syncing = false;
    ReportAction m_previewer;
    ReportAction m_designer;
};

} // namespace velmora::invoice
