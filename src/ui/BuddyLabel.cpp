/*
 * Builds the label that stands before a field and ties it to that field.
 */
#include "ui/BuddyLabel.h"

#include <QLabel>

namespace velmora::ui {

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(buddy);
    return l;
}

} // namespace velmora::ui
