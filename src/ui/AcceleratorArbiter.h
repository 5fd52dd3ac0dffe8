#pragma once

#include <QObject>

class QAbstractButton;
class QApplication;
class QKeySequence;
class QWidget;

namespace velmora::ui {

// Where two visible, enabled buttons of a window carry the same accelerator (the
// captions are given and some collide), Qt only moves the focus between them. The
// arbiter makes the key run one command instead: the button of the panel that holds the
// focus (a panel marked as an accelerator scope, see markAcceleratorScope); among
// buttons of one panel, the focused button; with the focus in none of their panels, the
// button of a preferred panel, else the first in the window's order.
class AcceleratorArbiter : public QObject {
    Q_OBJECT
  public:
    // Installs one arbiter on the application (a second call does nothing).
    static void install(QApplication &application);

    // The button Alt+key runs in window, with the focus where it is now; nullptr when no
    // visible, enabled button of the window carries that accelerator.
    static QAbstractButton *choose(QWidget *window, const QKeySequence &key);
    // The visible, enabled buttons of the window carrying that accelerator.
    static QList<QAbstractButton *> candidates(QWidget *window, const QKeySequence &key);
    // The panel whose commands win when it holds the focus (installs the arbiter too).
    // A preferred panel also wins when no panel of the candidates holds the focus.
    static void markAcceleratorScope(QWidget *panel, bool preferred = false);
    // A command that belongs to a panel it does not sit in (a list's export button beside
    // the list): it wins while that panel holds the focus.
    static void setScope(QAbstractButton *button, QWidget *panel);
    // The panel a button's accelerator belongs to (the window when none is marked).
    static QWidget *scopeOf(QWidget *widget);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    using QObject::QObject;
};

} // namespace velmora::ui
