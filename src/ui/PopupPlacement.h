#pragma once

class QWidget;

namespace velmora::ui {

// Where a drop-down opens: under its anchor (above it when the screen ends),
// left- or right-aligned to it, kept on the screen.
class PopupPlacement {
  public:
    static void place(QWidget *popup, QWidget *anchor, bool alignRight);
};

} // namespace velmora::ui
