/*
 * Resolves ambiguous accelerators for the whole application through one event filter. Panels and
 * buttons carry their scope as dynamic properties, so no registry has to be kept in step with
 * widget lifetimes. When Qt delivers an ambiguous shortcut to a button, the filter collects the
 * rival buttons of that window, picks one by focus and scope, and clicks it in place of Qt's own
 * handling.
 */
#include "ui/AcceleratorArbiter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QShortcutEvent>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

const char *const ScopeProperty = "velmoraAcceleratorScope";
const char *const PreferredProperty = "velmoraAcceleratorPreferred";
const char *const OwnScopeProperty = "velmoraAcceleratorScopeOf";

bool contains(const QWidget *outer, const QWidget *inner)
{
    // A widget counts as containing itself. A null on either side gives false, so without a focus
    // widget no scope matches.
    return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

} // namespace

void AcceleratorArbiter::install(QApplication &application)
{
    // The arbiter is a direct child of the application, which makes it both findable here and
    // deleted along with it.
    if (application.findChild<AcceleratorArbiter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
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
    // Stored as QObject * because scopeOf reads the property back as exactly that type.
    button->setProperty(OwnScopeProperty, QVariant::fromValue(static_cast<QObject *>(panel)));
    markAcceleratorScope(panel);
}

QWidget *AcceleratorArbiter::scopeOf(QWidget *widget)
{
    // An explicit scope overrides the button's place in the widget tree; without one the parents
    // are searched.
    if (auto *own = qobject_cast<QWidget *>(widget->property(OwnScopeProperty).value<QObject *>()))
        return own;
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
        // findChildren also descends into child dialogs, so buttons whose window is a different
        // one are dropped.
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
        // Depth counts the scope and its ancestors: a top-level window has 1, a panel directly
        // inside it 2, so the panel beats the window. On equal depth the earlier button stays,
        // because the comparison is strict.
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
    // Reached when the focus lies in none of the candidates' scopes.
    for (QAbstractButton *b : found)
        if (QWidget *scope = scopeOf(b); scope && scope->property(PreferredProperty).toBool())
            return b;
    return found.first();
}

bool AcceleratorArbiter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Shortcut)
        return false;
    auto *shortcut = static_cast<QShortcutEvent *>(event);
    auto *button = qobject_cast<QAbstractButton *>(watched);
    // An unambiguous shortcut passes through and clicks its button in the usual way.
    if (!button || !shortcut->isAmbiguous())
        return false;
    // The chosen button need not be the one that received the event.
    QAbstractButton *chosen = choose(button->window(), shortcut->key());
    if (!chosen)
        return false;
    // A command button runs at once; the focus stays where the user works.
    chosen->animateClick();
    // Consuming the event keeps the watched button from taking the focus.
    return true;
}

} // namespace velmora::ui
