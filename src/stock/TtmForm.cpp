/*
 * Asks for a number of labels and a label paper, then fills a report with one product's data and
 * hands it to the preview or the designer. Both commands work on the same m_report and load the
 * chosen layout's template into it anew, so neither depends on what the other left there. Printing
 * passes through refusals first (count, template, barcode), then a warning the user may override,
 * and only then reaches the preview. The preview, the designer and the printer resolution are
 * called through function members that the setters can replace.
 */
#include "stock/TtmForm.h"

#include "core/UserError.h"
#include "print/designer/ReportDesigner.h"
#include "stock/LabelSheet.h"
#include "stock/StockTexts.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/GridDelegate.h"
#include "ui/ScreenCentre.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

TtmForm::TtmForm(const QString &templatesDir, QWidget *parent) : QDialog(parent), m_dir(templatesDir)
{
    setObjectName(u"tmForm"_s);
    setWindowTitle(u"打印条码"_s);
    setModal(true);

    spname = new QLabel(this);
    spname->setObjectName(u"spname"_s);
    spname->setTextFormat(Qt::PlainText); // a product's texts are the shop's, never markup
    QFont bold = spname->font();
    bold.setBold(true);
    spname->setFont(bold);

    auto *countLabel = new QLabel(u"打印条码数量："_s, this);
    fsedit = new QLineEdit(this);
    fsedit->setObjectName(u"fsedit"_s);
    fsedit->setAccessibleName(u"打印条码数量"_s);
    // At most nine characters, so the largest whole number that fits, 999999999, stays within a
    // 32-bit int (2147483647).
    fsedit->setMaxLength(9);
    ui::GridDelegate::setLatinInput(fsedit);
    countLabel->setBuddy(fsedit);

    auto *layoutLabel = new QLabel(u"标签纸："_s, this);
    layoutbox = new QComboBox(this);
    layoutbox->setObjectName(u"layoutbox"_s);
    layoutbox->setAccessibleName(u"标签纸"_s);
    // The title is what the user sees; the name travels as item data and is what layoutName()
    // reads back.
    for (const LabelLayout &l : LabelSheet::layouts())
        layoutbox->addItem(l.title, l.name);
    layoutLabel->setBuddy(layoutbox);

    note = ui::makeNote(u"note"_s, QString(), this);

    prnbtn = ui::makeButton(u"prnbtn"_s, u"打印条码&P"_s, this);
    setbtn = ui::makeButton(u"setbtn"_s, u"条码设置&S"_s, this);
    closebtn = ui::makeButton(u"closebtn"_s, u"关闭 Esc"_s, this);
    closebtn->setAccessibleName(u"关闭"_s); // the caption names its key, which Esc is anyway
    connect(prnbtn, &QPushButton::clicked, this, &TtmForm::prnbtnClick);
    connect(setbtn, &QPushButton::clicked, this, &TtmForm::setbtnClick);
    connect(closebtn, &QPushButton::clicked, this, &TtmForm::closebtnClick);

    auto *fields = new QGridLayout;
    fields->addWidget(countLabel, 0, 0);
    fields->addWidget(fsedit, 0, 1);
    fields->addWidget(layoutLabel, 1, 0);
    fields->addWidget(layoutbox, 1, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {prnbtn, setbtn, closebtn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(spname);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // The note says what the chosen paper prints.
    connect(layoutbox, &QComboBox::currentIndexChanged, this, &TtmForm::showNote);
    // The first addItem() already chose an entry before the signal was connected, so the note has
    // to be filled once by hand.
    showNote();
    setProduct({});

    m_previewer = [](print::Report &report, QWidget *owner) { report.preview(owner); };
    m_designer = [](print::Report &report, QWidget *owner) { print::ReportDesigner::design(report, owner); };
    m_printerDpi = [](const QString &templatePath) { return LabelSheet::printerDpi(templatePath); };
}

TtmForm::~TtmForm() = default;

void TtmForm::setProduct(const Product &product)
{
    m_product = product;
    QStringList parts;
    // Empty fields leave no gap: with code A12, no 规格型号, size 20 and customer X the label reads
    // "商品：A12  20（X）". With all three fields empty the placeholder takes their place, which is
    // what the constructor's empty product shows.
    for (const QString &field : {u"商品编号"_s, u"规格型号"_s, u"出片尺寸"_s}) {
        const QString text = product.value(field).toString().trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    const QString customer = product.value(u"名称"_s).toString().trimmed();
    QString shown = parts.isEmpty() ? u"（未选择商品）"_s : parts.join(u"  "_s);
    if (!customer.isEmpty())
        shown += u"（"_s + customer + u"）"_s;
    spname->setText(u"商品："_s + shown);
    spname->setAccessibleName(spname->text());
}

void TtmForm::showNote()
{
    const QString name = layoutName();
    for (const LabelLayout &l : LabelSheet::layouts())
        if (l.name == name) {
            // The note's "\r" line breaks read as "\n" in a label.
            note->setText(QString(l.note).replace(u'\r', u'\n'));
            return;
        }
    note->clear();
}

QString TtmForm::layoutName() const
{
    const QString name = layoutbox->currentData().toString();
    // With no current entry the item data is empty; the default layout then stands in, so the
    // callers still have a name to build a template path from.
    return name.isEmpty() ? LabelSheet::DefaultLayout : name;
}

void TtmForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        ui::centreOnScreen(this, QGuiApplication::primaryScreen());
    QDialog::showEvent(event);
    fsedit->setFocus();
}

void TtmForm::prnbtnClick()
{
    int count = 0;
    QString path;
    try {
        // The count is parsed before the template is touched. A refusal from any of these three
        // steps returns to the count box with its text selected, so that typing replaces it.
        count = LabelSheet::parseCount(fsedit->text());
        path = LabelSheet::templatePath(m_dir, layoutName());
        // A new preview never shows the pages of the last one: the report is loaded anew.
        LabelSheet::fill(m_report, path, m_product, count);
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
        fsedit->setFocus();
        fsedit->selectAll();
        return;
    }
    // A code the labels cannot carry is refused, not printed as error notes in every slot.
    try {
        // A failed prepare() is turned into a UserError so that it shares the handler with the
        // barcode check, which needs the prepared report. The focus stays put here, since the
        // count was already accepted.
        if (!m_report.prepare())
            throw core::UserError(m_report.errorString());
        LabelSheet::checkBarcodes(m_report, m_product);
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
        return;
    }
    // With no function set, or an answer of 0 or less, the resolution comes from the layout
    // instead, so the scan check below gets a usable figure where no printer gave one.
    int dpi = m_printerDpi ? m_printerDpi(path) : 0;
    if (dpi <= 0)
        dpi = LabelSheet::defaultDpi(m_report);
    const QString warning = LabelSheet::scanWarning(m_report, m_product, dpi);
    if (!warning.isEmpty() &&
        !ui::Dialogs::instance().question(this, u"提示"_s, warning + u"\n\n仍要打印吗？"_s))
        return;
    m_previewer(m_report, this);
}

void TtmForm::setbtnClick()
{
    // On a failed load guarded() returns false and the designer does not open on a half-loaded
    // report.
    if (!ui::Dialogs::guarded(this, [&] {
            // The designer shows every slot with the product's texts; what it saves is the
            // layout the next print loads.
            LabelSheet::load(m_report, LabelSheet::templatePath(m_dir, layoutName()), m_product);
        }))
        return;
    m_designer(m_report, this);
}

void TtmForm::closebtnClick()
{
    reject();
}

} // namespace velmora::stock
