#include "ui/DialogPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

// Set at the first showing: the size the dialog was given then, to tell a size the user chose.
const char *const PlacedSize = "velmoraPlacedSize";

QString keyOf(const QWidget *dialog)
{
    const QString name = dialog->objectName();
    return u"windows/"_s + (name.isEmpty() ? QString::fromLatin1(dialog->metaObject()->className()) : name);
}

// What the window system adds around a window; nothing while the window is not shown yet.
QMargins frameOf(const QWidget *w)
{
    const QRect inner = w->geometry();
    const QRect outer = w->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

bool placeable(const QWidget *w)
{
    return qobject_cast<const QDialog *>(w) && w->isWindow() &&
           !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace

DialogPlacement::DialogPlacement(const QString &settingsFile, QObject *parent)
    : QObject(parent), m_settingsFile(settingsFile)
{
}

void DialogPlacement::install(QApplication &app, const QString &settingsFile)
{
    app.installEventFilter(new DialogPlacement(settingsFile, &app));
}

void DialogPlacement::place(QWidget *dialog, const QString &settingsFile)
{
    if (!placeable(dialog) || dialog->property(PlacedSize).isValid())
        return;
    bool restored = false;
    if (!settingsFile.isEmpty() && dialog->minimumSize() != dialog->maximumSize()) {
        const QSize stored = QSettings(settingsFile, QSettings::IniFormat).value(keyOf(dialog)).toSize();
        if (stored.isValid()) {
            dialog->resize(stored.expandedTo(dialog->minimumSizeHint()));
            restored = true;
        }
    }
    const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The window system adds a frame and a title bar around the window: before the first
        // showing they are unknown, so those of the window it belongs to stand in for them.
        QMargins frame = frameOf(dialog);
        if (frame.isNull() && parent)
            frame = frameOf(parent);
        const QRect room = screen->availableGeometry();
        const QSize size = dialog->size().boundedTo(room.marginsRemoved(frame).size());
        if (size != dialog->size())
            dialog->resize(size);
        // pos() is where the frame starts.
        QRect outer(dialog->pos(), size.grownBy(frame));
        // A restored size is centred again over the window it belongs to.
        if (restored)
            outer.moveCenter(parent && parent->isVisible() ? parent->frameGeometry().center()
                                                           : room.center());
        if (!room.contains(outer))
            outer.moveCenter(room.center());
        if (!room.contains(outer))
            outer.moveTopLeft(room.topLeft());
        if (outer.topLeft() != dialog->pos())
            dialog->move(outer.topLeft());
    }
    dialog->setProperty(PlacedSize, dialog->size());
}

void DialogPlacement::remember(QWidget *dialog, const QString &settingsFile)
{
    if (settingsFile.isEmpty() || !placeable(dialog))
        return;
    const QVariant placed = dialog->property(PlacedSize);
    if (!placed.isValid() || placed.toSize() == dialog->size())
        return;
    QSettings(settingsFile, QSettings::IniFormat).setValue(keyOf(dialog), dialog->size());
    dialog->setProperty(PlacedSize, dialog->size());
}

bool DialogPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow()) {
            if (event->type() == QEvent::Show)
                place(w, m_settingsFile);
            else
                remember(w, m_settingsFile);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::ui
