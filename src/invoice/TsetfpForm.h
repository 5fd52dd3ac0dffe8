#pragma once

#include "invoice/InvoicePrint.h"

#include <QDialog>
#include <array>

class QLineEdit;

namespace velmora::invoice {

// "发票打印设置": the 67 invoice texts in a grid of edits, for reading and correcting them.
// Edit1 … Edit64 hold the first eight goods lines (eight texts a row), Edit65 … Edit67 the
// totals of 数量, 金额 and 税额, standing under those columns. Enter moves on as Tab does.
// The window has no command of its own; one instance serves the whole run.
class TsetfpForm : public QDialog {
    Q_OBJECT
  public:
    explicit TsetfpForm(QWidget *parent = nullptr);

    // Edit1 … Edit67 by number (1-based).
    QLineEdit *edit(int i) const { return m_edits.at(std::size_t(i - 1)); }
    void setTexts(const InvoiceTexts &texts);
    InvoiceTexts texts() const;
    // Empties all 67 edits.
    void clearTexts();

    // The edits by their names; m_edits holds the same pointers in order.
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr;
    QLineEdit *Edit9 = nullptr, *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr, *Edit13 = nullptr,
              *Edit14 = nullptr, *Edit15 = nullptr, *Edit16 = nullptr;
    QLineEdit *Edit17 = nullptr, *Edit18 = nullptr, *Edit19 = nullptr, *Edit20 = nullptr, *Edit21 = nullptr,
              *Edit22 = nullptr, *Edit23 = nullptr, *Edit24 = nullptr;
    QLineEdit *Edit25 = nullptr, *Edit26 = nullptr, *Edit27 = nullptr, *Edit28 = nullptr, *Edit29 = nullptr,
              *Edit30 = nullptr, *Edit31 = nullptr, *Edit32 = nullptr;
    QLineEdit *Edit33 = nullptr, *Edit34 = nullptr, *Edit35 = nullptr, *Edit36 = nullptr, *Edit37 = nullptr,
              *Edit38 = nullptr, *Edit39 = nullptr, *Edit40 = nullptr;
    QLineEdit *Edit41 = nullptr, *Edit42 = nullptr, *Edit43 = nullptr, *Edit44 = nullptr, *Edit45 = nullptr,
              *Edit46 = nullptr, *Edit47 = nullptr, *Edit48 = nullptr;
    QLineEdit *Edit49 = nullptr, *Edit50 = nullptr, *Edit51 = nullptr, *Edit52 = nullptr, *Edit53 = nullptr,
              *Edit54 = nullptr, *Edit55 = nullptr, *Edit56 = nullptr;
    QLineEdit *Edit57 = nullptr, *Edit58 = nullptr, *Edit59 = nullptr, *Edit60 = nullptr, *Edit61 = nullptr,
              *Edit62 = nullptr, *Edit63 = nullptr, *Edit64 = nullptr;
    QLineEdit *Edit65 = nullptr, *Edit66 = nullptr, *Edit67 = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::array<QLineEdit *, InvoiceTexts::Count> m_edits{};
};

} // namespace velmora::invoice
