#pragma once

#include <QLineEdit>

namespace velmora::invoice {

// The cheque's amount edit: while it has no focus it shows the currency symbol and the
// amount's digits, to the fen, in eleven cells like the cheque's boxes from 亿 to 分; while
// it is typed in it is a plain edit. It takes only what a cheque can carry (Cheques::
// checkAmount); a refused keystroke or paste emits refused with the reason.
class ChequeAmountEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit ChequeAmountEdit(QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    // false: drawn as a plain edit at all times (the stub's amount).
    void setCells(bool cells);
    const QString &symbol() const { return m_symbol; }
    // The digits the cells show, right-aligned (the jexx digits without prefix); empty
    // for an empty or unreadable text.
    QString cellDigits() const;

  Q_SIGNALS:
    void refused(const QString &message);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString m_symbol;
    bool m_cells = true;
};

} // namespace velmora::invoice
