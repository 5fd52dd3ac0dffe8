#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

namespace velmora::ui {

// Adds the command `caption` to `menu`, named `objectName`, running `slot` of `receiver`.
template <typename Receiver>
QAction *addMenuAction(QMenu *menu, const QString &objectName, const QString &caption, Receiver *receiver,
                       void (Receiver::*slot)())
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(objectName);
    QObject::connect(action, &QAction::triggered, receiver, slot);
    return action;
}

} // namespace velmora::ui
