#pragma once

#include "print/PrinterCalibration.h"

#include <QDialog>
#include <QSizeF>
#include <QString>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace velmora::print {

class Report;

// "打印机校准": the offset and scale of one printer for pre-printed forms, with a test print
// of an alignment grid at the form's size. Opened from the print commands of pre-printed
// forms with the form's template, whose first page gives the grid's size and feed and whose
// remembered printer is chosen first.
class CalibrationDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CalibrationDialog(const QString &templatePath, QWidget *parent = nullptr);
    ~CalibrationDialog() override;

    // Shows the dialog modally for that template: the one line the print menus need.
    static void open(const QString &templatePath, QWidget *parent);

    // Prints the grid on the named printer with the given calibration; the real printer by
    // default. Returns false with *error (Chinese) when it could not print. Tests replace it.
    using GridPrinter =
        std::function<bool(Report &grid, const QString &printerName, const Calibration &, QString *error)>;
    void setGridPrinter(GridPrinter printer) { m_gridPrinter = std::move(printer); }

    // The values in the boxes (not necessarily saved).
    Calibration values() const;
    void setValues(const Calibration &calibration);
    // The grid's sheet (mm, orientation applied) and feed, from the template.
    QSizeF gridSize() const { return m_size; }
    PaperFeed gridFeed() const { return m_feed; }

    QComboBox *printerBox = nullptr;
    QDoubleSpinBox *dxBox = nullptr;
    QDoubleSpinBox *dyBox = nullptr;
    QDoubleSpinBox *scaleBox = nullptr;
    QLabel *helpLabel = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *testbtn = nullptr;   // 测试打印 &T
    QPushButton *exportbtn = nullptr; // 导出网格 PDF &E
    QPushButton *savebtn = nullptr;   // 保存 &S
    QPushButton *closebtn = nullptr;  // 关闭 &X

  public Q_SLOTS:
    void printerBoxChange(int index);
    void testbtnClick();
    void exportbtnClick();
    void savebtnClick();
    void closebtnClick();

  protected:
    void reject() override;

  private:
    // Saves the boxes for the printer they belong to; false (after the message) when refused.
    bool save();
    // Asks whether to save values that differ from the stored ones; false keeps the dialog
    // (or the printer) as it is.
    bool settlePending();
    void loadPrinter(const QString &name);

    QString m_templatePath;
    QSizeF m_size{210, 297};
    PaperFeed m_feed = PaperFeed::Sheet;
    QString m_printer; // the printer the boxes belong to
    GridPrinter m_gridPrinter;
};

} // namespace velmora::print
