/*
 * Centres a window by its frame rectangle, since QWidget::move positions the frame's corner, not
 * the client area's.
 */
#include "ui/ScreenCentre.h"

#include <QScreen>
#include <QWidget>

namespace velmora::ui {

void centreOnScreen(QWidget *window, const QScreen *screen)
{
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace velmora::ui
