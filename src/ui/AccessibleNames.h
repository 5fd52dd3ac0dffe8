#pragma once

namespace velmora::ui {

// Accessibility the widgets lack out of the box. On Linux Qt reports a non-editable
// combo box's current item as its name, so a box like the users window's role box is
// read as "管理" (or as nothing while it is empty) instead of "权限". Once installed, a
// non-editable combo box that has an accessible name reports that name, its current
// item as its value, its list as its child, and opens the list on request.
// Call once, after the QApplication exists; calling again does nothing.
void installAccessibleNames();

} // namespace velmora::ui
