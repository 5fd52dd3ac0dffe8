/*
 * Lets the user edit the paper, orientation, feed and margins of one page on a copy, so the
 * caller's page stays as it was. The constructor fills the widgets from the page, and result()
 * reads them back over the stored copy. Combo box indexes stand for enum values in both
 * directions. Pressing OK runs accept(), which builds the result, has check() judge it and closes
 * the dialog only when no problem is found.
 */
#include "print/designer/PageSetupDialog.h"

#include "core/Texts.h"
#include "print/TemplateXml.h"
#include "print/designer/DesignerNames.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// The order of the calls matters: a new QDoubleSpinBox ends at 99.99, so setting 210 before the
// range would leave 99.99. Values are held to one decimal, so 12.34 becomes 12.3. The box has no
// parent yet; the form it is added to gives it one.
QDoubleSpinBox *mmBox(const QString &objectName, const QString &label, double min, double max, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSuffix(u" mm"_s);
    box->setValue(value);
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(const ReportPage &page, QWidget *parent) : QDialog(parent), m_page(page)
{
    setObjectName(u"PageSetupDialog"_s);
    setWindowTitle(u"页面设置"_s);

    auto *paperBox = new QGroupBox(u"纸张"_s);
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox;
    m_paper->setObjectName(u"paper"_s);
    m_paper->setAccessibleName(u"纸张大小"_s);
    m_paper->addItems(DesignerNames::paperSizes());
    m_paper->setCurrentIndex(int(page.paper));
    paperForm->addRow(u"纸张大小"_s, m_paper);
    const QSizeF custom =
        page.paper == PaperSize::Custom ? page.customSize : ReportPage::paperSizeMm(page.paper);
    m_paperWidth = mmBox(u"paperWidth"_s, u"宽度"_s, 10, TemplateXml::MaxLengthMm, custom.width());
    m_paperHeight = mmBox(u"paperHeight"_s, u"高度"_s, 10, TemplateXml::MaxLengthMm, custom.height());
    paperForm->addRow(u"宽度"_s, m_paperWidth);
    paperForm->addRow(u"高度"_s, m_paperHeight);
    // Connected only after both size boxes exist, because the slot writes to them, and after
    // setCurrentIndex(), so filling the combo box does not trigger it. The call at the end of the
    // constructor sets the first state instead.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::updateCustomBoxes);

    auto *orientationBox = new QGroupBox(u"方向"_s);
    auto *orientationLayout = new QHBoxLayout(orientationBox);
    m_portrait = new QRadioButton(u"纵向"_s);
    m_portrait->setObjectName(u"portrait"_s);
    m_landscape = new QRadioButton(u"横向"_s);
    m_landscape->setObjectName(u"landscape"_s);
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
    // Adding both buttons to this layout makes them children of the same group box, and Qt keeps
    // radio buttons with one parent exclusive. That is why result() needs to ask only one of them.
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);

    auto *feedBox = new QGroupBox(u"走纸方式"_s);
    auto *feedLayout = new QVBoxLayout(feedBox);
    m_feed = new QComboBox;
    m_feed->setObjectName(u"feed"_s);
    m_feed->setAccessibleName(u"走纸方式"_s);
    // Indexes follow PaperFeed.
    m_feed->addItem(u"单张纸（激光、喷墨打印机；横向页面转向后送入）"_s);
    m_feed->addItem(u"连续纸、标签卷或套打表单（按画面方向送入，不转向）"_s);
    m_feed->setCurrentIndex(int(page.feed));
    feedLayout->addWidget(m_feed);

    auto *marginBox = new QGroupBox(u"页边距"_s);
    auto *marginForm = new QFormLayout(marginBox);
    m_marginLeft = mmBox(u"marginLeft"_s, u"左"_s, 0, 1000, page.margins.left());
    m_marginTop = mmBox(u"marginTop"_s, u"上"_s, 0, 1000, page.margins.top());
    m_marginRight = mmBox(u"marginRight"_s, u"右"_s, 0, 1000, page.margins.right());
    m_marginBottom = mmBox(u"marginBottom"_s, u"下"_s, 0, 1000, page.margins.bottom());
    marginForm->addRow(u"左"_s, m_marginLeft);
    marginForm->addRow(u"上"_s, m_marginTop);
    marginForm->addRow(u"右"_s, m_marginRight);
    marginForm->addRow(u"下"_s, m_marginBottom);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &PageSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PageSetupDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(orientationBox);
    layout->addWidget(feedBox);
    layout->addWidget(marginBox);
    layout->addWidget(buttons);
    updateCustomBoxes();
}

// For a standard paper the boxes are locked and show its size. On a switch to the custom size they
// keep what they last showed, so going from A4 to custom starts with the sides of A4.
void PageSetupDialog::updateCustomBoxes()
{
    const auto paper = PaperSize(m_paper->currentIndex());
    const bool custom = paper == PaperSize::Custom;
    m_paperWidth->setEnabled(custom);
    m_paperHeight->setEnabled(custom);
    if (!custom) {
        const QSizeF size = ReportPage::paperSizeMm(paper);
        m_paperWidth->setValue(size.width());
        m_paperHeight->setValue(size.height());
    }
}

ReportPage PageSetupDialog::result() const
{
    ReportPage page = m_page;
    page.paper = PaperSize(m_paper->currentIndex());
    // The custom size is written only when it is in use; with a standard paper the page keeps the
    // custom size it came with, not the standard numbers shown in the locked boxes.
    if (page.paper == PaperSize::Custom)
        page.customSize = QSizeF(m_paperWidth->value(), m_paperHeight->value());
    page.landscape = m_landscape->isChecked();
    page.feed = PaperFeed(m_feed->currentIndex());
    page.margins = QMarginsF(m_marginLeft->value(), m_marginTop->value(), m_marginRight->value(),
                             m_marginBottom->value());
    return page;
}

QString PageSetupDialog::check(const ReportPage &page)
{
    const QSizeF sheet = page.pageSize();
    // Equality is refused too, since it leaves no printable area: margins of 105 mm left and right
    // on a sheet 210 mm wide add up to 210 and fail.
    if (page.margins.left() + page.margins.right() >= sheet.width() ||
        page.margins.top() + page.margins.bottom() >= sheet.height())
        return u"页边距大于纸张"_s;
    return {};
}

// On a problem the dialog stays open with the user's values in place, so they can be corrected.
// The base class is called only after the check, as it is what closes the dialog with the accepted
// result.
void PageSetupDialog::accept()
{
    const QString problem = check(result());
    if (!problem.isEmpty()) {
        ui::Dialogs::instance().warning(this, core::texts::info(), problem);
        return;
    }
    QDialog::accept();
}

} // namespace velmora::print
