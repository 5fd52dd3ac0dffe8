#pragma once

#include <QEvent>
#include <QFocusEvent>

namespace velmora::delivery {

// For a FocusOut event: whether the focus went to another control of the window. Focus
// that moves to another window or a popup is not "leaving" a box.
inline bool leavesForAnotherControl(const QEvent *event)
{
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace velmora::delivery
