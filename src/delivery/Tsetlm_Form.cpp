/*
 * Builds a dialog with one check box per field of ColumnSettings::fields() and turns the ticks
 * into column visibility. Stored flags come in through loadRow at construction; flags reads the
 * boxes back, and BitBtn1Click stores that map before applying it to the grids. Each box carries
 * its field name in a dynamic property, the key for both loading and reading. A grid must be
 * registered before the button is pressed, since addGrid itself applies nothing.
 */
#include "delivery/Tsetlm_Form.h"

#include "data/DbError.h"
#include "delivery/DeliveryTexts.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

// The captions name the fields; only 商品编号 reads otherwise.
QString captionOf(const QString &field)
{
    return field == u"商品编号"_s ? u"商品编号/条码"_s : field;
}

} // namespace

Tsetlm_Form::Tsetlm_Form(data::Database &db, QWidget *parent) : QDialog(parent), m_settings(db)
{
    setObjectName(u"Tsetlm_Form"_s);
    setWindowTitle(u"设置送货清单表格显示栏目"_s);
    setAccessibleName(windowTitle());
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    Label1 = new QLabel(u"说明：不需要显示的栏目，取消选择，按确定即可。"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setAccessibleName(Label1->text());
    layout->addWidget(Label1);

    // Three columns of boxes, filled row by row in the listed order.
    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(24);
    boxes->setVerticalSpacing(8);
    const QStringList &fields = ColumnSettings::fields();
    for (int i = 0; i < fields.size(); ++i) {
        auto *box = new QCheckBox(captionOf(fields.at(i)), this);
        box->setObjectName(u"DBCheckBox"_s + QString::number(i + 1));
        box->setAccessibleName(box->text());
        // The caption can differ from the field name, so loadRow and flags go by this property and
        // not by the box's text.
        box->setProperty("field", fields.at(i));
        checkBoxes.append(box);
        // Index 4, for example, lands in row 4 / 3 = 1 and column 4 % 3 = 1.
        boxes->addWidget(box, i / 3, i % 3);
    }
    layout->addLayout(boxes);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = ui::makeButton(u"BitBtn1"_s, u"确定 &T"_s, this);
    BitBtn2 = ui::makeButton(u"BitBtn2"_s, u"关闭 &X"_s, this);
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setMinimumSize(90, 28);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tsetlm_Form::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tsetlm_Form::BitBtn2Click);

    loadRow();
}

void Tsetlm_Form::loadRow()
{
    ColumnSettings::Flags stored;
    if (!ui::Dialogs::guarded(this, [&] { stored = m_settings.load(); }))
        return;
    // A field without a stored flag is ticked, so it counts as shown.
    for (QCheckBox *box : std::as_const(checkBoxes))
        box->setChecked(stored.value(box->property("field").toString(), true));
}

void Tsetlm_Form::addGrid(ui::DataGrid *grid)
{
    // A second registration of the same grid is ignored, as is a null pointer.
    if (grid && !grids().contains(grid))
        m_grids.append(grid);
}

QList<ui::DataGrid *> Tsetlm_Form::grids() const
{
    QList<ui::DataGrid *> out;
    // A QPointer turns null when its grid is destroyed; such entries stay in m_grids and are
    // passed over here.
    for (const QPointer<ui::DataGrid> &g : m_grids)
        if (g)
            out.append(g.data());
    return out;
}

QCheckBox *Tsetlm_Form::checkBoxFor(const QString &field) const
{
    // Goes by position, so checkBoxes must keep the order of fields().
    const int i = ColumnSettings::fields().indexOf(field);
    return i < 0 ? nullptr : checkBoxes.at(i);
}

ColumnSettings::Flags Tsetlm_Form::flags() const
{
    ColumnSettings::Flags out;
    for (QCheckBox *box : checkBoxes)
        out.insert(box->property("field").toString(), box->isChecked());
    return out;
}

void Tsetlm_Form::BitBtn1Click()
{
    const ColumnSettings::Flags shown = flags();
    // Storing comes first: if it fails, the grids stay untouched and do not show a choice that was
    // not saved.
    if (!ui::Dialogs::guarded(this, [&] { m_settings.store(shown); }))
        return;
    // Each grid shows or hides the columns it has; other fields leave it as it is.
    for (ui::DataGrid *grid : grids())
        for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
            grid->setColumnVisible(it.key(), it.value());
    ui::Dialogs::instance().information(this, texts::info(), u"设置已经保存！"_s);
}

void Tsetlm_Form::BitBtn2Click()
{
    reject();
}

void Tsetlm_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The size must be settled before the frame is measured, or the dialog would be centred by its
    // old size. This runs at each showing.
    adjustSize();
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace velmora::delivery
