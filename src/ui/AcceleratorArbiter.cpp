/*
 * Settles what an accelerator does when several buttons of one window carry it, through an event
 * filter on the whole application. Qt reports such a key as an ambiguous shortcut; eventFilter()
 * passes it to resolve(), which lets choose() find the winning button and then decides between
 * running it and moving the focus within its panel. Panels and their buttons are tied together by
 * dynamic properties on the widgets, which scopeOf() reads, so the arbiter itself keeps no state.
 * The same filter also handles Enter on push buttons and stray Alt chords.
 */
#include "ui/AcceleratorArbiter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcutEvent>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

const char *const ScopeProperty = "velmoraAcceleratorScope";
const char *const PreferredProperty = "velmoraAcceleratorPreferred";
const char *const OwnScopeProperty = "velmoraAcceleratorScopeOf";

bool contains(const QWidget *outer, const QWidget *inner)
{
    // A null on either side gives false, so with no focus widget no scope counts as holding the
    // focus.
    return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

} // namespace

void AcceleratorArbiter::install(QApplication &application)
{
    if (application.findChild<AcceleratorArbiter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // Owned by the application and filtering on it, the arbiter sees events before the widgets
    // they are sent to.
    application.installEventFilter(new AcceleratorArbiter(&application));
}

void AcceleratorArbiter::markAcceleratorScope(QWidget *panel, bool preferred)
{
    panel->setProperty(ScopeProperty, true);
    panel->setProperty(PreferredProperty, preferred);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        install(*app);
}

void AcceleratorArbiter::setScope(QAbstractButton *button, QWidget *panel)
{
    button->setProperty(OwnScopeProperty, QVariant::fromValue(static_cast<QObject *>(panel)));
    // This marks the panel as not preferred, overwriting an earlier mark; a preferred panel has to
    // be marked after this call.
    markAcceleratorScope(panel);
}

QWidget *AcceleratorArbiter::scopeOf(QWidget *widget)
{
    if (auto *own = qobject_cast<QWidget *>(widget->property(OwnScopeProperty).value<QObject *>()))
        return own;
    // The climb starts at the widget itself and ends at its window, so a button in a dialog does
    // not fall into a panel of the dialog's parent window.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(ScopeProperty).toBool())
            return w;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

QList<QAbstractButton *> AcceleratorArbiter::candidates(QWidget *window, const QKeySequence &key)
{
    QList<QAbstractButton *> found;
    if (!window)
        return found;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        // findChildren() also descends into dialogs parented to this window; comparing window()
        // leaves their buttons out.
        if (b->window() == window && b->isVisible() && b->isEnabled() && b->shortcut() == key)
            found << b;
    }
    return found;
}

QAbstractButton *AcceleratorArbiter::choose(QWidget *window, const QKeySequence &key)
{
    const QList<QAbstractButton *> found = candidates(window, key);
    if (found.isEmpty())
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    QAbstractButton *best = nullptr;
    int bestDepth = -1;
    for (QAbstractButton *b : found) {
        if (b == focus)
            return b;
        // The innermost scope that holds the focus wins.
        QWidget *scope = scopeOf(b);
        if (!contains(scope, focus))
            continue;
        // Scopes holding the focus lie on one chain of parents, so a larger depth means further
        // in. In a parentless window the window counts 1 and a panel directly in it 2, so the
        // panel's button wins. On a tie the first one found stays.
        int depth = 0;
        for (QWidget *w = scope; w; w = w->parentWidget())
            ++depth;
        if (depth > bestDepth) {
            best = b;
            bestDepth = depth;
        }
    }
    if (best)
        return best;
    // Reached only when no candidate's scope holds the focus. A button outside marked panels has
    // the window as its scope, so with the focus in that window the loop above has already chosen.
    for (QAbstractButton *b : found)
        if (QWidget *scope = scopeOf(b); scope && scope->property(PreferredProperty).toBool())
            return b;
    return found.first();
}

AcceleratorArbiter::Press AcceleratorArbiter::resolve(QWidget *window, const QKeySequence &key)
{
    QAbstractButton *chosen = choose(window, key);
    if (!chosen)
        return {};
    QList<QAbstractButton *> group;
    QWidget *scope = scopeOf(chosen);
    bool focusable = true;
    for (QAbstractButton *b : candidates(window, key))
        if (scopeOf(b) == scope) {
            group << b;
            focusable = focusable && b->focusPolicy() != Qt::NoFocus;
        }
    // Moving the focus needs at least two buttons that can all take it; otherwise the chosen one
    // runs.
    if (group.size() < 2 || !focusable)
        return {chosen, true};
    const qsizetype at = group.indexOf(QApplication::focusWidget());
    // With three buttons and the focus on the last, (2 + 1) % 3 gives 0 and the round starts
    // again; with the focus on none of them, indexOf() gives -1 and the first is taken.
    return {group.at(at < 0 ? 0 : (at + 1) % group.size()), false};
}

bool AcceleratorArbiter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *press = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries the keypad modifier and would otherwise fail the
        // NoModifier test below.
        const Qt::KeyboardModifiers mods = press->modifiers() & ~Qt::KeypadModifier;
        // An Alt chord that reached a widget is no command: it must not type its letter
        // over what the box holds. (AltGr on Windows comes as Ctrl+Alt and types.)
        if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !press->text().isEmpty() &&
            press->text().at(0).isPrint())
            return true;
        // Enter on a focused command runs it, as Space does.
        auto *button = qobject_cast<QPushButton *>(watched);
        // Default and auto-default buttons are left out because QPushButton answers Enter for them
        // itself.
        if (button && mods == Qt::NoModifier &&
            (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) && button->hasFocus() &&
            !button->autoDefault() && !button->isDefault() && button->isEnabled()) {
            button->click();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Shortcut)
        return false;
    auto *shortcut = static_cast<QShortcutEvent *>(event);
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !shortcut->isAmbiguous())
        return false;
    const Press press = resolve(button->window(), shortcut->key());
    if (!press.button)
        return false;
    if (!press.runs) {
        press.button->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    // A command button runs at once; the focus stays where the user works.
    press.button->animateClick();
    // Returning true keeps the event from the watched button, which need not be the one chosen.
    return true;
}

} // namespace velmora::ui
