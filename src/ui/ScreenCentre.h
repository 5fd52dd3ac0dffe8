#pragma once

class QScreen;
class QWidget;

namespace velmora::ui {

// Moves the window, frame and all, to the middle of the screen's free area (the desktop less
// its panels). Nothing happens without a screen.
void centreOnScreen(QWidget *window, const QScreen *screen);

} // namespace velmora::ui
