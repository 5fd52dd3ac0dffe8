/*
 * Lays out 67 text boxes as a grid of invoice lines with a row of three totals beneath, and moves
 * their contents to and from an InvoiceTexts. Box numbers start at 1 and are the same in
 * InvoiceTexts, in the object names and in the EditN members, while m_edits holds box i at i - 1.
 * The dialog stores nothing itself: setTexts fills the boxes, texts reads them back.
 */
#include "invoice/TsetfpForm.h"

#include "ui/GridDelegate.h"
#include "ui/ScreenCentre.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

// Pixels, as the grid has always been laid out.
constexpr int Left = 12;
constexpr int Top = 12;
constexpr int ColumnPitch = 96;
constexpr int RowPitch = 24;
constexpr int EditWidth = 100;
constexpr int TotalWidth = 121;
// The totals stand under the quantity, amount and tax columns (0-based).
constexpr int TotalColumns[] = {3, 5, 7};

} // namespace

TsetfpForm::TsetfpForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"setfpForm"_s);
    setWindowTitle(u"发票打印设置"_s);
    setFont(QFont(u"宋体"_s, font().pointSize()));
    // Entry i - 1 must point to Edit i, because the loop below assigns the members by position. A
    // swapped pair would give a member the wrong box.
    QLineEdit **named[InvoiceTexts::Count] = {
        &Edit1,  &Edit2,  &Edit3,  &Edit4,  &Edit5,  &Edit6,  &Edit7,  &Edit8,  &Edit9,  &Edit10,
        &Edit11, &Edit12, &Edit13, &Edit14, &Edit15, &Edit16, &Edit17, &Edit18, &Edit19, &Edit20,
        &Edit21, &Edit22, &Edit23, &Edit24, &Edit25, &Edit26, &Edit27, &Edit28, &Edit29, &Edit30,
        &Edit31, &Edit32, &Edit33, &Edit34, &Edit35, &Edit36, &Edit37, &Edit38, &Edit39, &Edit40,
        &Edit41, &Edit42, &Edit43, &Edit44, &Edit45, &Edit46, &Edit47, &Edit48, &Edit49, &Edit50,
        &Edit51, &Edit52, &Edit53, &Edit54, &Edit55, &Edit56, &Edit57, &Edit58, &Edit59, &Edit60,
        &Edit61, &Edit62, &Edit63, &Edit64, &Edit65, &Edit66, &Edit67};
    static const QString columnNames[] = {u"名称"_s, u"规格型号"_s, u"单位"_s, u"数量"_s,
                                          u"单价"_s, u"金额"_s,     u"税率"_s, u"税额"_s};
    // Measured after setFont, so the boxes fit the font they are drawn in.
    const int height = QFontMetrics(font()).height() + 8;
    for (int i = 1; i <= InvoiceTexts::Count; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(u"Edit%1"_s.arg(i));
        int column = 0;
        // Boxes run along a line before going down. Box 12 gives row 11 / 8 = 1 and column 11 % 8
        // = 3, so it is the quantity of the second line, at x 300 and y 36.
        if (i <= InvoiceTexts::PlacedLines * InvoiceTexts::PerLine) {
            const int row = (i - 1) / InvoiceTexts::PerLine;
            column = (i - 1) % InvoiceTexts::PerLine;
            e->setGeometry(Left + column * ColumnPitch, Top + row * RowPitch, EditWidth, height);
            e->setAccessibleName(u"第%1行%2"_s.arg(row + 1).arg(columnNames[column]));
        } else {
            // The totals are boxes 65 to 67. Box 66 takes TotalColumns[1], column 5, and so stands
            // at x 492 under the amounts.
            column = TotalColumns[i - 65];
            e->setGeometry(Left + column * ColumnPitch, Top + InvoiceTexts::PlacedLines * RowPitch + 8,
                           TotalWidth, height);
            e->setAccessibleName(u"合计%1"_s.arg(columnNames[column]));
        }
        // Names, models and units are Chinese; the figures are typed with the input method off.
        if (column >= 3)
            ui::GridDelegate::setLatinInput(e);
        e->installEventFilter(this);
        m_edits[std::size_t(i - 1)] = e;
        *named[i - 1] = e;
    }
    // The width reaches the right edge of the last total, 12 + 7 * 96 + 121 = 805, plus a margin
    // of 12. The size is fixed before the dialog is centred.
    setFixedSize(Left * 2 + 7 * ColumnPitch + TotalWidth, Top * 2 + 9 * RowPitch + 8 + height);
    ui::centreOnScreen(this, QGuiApplication::primaryScreen());
}

// Overwrites the contents of every box; an empty text empties its box.
void TsetfpForm::setTexts(const InvoiceTexts &texts)
{
    for (int i = 1; i <= InvoiceTexts::Count; ++i)
        edit(i)->setText(texts[i]);
}

InvoiceTexts TsetfpForm::texts() const
{
    InvoiceTexts t;
    for (int i = 1; i <= InvoiceTexts::Count; ++i)
        t[i] = edit(i)->text();
    return t;
}

void TsetfpForm::clearTexts()
{
    for (QLineEdit *e : m_edits)
        e->clear();
}

// Makes a plain Return go to the next box. Returning true swallows the key, so it doesn't reach
// the dialog's own Enter handling; other keys pass through unchanged.
bool TsetfpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora::invoice
