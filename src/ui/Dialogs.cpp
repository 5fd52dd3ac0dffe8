/*
 * Turns a thrown error into a message box chosen by its icon, shown by the installed
 * implementation or, when none is set, by a built-in one.
 */
#include "ui/Dialogs.h"

#include "core/Texts.h"
#include "core/UserError.h"
#include "ui/QtDialogs.h"

namespace velmora::ui {

namespace {
Dialogs *g_installed = nullptr;
} // namespace

void Dialogs::show(QWidget *parent, const core::UserError &e)
{
    switch (e.icon()) {
    case core::UserError::Icon::Information:
        information(parent, e.caption(), e.message());
        break;
    case core::UserError::Icon::Warning:
        warning(parent, e.caption(), e.message());
        break;
    case core::UserError::Icon::Error:
        error(parent, e.caption(), e.message());
        break;
    }
}

void Dialogs::show(QWidget *parent, const data::DbError &e)
{
    error(parent, core::texts::error(), e.message());
}

Dialogs &Dialogs::instance()
{
    // Checked on each call, so a double can be swapped in or out at any time; the real boxes are
    // constructed only when first needed.
    if (g_installed)
        return *g_installed;
    static QtDialogs real;
    return real;
}

void Dialogs::setInstance(Dialogs *dialogs)
{
    g_installed = dialogs;
}

} // namespace velmora::ui
