/*
 * Converts a price between tax-inclusive and tax-exclusive at a percentage rate. The two radio
 * buttons choose the direction, and each has an input box and a result box; BitBtn1Click picks the
 * pair, checks what was typed and writes the result. Choosing a direction empties the other pair,
 * so no result is left from the direction not in use.
 */
#include "invoice/TjsForm.h"

#include "core/Money.h"
#include "core/PriceTax.h"
#include "invoice/InvoiceTexts.h"
#include "ui/AccessibleNames.h"
#include "ui/BuddyLabel.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

// Numbers are typed in Latin digits.
void numberBox(QLineEdit *box)
{
    // The hint guides on-screen keyboards but doesn't reject letters from a real one, so
    // BitBtn1Click still has to parse the text.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

} // namespace

TjsForm::TjsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"jsForm"_s);
    setWindowTitle(u"价税计算"_s);
    buildUi();
}

void TjsForm::buildUi()
{
    auto box = [this](const QString &name, const QString &accessible) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAccessibleName(accessible);
        e->setMinimumWidth(180);
        numberBox(e);
        return e;
    };
    auto label = [this](const QString &text, QWidget *buddy) { return ui::buddyLabel(text, buddy, this); };

    // The Tab order follows the order of creation, not the layout: slEdit stands in the top row
    // but comes after the price boxes.
    rb1 = new QRadioButton(u"含税价(金额) --> 不含税价(金额)"_s, this);
    rb1->setObjectName(u"rb1"_s);
    rb1->setChecked(true);
    rb1e1 = box(u"rb1e1"_s, u"含税价"_s);
    rb1e2 = box(u"rb1e2"_s, u"不含税价"_s);
    rb2 = new QRadioButton(u"不含税价(金额) --> 含税价(金额)"_s, this);
    rb2->setObjectName(u"rb2"_s);
    rb2e1 = box(u"rb2e1"_s, u"不含税价"_s);
    rb2e2 = box(u"rb2e2"_s, u"含税价"_s);
    slEdit = box(u"slEdit"_s, u"税率(%)"_s);
    slEdit->setText(u"13"_s);
    slEdit->setMinimumWidth(60);
    slEdit->setMaximumWidth(80);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    grid->addWidget(rb1, 0, 0, 1, 3);
    grid->addWidget(label(u"含税价："_s, rb1e1), 1, 1);
    grid->addWidget(rb1e1, 1, 2);
    grid->addWidget(label(u"不含税价："_s, rb1e2), 2, 1);
    grid->addWidget(rb1e2, 2, 2);
    grid->addWidget(rb2, 3, 0, 1, 3);
    grid->addWidget(label(u"不含税价："_s, rb2e1), 4, 1);
    grid->addWidget(rb2e1, 4, 2);
    grid->addWidget(label(u"含税价："_s, rb2e2), 5, 1);
    grid->addWidget(rb2e2, 5, 2);
    grid->setColumnMinimumWidth(0, 16);

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(label(u"税率(%)："_s, slEdit));
    rateRow->addWidget(slEdit);
    rateRow->addStretch();

    auto *note = ui::makeNote(u"Label5"_s, u"提示： 计算结果可以用鼠标复制粘贴"_s, this);

    BitBtn1 = ui::makeButton(u"BitBtn1"_s, u"&T 确定"_s, this);
    BitBtn2 = ui::makeButton(u"BitBtn2"_s, u"&X 关闭"_s, this);
    BitBtn1->setDefault(true); // Enter in a box computes
    auto *commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(BitBtn1);
    commands->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rateRow);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(commands);
    // The layout dictates the dialog's size, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(rb1, &QRadioButton::clicked, this, &TjsForm::rb1Click);
    connect(rb2, &QRadioButton::clicked, this, &TjsForm::rb2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TjsForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TjsForm::BitBtn2Click);
}

// Bound to clicked, which setChecked doesn't emit, so boxes are cleared by a user's choice and not
// by code selecting a button.
void TjsForm::rb1Click()
{
    rb2e1->clear();
    rb2e2->clear();
}

void TjsForm::rb2Click()
{
    rb1e1->clear();
    rb1e2->clear();
}

// Checks in order: input present, rate valid, input a number. The first failure shows a message,
// puts the focus on the box concerned and stops. For example, with rb1 checked, 113 in rb1e1 and
// 13 in slEdit, priceWithoutTax(113, 13) is called and its text goes to rb1e2.
void TjsForm::BitBtn1Click()
{
    // The buttons share a parent and so exclude each other; testing rb2 alone settles the
    // direction.
    const bool inclusive = !rb2->isChecked();
    QLineEdit *input = inclusive ? rb1e1 : rb2e1;
    QLineEdit *output = inclusive ? rb1e2 : rb2e2;
    if (input->text().trimmed().isEmpty()) {
        ui::Dialogs::instance().warning(this, texts::info(),
                                        inclusive ? u"请输入含税价"_s : u"请输入不含税价"_s);
        input->setFocus();
        return;
    }
    // The result box keeps its text when a box holds no number.
    const std::optional<double> rate = core::parseNumber(slEdit->text());
    // The parse result is tested first because dereferencing an empty optional is undefined.
    if (!rate || !core::isValidTaxRate(*rate)) {
        ui::Dialogs::instance().warning(this, texts::info(), u"税率必须是 0 到 100 之间的数字"_s);
        slEdit->setFocus();
        slEdit->selectAll();
        return;
    }
    const std::optional<double> x = core::parseNumber(input->text());
    if (!x) {
        ui::Dialogs::instance().warning(this, texts::info(),
                                        u"“%1”不是有效的数字"_s.arg(input->text().trimmed()));
        input->setFocus();
        input->selectAll();
        return;
    }
    // The rate is passed on as a percentage, 13 and not 0.13.
    const double y = inclusive ? core::priceWithoutTax(*x, *rate) : core::priceWithTax(*x, *rate);
    output->setText(core::priceText(y));
}

void TjsForm::BitBtn2Click()
{
    close();
}

} // namespace velmora::invoice
