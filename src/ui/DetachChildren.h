#pragma once

#include <QObject>

namespace velmora::ui {

// For a window's destructor: QWidget deletes the children after the window's own members
// are gone, and a child losing the focus then (a box emitting editingFinished, a combo
// committing its text) would call into the half-destroyed window. Cuts every connection
// from the window's children to the window first.
inline void detachChildren(QObject *owner)
{
    for (QObject *child : owner->findChildren<QObject *>())
        QObject::disconnect(child, nullptr, owner, nullptr);
}

} // namespace velmora::ui
