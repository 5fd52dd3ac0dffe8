/*
 * Builds the popup menu of the print button and turns a chosen command into a report that is
 * previewed, edited in the designer or printed at once. The layout commands go through run(),
 * which lets the window store its edits, reads the current invoice, turns its lines into texts,
 * loads m_report and hands it to one of three replaceable actions. N5 takes the same first steps
 * by itself but ends in the text grid and leaves m_report alone. Payment status, calibration and
 * help read no invoice. The window supplies the current invoice and its hooks through setters, and
 * run() and N5 look them up at the moment of the click.
 */
#include "invoice/InvoicePrintMenu.h"

#include "core/UserError.h"
#include "invoice/InvoicePrint.h"
#include "invoice/InvoiceTexts.h"
#include "invoice/Thintform.h"
#include "invoice/TsetfpForm.h"
#include "print/CalibrationDialog.h"
#include "print/designer/ReportDesigner.h"
#include "ui/Dialogs.h"
#include "ui/MenuAction.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

InvoicePrintMenu::InvoicePrintMenu(data::Database &db, QWidget *window)
    : QObject(window), m_db(db), m_window(window),
      m_dir(QDir(QCoreApplication::applicationDirPath()).filePath(u"templates"_s))
{
    setObjectName(u"invoicePrintMenu"_s);
    PopupMenu2 = new QMenu(window);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    N9 = ui::addMenuAction(PopupMenu2, u"N9"_s, u"发票套打 &S"_s, this, &InvoicePrintMenu::N9Click);
    N8 = ui::addMenuAction(PopupMenu2, u"N8"_s, u"发票套打位置、字体、大小调整 &T"_s, this,
                           &InvoicePrintMenu::N8Click);
    A41 = ui::addMenuAction(PopupMenu2, u"A41"_s, u"发票打印 (A4) &U"_s, this, &InvoicePrintMenu::A41Click);
    A42 = ui::addMenuAction(PopupMenu2, u"A42"_s, u"发票打印位置、字体、大小调整 (A4) &V"_s, this,
                            &InvoicePrintMenu::A42Click);
    N16 = ui::addMenuAction(PopupMenu2, u"N16"_s, u"销售货物或者提供应税劳务清单(24cmX28cm 有孔)"_s, this,
                            &InvoicePrintMenu::N16Click);
    A43 = ui::addMenuAction(PopupMenu2, u"A43"_s, u"销售货物或者提供应税劳务清单(A4)"_s, this,
                            &InvoicePrintMenu::A43Click);
    N10 = ui::addMenuAction(PopupMenu2, u"N10"_s, u"增值税应税货物或劳务销货清单打印(A4)"_s, this,
                            &InvoicePrintMenu::N10Click);
    N11 = ui::addMenuAction(PopupMenu2, u"N11"_s, u"增值税专用发票销货清单打印(套打)"_s, this,
                            &InvoicePrintMenu::N11Click);
    N3 = ui::addMenuAction(PopupMenu2, u"N3"_s, u"发票预览打印"_s, this, &InvoicePrintMenu::N3Click);
    N6 = ui::addMenuAction(PopupMenu2, u"N6"_s, u"直接打印"_s, this, &InvoicePrintMenu::N6Click);
    N5 = ui::addMenuAction(PopupMenu2, u"N5"_s, u"设置及打印"_s, this, &InvoicePrintMenu::N5Click);
    N4 = ui::addMenuAction(PopupMenu2, u"N4"_s, u"收款情况打印"_s, this, &InvoicePrintMenu::N4Click);
    calibrateAction = ui::addMenuAction(PopupMenu2, u"calibrateAction"_s, u"打印机校准（套打）... &C"_s, this,
                                        &InvoicePrintMenu::calibrateActionClick);

    // These defaults are set before a caller can use the setters, so run() and the calibration
    // command call them without testing for an empty function.
    m_previewer = [](print::Report &report, QWidget *parent) { report.preview(parent); };
    m_designer = [](print::Report &report, QWidget *parent) {
        print::ReportDesigner::design(report, parent);
    };
    m_calibrationOpener = [](const QString &path, QWidget *parent) {
        print::CalibrationDialog::open(path, parent);
    };
    // Direct printing has no dialog to show a failure in, so the false result of printDefault() is
    // turned into a message here; run() does not learn of it.
    m_directPrinter = [](print::Report &report, QWidget *parent) {
        if (!report.printDefault())
            ui::Dialogs::instance().error(parent, texts::info(), report.errorString());
    };
}

InvoicePrintMenu::~InvoicePrintMenu() = default;

void InvoicePrintMenu::attach(QAbstractButton *prnbtn, QAbstractButton *helpButton)
{
    // Both buttons get the right-click menu, and a null one is skipped.
    for (QAbstractButton *b : {prnbtn, helpButton}) {
        if (!b)
            continue;
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // PopupMenu2 is the context object, so Qt drops the connection when the menu is destroyed
        // and the captured pointer is not used after that. The position arrives in the button's
        // own coordinates and has to be mapped to the screen for popup().
        connect(b, &QWidget::customContextMenuRequested, PopupMenu2,
                [this, b](const QPoint &pos) { PopupMenu2->popup(b->mapToGlobal(pos)); });
    }
    if (prnbtn)
        connect(prnbtn, &QAbstractButton::clicked, PopupMenu2, [this] { PopupMenu2->popup(QCursor::pos()); });
    if (helpButton)
        connect(helpButton, &QAbstractButton::clicked, this, &InvoicePrintMenu::helpClick);
}

TsetfpForm *InvoicePrintMenu::setfpForm()
{
    // m_setfpForm is a QPointer: it turns null if the window destroys the form, and the next call
    // then makes a new one instead of returning a dangling pointer.
    if (!m_setfpForm)
        m_setfpForm = new TsetfpForm(m_window);
    return m_setfpForm;
}

Thintform *InvoicePrintMenu::hintform()
{
    if (!m_hintform)
        m_hintform = new Thintform(m_window);
    return m_hintform;
}

// Returns true once the report has been handed on, which does not mean that it was printed.
// `invoiceForm` marks the layouts that also fill the text grid and get the note about too many
// lines; the sales lists and the plain preview pass false.
bool InvoicePrintMenu::run(const QString &layout, Use use, bool invoiceForm)
{
    if (m_beforePrint && !m_beforePrint())
        return false;
    int lineCount = 0;
    const bool loaded = ui::Dialogs::guarded(m_window, [&] {
        InvoicePrint service(m_db, m_dir);
        // The path is not used here. The call stands ahead of the read, so if it throws, the grid
        // and m_report still hold what the previous command left.
        InvoicePrint::templatePath(m_dir, layout);
        // Without a provider the id is 0, the same value that a provider gives for no current
        // invoice.
        const InvoicePrintData data = service.read(m_current ? m_current() : 0);
        lineCount = int(data.lines.size());
        const InvoiceTexts texts = fillInvoiceTexts(data.lines);
        if (invoiceForm) {
            // The grid keeps the texts the forms print until the next fill.
            setfpForm()->setTexts(texts);
        }
        // Assigned last, so a failure in reading or loading keeps the earlier report; the grid may
        // already show the new texts by then.
        m_report = service.report(layout, data, texts);
    });
    if (!loaded)
        return false;
    // The count was taken inside the guarded block because `data` ends there. Adjusting positions
    // prints nothing, so the designer opens without this note.
    if (invoiceForm && use != Use::Design)
        if (const QString note = InvoicePrint::tooManyLinesMessage(lineCount); !note.isEmpty())
            ui::Dialogs::instance().information(m_window, texts::info(), note);
    switch (use) {
    case Use::Preview:
        m_previewer(m_report, m_window);
        break;
    case Use::Design:
        m_designer(m_report, m_window);
        break;
    case Use::Direct:
        m_directPrinter(m_report, m_window);
        break;
    }
    return true;
}

void InvoicePrintMenu::N9Click()
{
    run(layouts::PrePrinted, Use::Preview, true);
}

void InvoicePrintMenu::N8Click()
{
    run(layouts::PrePrinted, Use::Design, true);
}

void InvoicePrintMenu::A41Click()
{
    run(layouts::A4, Use::Preview, true);
}

void InvoicePrintMenu::A42Click()
{
    run(layouts::A4, Use::Design, true);
}

void InvoicePrintMenu::N16Click()
{
    run(layouts::List01, Use::Preview, false);
}

void InvoicePrintMenu::A43Click()
{
    run(layouts::ListA4, Use::Preview, false);
}

void InvoicePrintMenu::N10Click()
{
    run(layouts::List02, Use::Preview, false);
}

void InvoicePrintMenu::N11Click()
{
    run(layouts::ListPrePrinted, Use::Preview, false);
}

void InvoicePrintMenu::N3Click()
{
    run(layouts::Plain, Use::Preview, false);
}

// Same layout and texts as A41, but sent to the printer without a preview.
void InvoicePrintMenu::N6Click()
{
    run(layouts::A4, Use::Direct, true);
}

void InvoicePrintMenu::N5Click()
{
    // N5 does not pass through run(), so it has to ask the hook itself; otherwise the grid could
    // show the invoice without the edits still pending in the window.
    if (m_beforePrint && !m_beforePrint())
        return;
    InvoiceTexts texts;
    // The texts are filled in their Review form, unlike those run() makes. They are declared
    // outside the block so that they outlive it, and a failure returns before the grid is touched.
    if (!ui::Dialogs::guarded(m_window, [&] {
            const InvoicePrintData data = InvoicePrint(m_db, m_dir).read(m_current ? m_current() : 0);
            texts = fillInvoiceTexts(data.lines, TextForm::Review);
        }))
        return;
    TsetfpForm *form = setfpForm();
    form->setTexts(texts);
    // Modal for the user without blocking the caller: the grid has no command to wait for.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    form->raise();
    form->activateWindow();
    // Focus is set after the form is shown and activated, so that typing starts in this field.
    form->edit(1)->setFocus();
}

void InvoicePrintMenu::N4Click()
{
    // Opens without calling m_beforePrint, and does nothing when no opener was set.
    if (m_paymentStatus)
        m_paymentStatus();
}

void InvoicePrintMenu::calibrateActionClick()
{
    // The invoice form gives the test grid its size; the calibration itself is the printer's
    // and serves the sales list form as well.
    QString path;
    // The calibration opens only when the template path was obtained; otherwise `path` is still
    // empty and the command ends here.
    if (ui::Dialogs::guarded(m_window,
                             [&] { path = InvoicePrint::templatePath(m_dir, layouts::PrePrinted); }))
        m_calibrationOpener(path, m_window);
}

void InvoicePrintMenu::helpClick()
{
    Thintform *hint = hintform();
    hint->setWindowModality(Qt::ApplicationModal);
    hint->show();
    hint->raise();
    hint->activateWindow();
}

} // namespace velmora::invoice
