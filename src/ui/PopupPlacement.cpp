/*
 * Works out a popup's global position from the anchor's edges and the popup's present size, so the
 * popup must be sized before the call.
 */
#include "ui/PopupPlacement.h"

#include <QScreen>
#include <QWidget>

namespace velmora::ui {

void PopupPlacement::place(QWidget *popup, QWidget *anchor, bool alignRight)
{
    const QPoint bottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
    int x = alignRight ? bottomLeft.x() + anchor->width() - popup->width() : bottomLeft.x();
    int y = bottomLeft.y();
    if (QScreen *screen = anchor->screen()) {
        const QRect avail = screen->availableGeometry();
        if (y + popup->height() > avail.bottom())
            y = anchor->mapToGlobal(QPoint(0, 0)).y() - popup->height();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // forbids, when the popup is wider than the screen.
        x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() - popup->width()));
        y = std::max(y, avail.top());
    }
    // Client geometry, not move(): a window manager frame must not shift the list.
    popup->setGeometry(x, y, popup->width(), popup->height());
}

} // namespace velmora::ui
