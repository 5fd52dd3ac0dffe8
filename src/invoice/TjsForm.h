#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora::invoice {

// "价税计算": converts a price or amount between its tax-inclusive and tax-exclusive
// forms at the rate in slEdit (percent, 13 at first). Stores nothing; the result boxes
// are plain text boxes, so a result can be selected and copied.
class TjsForm : public QDialog {
    Q_OBJECT

  public:
    explicit TjsForm(QWidget *parent = nullptr);

    QRadioButton *rb1 = nullptr;
    QLineEdit *rb1e1 = nullptr;
    QLineEdit *rb1e2 = nullptr;
    QRadioButton *rb2 = nullptr;
    QLineEdit *rb2e1 = nullptr;
    QLineEdit *rb2e2 = nullptr;
    QLineEdit *slEdit = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&T 确定"
    QPushButton *BitBtn2 = nullptr; // "&X 关闭"

  public Q_SLOTS:
    void rb1Click();
    void rb2Click();
    void BitBtn1Click();
    void BitBtn2Click();

  private:
    void buildUi();
};

} // namespace velmora::invoice
