#pragma once

#include <QObject>

class QLabel;
class QLineEdit;
class QWidget;

namespace velmora::ui {

// A box for product codes typed or scanned, `sp`, with its label and its focus sink `tempedit`: Enter in the
// box moves the focus to the sink, so that whatever the input method or completer holds is
// committed and the code is taken before the next scan's keys arrive. The box types Latin
// (a scanner's codes; no input method between); the sink is a few pixels, read-only.
//
// The owner takes the code (and gives the focus back to sp) on entered, and on left when the
// box is left with a code in it; the owner decides whether to take it at once or once the
// focus has settled (a queued connection). Width and length are the owner's.
class CodeEntry : public QObject {
    Q_OBJECT
  public:
    // The label (in bold, sp its buddy) and both boxes are made as children of parent, the boxes
    // named sp and tempedit, sp in bold at pixelSize; the entry is a child of parent too.
    CodeEntry(const QString &labelText, const QString &accessibleName, int pixelSize, QWidget *parent);

    QLabel *label = nullptr;
    QLineEdit *sp = nullptr;
    QLineEdit *tempedit = nullptr;

  Q_SIGNALS:
    // Enter in sp: the focus is on tempedit now. No left follows for that move.
    void entered();
    // sp lost the focus to another control of the window with a code in it; focus that moves
    // to another window or a popup is not leaving.
    void left();
    // sp took the focus.
    void focusEntered();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool m_entering = false; // Enter is moving the focus to the sink
};

} // namespace velmora::ui
