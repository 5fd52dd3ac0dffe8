/*
 * Lets the user type, test, save and reuse the print offset and scale of one printer. The boxes
 * belong to m_printer, and loadPrinter() sets both together. Choosing another printer or closing
 * first goes through settlePending(), which offers to save changed values. The test print and the
 * PDF export draw the same alignment grid, sized from the form's template, but only the test print
 * applies the values in the boxes.
 */
#include "print/CalibrationDialog.h"

#include "core/Texts.h"
#include "core/UserError.h"
#include "print/PrinterMemory.h"
#include "print/Report.h"
#include "print/TemplateXml.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Wide ranges on purpose: a value typed beyond the limits is refused with a message that
// says the limits, rather than silently cut by the box.
QDoubleSpinBox *makeNumberBox(const QString &name, const QString &suffix, double min, double max,
                              QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(min, max);
    box->setSuffix(suffix);
    // With tracking off, valueChanged waits until typing is finished instead of firing for each
    // key.
    box->setKeyboardTracking(false);
    // Numbers are typed in Latin digits.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The spin box types through a line edit of its own, and the attribute counts per widget, so
    // it is cleared on both.
    box->findChild<QLineEdit *>()->setAttribute(Qt::WA_InputMethodEnabled, false);
    return box;
}

// Up to six significant digits and no trailing zeros: 210 gives "210" and 215.9 gives "215.9".
QString mm(double v)
{
    return QString::number(v, 'g', 6);
}

// The default m_gridPrinter. Both ways of failing fill *error, so the caller must pass a valid
// pointer and can show its text directly.
bool printOnPrinter(Report &grid, const QString &printerName, const Calibration &calibration, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        *error = u"找不到打印机“%1”。"_s.arg(printerName);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(grid.templ().title);
    if (grid.print(printer, calibration))
        return true;
    *error = grid.errorString();
    return false;
}

} // namespace

CalibrationDialog::CalibrationDialog(const QString &templatePath, QWidget *parent)
    : QDialog(parent), m_templatePath(templatePath), m_gridPrinter(printOnPrinter)
{
    setObjectName(u"CalibrationDialog"_s);
    setWindowTitle(u"打印机校准"_s);
    setModal(true);

    // The grid takes the form's sheet; a template that cannot be read leaves A4.
    QString error;
    bool missing = false;
    const ReportTemplate tmpl = TemplateXml::readFile(templatePath, &error, &missing);
    // Size and feed are taken together or not at all, so a template with an error or without pages
    // keeps both defaults from the header.
    if (error.isEmpty() && !tmpl.pages.isEmpty()) {
        m_size = tmpl.pages.first().pageSize();
        m_feed = tmpl.pages.first().feed;
    }

    printerBox = new QComboBox(this);
    printerBox->setObjectName(u"printerBox"_s);
    printerBox->setAccessibleName(u"打印机"_s);
    printerBox->addItems(QPrinterInfo::availablePrinterNames());
    // The remembered printer may no longer be installed; then the system default is tried. If that
    // is not in the list either, the box keeps the first entry it selected when it was filled.
    QString first = PrinterMemory::remembered(PrinterMemory::templateName(templatePath));
    if (printerBox->findText(first) < 0)
        first = QPrinterInfo::defaultPrinterName();
    if (const int i = printerBox->findText(first); i >= 0)
        printerBox->setCurrentIndex(i);

    const double wide = 9999.9;
    dxBox = makeNumberBox(u"dxBox"_s, u" 毫米"_s, -wide, wide, this);
    dxBox->setAccessibleName(u"横向偏移"_s);
    dyBox = makeNumberBox(u"dyBox"_s, u" 毫米"_s, -wide, wide, this);
    dyBox->setAccessibleName(u"纵向偏移"_s);
    scaleBox = makeNumberBox(u"scaleBox"_s, u" %"_s, 0, wide, this);
    scaleBox->setAccessibleName(u"缩放"_s);
    scaleBox->setValue(100);

    auto *form = new QFormLayout;
    // The buddy link makes the & key in a caption move the focus to its field.
    auto addRow = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(u"打印机 &P"_s, printerBox);
    addRow(u"横向偏移（向右为正）&H"_s, dxBox);
    addRow(u"纵向偏移（向下为正）&V"_s, dyBox);
    addRow(u"缩放 &Z"_s, scaleBox);

    auto *size = new QLabel(u"校准网格：%1 × %2 毫米"_s.arg(mm(m_size.width()), mm(m_size.height())), this);
    size->setObjectName(u"sizeLabel"_s);

    // Worked example for the scale: at 100 %, crosses that should be 190 mm apart but measure 188
    // mm give 100 × 190 ÷ 188, about 101.1 %. The single arg() fills both %1 marks with the same
    // inset, the one the grid is described by.
    helpLabel = new QLabel(
        u"先在选定的打印机上“测试打印”校准网格（打印时已用上框中的数值）。网格四角的十字应距纸边 %1 毫米。"
        "先调缩放：量出左右两个十字的实际距离，缩放改为“当前缩放 × 应有距离 ÷ 实际距离”。"
        "再调偏移：量出左上角十字到纸张左边和上边的实际距离，把“%1 − 实际距离”加到横向、纵向偏移上。"
        "重新测试打印，满意后保存。校准只用于这台打印机，不改动报表模板，也不影响导出的 PDF。"_s.arg(
            mm(GridCrossInsetMm)),
        this);
    helpLabel->setObjectName(u"helpLabel"_s);
    helpLabel->setWordWrap(true);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(u"statusLabel"_s);
    statusLabel->setWordWrap(true);

    testbtn = ui::makeButton(u"testbtn"_s, u"测试打印 &T"_s, this);
    exportbtn = ui::makeButton(u"exportbtn"_s, u"导出网格 PDF &E"_s, this);
    savebtn = ui::makeButton(u"savebtn"_s, u"保存 &S"_s, this);
    closebtn = ui::makeButton(u"closebtn"_s, u"关闭 &X"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(testbtn);
    buttons->addWidget(exportbtn);
    buttons->addStretch(1);
    buttons->addWidget(savebtn);
    buttons->addWidget(closebtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(size);
    layout->addWidget(helpLabel);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    setMaximumSize(1000, 720);

    // Connected only after the printer was chosen and every widget exists, so the first selection
    // does not reach printerBoxChange(), which uses statusLabel. The first load is therefore
    // called by hand below.
    connect(printerBox, &QComboBox::currentIndexChanged, this, &CalibrationDialog::printerBoxChange);
    connect(testbtn, &QPushButton::clicked, this, &CalibrationDialog::testbtnClick);
    connect(exportbtn, &QPushButton::clicked, this, &CalibrationDialog::exportbtnClick);
    connect(savebtn, &QPushButton::clicked, this, &CalibrationDialog::savebtnClick);
    connect(closebtn, &QPushButton::clicked, this, &CalibrationDialog::closebtnClick);

    loadPrinter(printerBox->currentText());
    // Without a printer m_printer is empty, so there is nothing to test or save for. Export needs
    // no printer and stays enabled, and settlePending() lets the dialog close without a question.
    if (printerBox->count() == 0) {
        statusLabel->setText(u"系统中没有安装打印机，只能导出校准网格。"_s);
        testbtn->setEnabled(false);
        savebtn->setEnabled(false);
    }
}

CalibrationDialog::~CalibrationDialog() = default;

void CalibrationDialog::open(const QString &templatePath, QWidget *parent)
{
    CalibrationDialog dialog(templatePath, parent);
    dialog.exec();
}

Calibration CalibrationDialog::values() const
{
    return {dxBox->value(), dyBox->value(), scaleBox->value()};
}

// The boxes round to one decimal, so a stored 1.23 shows as 1.2 and values() then returns 1.2.
// settlePending() allows for that difference.
void CalibrationDialog::setValues(const Calibration &c)
{
    dxBox->setValue(c.dxMm);
    dyBox->setValue(c.dyMm);
    scaleBox->setValue(c.scalePercent);
}

// Overwrites the boxes without asking, so a caller that may hold unsaved values has to run
// settlePending() first.
void CalibrationDialog::loadPrinter(const QString &name)
{
    m_printer = name;
    setValues(PrinterCalibration::load(name));
}

// Saves under m_printer, not under the box's current text: during a printer change the box already
// shows the new printer while the values still belong to the old one.
bool CalibrationDialog::save()
{
    if (!ui::Dialogs::guarded(this, [&] { PrinterCalibration::save(m_printer, values()); }))
        return false;
    statusLabel->setText(u"打印机“%1”的校准已保存。"_s.arg(m_printer));
    return true;
}

// True means the caller may go on: nothing changed, the values were saved, or the user chose not
// to keep them. False comes only from a save that was refused.
bool CalibrationDialog::settlePending()
{
    // The boxes show one decimal: compare what they show with what is stored.
    const Calibration stored = PrinterCalibration::load(m_printer);
    const Calibration shown = values();
    // Half a step of the boxes. A stored 1.23 shown as 1.2 differs by 0.03 and counts as
    // unchanged, while one step of 0.1 counts as a change.
    auto same = [](double a, double b) { return std::abs(a - b) < 0.05; };
    if (m_printer.isEmpty() || (same(stored.dxMm, shown.dxMm) && same(stored.dyMm, shown.dyMm) &&
                                same(stored.scalePercent, shown.scalePercent)))
        return true;
    if (!ui::Dialogs::instance().question(this, core::texts::question(),
                                          u"打印机“%1”的校准已修改，是否保存？"_s.arg(m_printer)))
        return true;
    return save();
}

void CalibrationDialog::printerBoxChange(int)
{
    const QString chosen = printerBox->currentText();
    if (chosen == m_printer)
        return;
    // Must come before loadPrinter(), which replaces both m_printer and the values that may still
    // have to be saved.
    if (!settlePending()) {
        // The values stay with the printer they were typed for.
        const QSignalBlocker block(printerBox);
        // The box has already moved to the new entry, so it is put back; the blocker keeps this
        // from calling the slot again.
        printerBox->setCurrentIndex(printerBox->findText(m_printer));
        return;
    }
    statusLabel->clear();
    loadPrinter(chosen);
}

void CalibrationDialog::testbtnClick()
{
    const Calibration c = values();
    // Checked before anything is printed, because the boxes accept values far beyond the limits.
    if (const QString problem = PrinterCalibration::check(c); !problem.isEmpty()) {
        ui::Dialogs::instance().warning(this, core::texts::info(), problem);
        return;
    }
    Report grid;
    grid.setTemplate(alignmentGrid(m_size, m_feed));
    QString error;
    // Uses the values as typed, saved or not, so they can be tried on paper before they are
    // stored.
    if (!m_gridPrinter(grid, m_printer, c, &error)) {
        ui::Dialogs::instance().error(this, core::texts::info(), error);
        return;
    }
    statusLabel->setText(u"校准网格已送到打印机“%1”。"_s.arg(m_printer));
}

void CalibrationDialog::exportbtnClick()
{
    const QString suggested = QDir::home().filePath(u"校准网格.pdf"_s);
    const QString path =
        ui::Dialogs::instance().saveFileName(this, u"导出校准网格"_s, suggested, u"PDF 文件 (*.pdf)"_s);
    if (path.isEmpty())
        return;
    Report grid;
    grid.setTemplate(alignmentGrid(m_size, m_feed));
    // No calibration is passed here: the offsets correct one printer's paper path and have no
    // place in a PDF.
    if (!grid.exportPdf(path)) {
        ui::Dialogs::instance().error(this, core::texts::info(), grid.errorString());
        return;
    }
    statusLabel->setText(u"校准网格已导出到“%1”。"_s.arg(QDir::toNativeSeparators(path)));
}

void CalibrationDialog::savebtnClick()
{
    save();
}

void CalibrationDialog::closebtnClick()
{
    reject();
}

// The close button, Esc and the window's close button all arrive here, so each of them asks about
// unsaved values. Not calling the base method leaves the dialog open after a refused save.
void CalibrationDialog::reject()
{
    if (settlePending())
        QDialog::reject();
}

} // namespace velmora::print
