#pragma once

#include "print/Report.h"
#include "stock/Catalogue.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::stock {

// "打印条码": prints barcode labels of one product. The count box fsedit says how many
// labels; the layout box chooses the label paper (an A4 sheet of 60, or a roll of
// 40 × 30 mm thermal labels); "打印条码&P" shows the labels in the preview, where they are
// printed; "条码设置&S" opens the designer on the chosen layout's template. A code the barcode
// cannot carry is refused before the preview; one too long to scan on the label is warned of.
//
// Created once and shown modally as often as needed; the count and the layout stay
// between showings.
class TtmForm : public QDialog {
    Q_OBJECT
  public:
    // Shows the filled report; Report::preview by default. Tests replace it.
    using Previewer = std::function<void(print::Report &report, QWidget *parent)>;
    // Opens the designer on the loaded report; ReportDesigner::design by default.
    using Designer = std::function<void(print::Report &report, QWidget *parent)>;
    // The resolution of the printer the labels will go to, for the scan check; the remembered or
    // default printer's by default (the layout's usual printer when there is none).
    using PrinterDpi = std::function<int(const QString &templatePath)>;

    // templatesDir: the folder of the label templates (sptm.fr3, ...).
    explicit TtmForm(const QString &templatesDir, QWidget *parent = nullptr);
    ~TtmForm() override;

    // The product the labels are printed for, named in the dialog.
    void setProduct(const Product &product);
    const Product &product() const { return m_product; }
    void setTemplatesDir(const QString &dir) { m_dir = dir; }
    // The name of the chosen layout (sptm, sptm40x30).
    QString layoutName() const;

    void setPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }
    void setDesigner(Designer designer) { m_designer = std::move(designer); }
    void setPrinterDpi(PrinterDpi dpi) { m_printerDpi = std::move(dpi); }
    // The report as last filled (for tests).
    print::Report &report() { return m_report; }

    QLabel *spname = nullptr; // which product the labels are of
    QLineEdit *fsedit = nullptr;
    QComboBox *layoutbox = nullptr;
    QLabel *note = nullptr;
    QPushButton *prnbtn = nullptr;   // 打印条码&P
    QPushButton *setbtn = nullptr;   // 条码设置&S
    QPushButton *closebtn = nullptr; // 关闭 Esc

  public Q_SLOTS:
    void prnbtnClick();
    void setbtnClick();
    void closebtnClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void showNote();

    QString m_dir;
    Product m_product;
    print::Report m_report;
    Previewer m_previewer;
    Designer m_designer;
    PrinterDpi m_printerDpi;
};

} // namespace velmora::stock
