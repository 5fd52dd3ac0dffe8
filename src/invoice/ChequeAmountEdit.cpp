/*
 * Edits a cheque amount under the rule of Cheques::checkAmount and, without focus, paints it as
 * digits in boxes in place of the normal line edit. The validator judges each change and remembers
 * why it refused one; inputRejected then passes that reason on as refused. The text of the edit is
 * the only store of the amount, and the cells are worked out from it at each paint.
 */
#include "invoice/ChequeAmountEdit.h"

#include "invoice/ChequeFace.h"
#include "invoice/Cheques.h"

#include <QPainter>
#include <QValidator>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

// Lets through what may still become an amount; the edit reports the rest.
class AmountValidator : public QValidator {
  public:
    explicit AmountValidator(ChequeAmountEdit *edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString &input, int &) const override
    {
        const QString t = input.trimmed();
        // checkAmount refuses a lone point for lack of digits, but it has to pass here on the way
        // to an amount such as ".5".
        if (t == u"."_s)
            return Intermediate;
        const AmountCheck check = Cheques::checkAmount(t);
        if (check == AmountCheck::Ok || check == AmountCheck::Empty)
            return Acceptable;
        // validate() is const, hence the mutable member. The reason is kept for the inputRejected
        // handler.
        m_last = Cheques::amountMessage(check);
        return Invalid;
    }

    QString lastMessage() const { return m_last; }

  private:
    ChequeAmountEdit *m_edit;
    mutable QString m_last;
};

} // namespace

ChequeAmountEdit::ChequeAmountEdit(QWidget *parent) : QLineEdit(parent), m_symbol(u"￥"_s)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *validator = new AmountValidator(this);
    setValidator(validator);
    connect(this, &QLineEdit::inputRejected, this, [this, validator] {
        const QString message = validator->lastMessage();
        if (!message.isEmpty())
            Q_EMIT refused(message);
    });
}

void ChequeAmountEdit::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void ChequeAmountEdit::setCells(bool cells)
{
    m_cells = cells;
    setAlignment(cells ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    update();
}

QString ChequeAmountEdit::cellDigits() const
{
    double value = 0;
    // Text that is not a complete amount, a lone point included, leaves the cells blank. "12.5"
    // gives "1250".
    if (Cheques::checkAmount(text(), &value) != AmountCheck::Ok)
        return {};
    return Cheques::jexxText(value, QString());
}

void ChequeAmountEdit::paintEvent(QPaintEvent *event)
{
    if (!m_cells || hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int cells = ChequeFace::DigitCells;
    // Twelve equal widths: one for the symbol and eleven for digits.
    const double cell = width() / double(cells + 1); // the first cell holds the symbol
    p.setPen(QColor(0x1e, 0x4f, 0x7a));
    for (int i = 1; i <= cells; ++i)
        p.drawLine(QPointF(i * cell, 0), QPointF(i * cell, height()));
    p.setPen(palette().text().color());
    QFont f = font();
    p.setFont(f);
    const QString digits = cellDigits();
    p.drawText(QRectF(0, 0, cell, height()), Qt::AlignCenter, m_symbol);
    // For "1250", k = 0 puts the last 0 in cell 11 and k = 3 puts the 1 in cell 8. The bound on k
    // keeps digits out of the symbol's cell 0.
    for (int k = 0; k < digits.size() && k < cells; ++k) {
        const int i = cells - k; // from the 分 cell leftwards
        p.drawText(QRectF(i * cell, 0, cell, height()), Qt::AlignCenter,
                   QString(digits.at(digits.size() - 1 - k)));
    }
}

} // namespace velmora::invoice
