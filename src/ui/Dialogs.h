#pragma once

#include "core/UserError.h"
#include "data/DbError.h"

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

namespace velmora::core {
class UserError;
}

namespace velmora::ui {

// The one way the program shows a message box, asks a question or asks for a
// text or a file. Windows call Dialogs::instance(); tests install a scripted
// double with Dialogs::setInstance so that no test blocks on a modal box.
// Yes/No questions read 是 / 否.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    virtual void information(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void warning(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void error(QWidget *parent, const QString &caption, const QString &text) = 0;
    // Question icon, buttons 是 / 否. Returns true for 是.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A text input box; std::nullopt when cancelled.
    virtual std::optional<QString> inputText(QWidget *parent, const QString &caption, const QString &prompt,
                                             const QString &initial) = 0;
    // File dialogs; an empty string when cancelled. filter uses Qt's "描述 (*.xls *.xlsx)" form.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    // The print dialog on the printer (pages, copies, which printer); true to print.
    virtual bool printSetup(QWidget *parent, QPrinter &printer) = 0;

    // Shows a UserError with its own caption and icon.
    void show(QWidget *parent, const core::UserError &e);
    // Shows a database failure: an error box captioned core::texts::error().
    void show(QWidget *parent, const data::DbError &e);

    // Runs fn; a UserError or DbError it throws is shown (the one failure path of the
    // windows). Returns whether fn finished.
    template <typename Fn> static bool guarded(QWidget *parent, Fn &&fn)
    {
        try {
            fn();
            return true;
        } catch (const core::UserError &e) {
            instance().show(parent, e);
        } catch (const data::DbError &e) {
            instance().show(parent, e);
        }
        return false;
    }

    // The same; after a UserError has been shown, onRefused(e) runs (a window that must forget a
    // document another workstation deleted, or show it as it now stands).
    template <typename Fn, typename OnRefused>
    static bool guarded(QWidget *parent, Fn &&fn, OnRefused &&onRefused)
    {
        try {
            fn();
            return true;
        } catch (const core::UserError &e) {
            instance().show(parent, e);
            onRefused(e);
        } catch (const data::DbError &e) {
            instance().show(parent, e);
        }
        return false;
    }

    // The current implementation; the real message boxes unless a test replaced them.
    static Dialogs &instance();
    // Takes no ownership; nullptr restores the real message boxes.
    static void setInstance(Dialogs *dialogs);
};

} // namespace velmora::ui
