#pragma once

#include <QObject>

class QAbstractButton;
class QApplication;
class QKeySequence;
class QWidget;

namespace velmora::ui {

// Where two visible, enabled buttons of a window carry the same accelerator (the
// captions are given and some collide), the arbiter decides what the key does. Between
// panels (a panel marked as an accelerator scope, see markAcceleratorScope), the button of
// the panel that holds the focus runs; with the focus in none of their panels, the button
// of a preferred panel, else the first in the window's order. Where buttons of one panel
// share the key, the key moves the focus from one to the next, as Windows does, and Enter
// or Space runs the focused one (a group holding a button that takes no focus runs its
// first instead).
//
// Besides: Enter on a focused push button runs it, and an Alt chord that is no command
// types nothing into the focused box.
class AcceleratorArbiter : public QObject {
    Q_OBJECT
  public:
    // Installs one arbiter on the application (a second call does nothing).
    static void install(QApplication &application);

    // What Alt+key does in window with the focus where it is now: runs `button`, or (runs
    // false) moves the focus to it. No button when none of the window carries the key.
    struct Press {
        QAbstractButton *button = nullptr;
        bool runs = false;
    };
    static Press resolve(QWidget *window, const QKeySequence &key);
    // The button of the panel whose commands win for the key (the focused one among them
    // when the focus is on one); nullptr when no visible, enabled button carries the key.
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
