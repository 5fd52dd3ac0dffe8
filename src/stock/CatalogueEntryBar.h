#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::stock {

// Above the catalogue list: the code entry box sp with its focus sink tempedit, the smart
// find locedit, the hint note and the window's commands. A scanned or typed code ended with
// Enter is taken at once, because Enter moves the focus to the sink: the window takes the
// code when sp is left for another control (codeLeft), not when the window loses the focus
// to another window or a popup.
class CatalogueEntryBar : public QWidget {
    Q_OBJECT
  public:
    explicit CatalogueEntryBar(QWidget *parent = nullptr);
    ~CatalogueEntryBar() override;

    QLineEdit *sp = nullptr;
    QLineEdit *tempedit = nullptr;
    QLineEdit *locedit = nullptr;
    QLabel *note = nullptr;
    QPushButton *addbtn = nullptr;
    QPushButton *editbtn = nullptr;
    QPushButton *savebtn = nullptr;
    QPushButton *delbtn = nullptr;
    QPushButton *inbtn = nullptr;
    QPushButton *outbtn = nullptr;
    QPushButton *closebtn = nullptr;
    QPushButton *tmbtn = nullptr;

  Q_SIGNALS:
    void codeLeft();
};

} // namespace velmora::stock
