#pragma once

#include "delivery/NotePrintData.h"
#include "delivery/NotePrinter.h"
#include "print/Report.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velmora::data {
class Database;
}

namespace velmora::delivery {

// "选择送货单打印格式": the format chooser of delivery notes. The caller sets the note to
// print (setPrintData: mode "z" from the delivery page, "s" for a saved note) and shows it
// modally; "打印 &P" previews the chosen layout filled with the note, "报表设置&S" opens the
// designer on it, "加入 &T" and "删除 &D" keep the list of format names (bbmc). The chooser
// stays open after a preview or a design; closing it, however, emits closed().
//
// Created once and shown as often as needed: the chosen name stays between showings, and
// each showing reloads the list and puts the default format (默认格式) back when one is set.
class TSprnForm : public QDialog {
    Q_OBJECT
  public:
    // Shows the filled report; Report::preview by default. Tests replace it.
    using Previewer = std::function<void(print::Report &report, QWidget *parent)>;
    // Opens the designer on the filled report; ReportDesigner::design by default.
    using Designer = std::function<void(print::Report &report, QWidget *parent)>;

    // templatesDir: the folder of the layouts (NAME.fr3). db must outlive the window.
    TSprnForm(data::Database &db, const QString &templatesDir, QWidget *parent = nullptr);
    ~TSprnForm() override;

    // The note the next preview or design fills in; sets the mode label ptype.
    void setPrintData(const NotePrintData &note);
    const NotePrintData &printData() const { return m_data; }
    // Since the last setPrintData: a print was asked for and its layout could not be read,
    // and no layout was shown since (the caller then must not count the note as printed).
    bool printFailed() const { return m_failed && !m_shown; }
    QString mode() const;

    void setPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }
    void setDesigner(Designer designer) { m_designer = std::move(designer); }
    // Opens the printer calibration for the chosen layout's file; CalibrationDialog::open by
    // default. Tests replace it.
    using CalibrationOpener = std::function<void(const QString &templatePath, QWidget *parent)>;
    void setCalibrationOpener(CalibrationOpener opener) { m_calibrationOpener = std::move(opener); }

    // The report as last filled (for tests and for the caller's inspection).
    print::Report &report() { return m_report; }
    NotePrinter &printer() { return m_printer; }

    // Reloads the list of formats from bbmc.
    void loadList();

    QLineEdit *REdit = nullptr;
    QListWidget *rlist = nullptr;
    QLabel *rmcLabel = nullptr;
    QLineEdit *rmc = nullptr;
    QPushButton *addbtn = nullptr;   // 加入 &T
    QPushButton *delbtn = nullptr;   // 删除 &D
    QPushButton *setbtn = nullptr;   // 报表设置&S
    QPushButton *prnbtn = nullptr;   // 打印 &P
    QPushButton *closebtn = nullptr; // 关闭 &X
    QPushButton *calbtn = nullptr;   // 打印机校准 &C: offset and scale of a printer for forms
    QLabel *ptype = nullptr;         // the mode, "z" or "s"; never shown

  Q_SIGNALS:
    // The chooser was closed, whether a layout was printed, designed or not.
    void closed();

  public Q_SLOTS:
    void rlistClick(QListWidgetItem *item);
    void addbtnClick();
    void delbtnClick();
    void setbtnClick();
    void prnbtnClick();
    void closebtnClick();
    void calbtnClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

  private:
    // The name in REdit with its blanks trimmed, or nothing after the warning.
    std::optional<QString> chosenName();

    data::Database &m_db;
    NotePrinter m_printer;
    print::Report m_report;
    NotePrintData m_data;
    Previewer m_previewer;
    Designer m_designer;
    CalibrationOpener m_calibrationOpener;
    bool m_failed = false;
    bool m_shown = false;
};

} // namespace velmora::delivery
