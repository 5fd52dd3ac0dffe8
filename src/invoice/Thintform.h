#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora::invoice {

// "帮助": notes on adjusting where the invoice texts print. "&T确定" closes it.
class Thintform : public QDialog {
    Q_OBJECT
  public:
    explicit Thintform(QWidget *parent = nullptr);

    // The notes as shown.
    static QString notes();

    QLabel *Memo1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
};

} // namespace velmora::invoice
