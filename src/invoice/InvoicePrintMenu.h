#pragma once

#include "print/Report.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

class Thintform;
class TsetfpForm;

// The invoice print menu PopupMenu2 of the invoice window's print button: the invoice on its
// pre-printed form or on A4 (preview, or the designer to adjust positions), the four sales
// lists, the plain invoice preview, direct printing, the text grid and the payment status.
// Every command prints the current invoice; with none it says so and prints nothing.
class InvoicePrintMenu : public QObject {
    Q_OBJECT
  public:
    // Shows its windows and messages over `window`, which also owns it.
    InvoicePrintMenu(data::Database &db, QWidget *window);
    ~InvoicePrintMenu() override;

    // The folder of the templates (NAME.fr3); the application folder's templates by default.
    void setTemplatesDir(QString dir) { m_dir = std::move(dir); }
    // A left click on prnbtn pops the menu at the mouse; a right click on either button pops
    // it too. A left click on helpButton shows the notes on adjusting positions (Thintform).
    // Either may be nullptr.
    void attach(QAbstractButton *prnbtn, QAbstractButton *helpButton);
    // The cid of the invoice to print; 0 when there is none.
    void setCurrentInvoice(std::function<qint64()> current) { m_current = std::move(current); }
    // Runs before every command that reads the invoice (the window stores its pending edits);
    // false stops the command.
    void setBeforePrint(std::function<bool()> beforePrint) { m_beforePrint = std::move(beforePrint); }
    // What N4 opens: the payment status window, modally.
    void setPaymentStatusOpener(std::function<void()> opener) { m_paymentStatus = std::move(opener); }

    // What is done with a loaded report; by default the modal preview, the modal designer and
    // printing on the default printer without a dialog. Tests replace them.
    using ReportAction = std::function<void(print::Report &report, QWidget *parent)>;
    void setPreviewer(ReportAction a) { m_previewer = std::move(a); }
    void setDesigner(ReportAction a) { m_designer = std::move(a); }
    void setDirectPrinter(ReportAction a) { m_directPrinter = std::move(a); }
    // Opens the printer calibration for a form's template; CalibrationDialog::open by default.
    using CalibrationOpener = std::function<void(const QString &templatePath, QWidget *parent)>;
    void setCalibrationOpener(CalibrationOpener a) { m_calibrationOpener = std::move(a); }

    // The report of the last command that loaded a template (fpprn).
    print::Report &report() { return m_report; }
    // The one text grid, created on first use; it keeps the texts of the last fill.
    TsetfpForm *setfpForm();
    Thintform *hintform();

    QMenu *PopupMenu2 = nullptr;
    QAction *N9 = nullptr;  // "发票套打 &S"
    QAction *N8 = nullptr;  // "发票套打位置、字体、大小调整 &T"
    QAction *A41 = nullptr; // "发票打印 (A4) &U"
    QAction *A42 = nullptr; // "发票打印位置、字体、大小调整 (A4) &V"
    QAction *N16 = nullptr;
    QAction *A43 = nullptr;
    QAction *N10 = nullptr;
    QAction *N11 = nullptr;
    QAction *N3 = nullptr; // "发票预览打印"
    QAction *N6 = nullptr; // "直接打印": the A4 invoice on the default printer
    QAction *N5 = nullptr; // "设置及打印": the text grid in review form
    QAction *N4 = nullptr; // "收款情况打印"
    // The offset and scale of a printer for the pre-printed invoice and sales list forms.
    QAction *calibrateAction = nullptr;

  public Q_SLOTS:
    void N9Click();
    void N8Click();
    void A41Click();
    void A42Click();
    void N16Click();
    void A43Click();
    void N10Click();
    void N11Click();
    void N3Click();
    void N6Click();
    void N5Click();
    void N4Click();
    void helpClick();
    void calibrateActionClick();

  private:
    enum class Use { Preview, Design, Direct };
    // Stores the window's edits, reads the current invoice, fills the text grid (invoice
    // forms), loads the layout into report() and hands it on. False when it stopped.
    bool run(const QString &layout, Use use, bool invoiceForm);

    data::Database &m_db;
    QWidget *m_window;
    QString m_dir;
    std::function<qint64()> m_current;
    std::function<bool()> m_beforePrint;
    std::function<void()> m_paymentStatus;
    ReportAction m_previewer;
    ReportAction m_designer;
    ReportAction m_directPrinter;
    CalibrationOpener m_calibrationOpener;
    print::Report m_report;
    QPointer<TsetfpForm> m_setfpForm;
    QPointer<Thintform> m_hintform;
};

} // namespace velmora::invoice
