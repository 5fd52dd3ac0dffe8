#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace velmora::ui {

// The caption of a field, set right beside it: aligned to the right and vertically centred,
// its accelerator moving the focus to `buddy`. Owned by `parent`.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent);

} // namespace velmora::ui
