#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velmora::ui {

// Accessibility the widgets lack out of the box. On Linux Qt reports a non-editable
// combo box's current item as its name, so a box like the users window's role box is
// read as "管理" (or as nothing while it is empty) instead of "权限". Once installed, a
// non-editable combo box that has an accessible name reports that name, its current
// item as its value, its list as its child, and opens the list on request.
// Call once, after the QApplication exists; calling again does nothing.
void installAccessibleNames();

// The name a screen reader reads for a control with this caption: the caption without its
// accelerator mark. A marked letter that stands alone goes with the mark ("增加 &A", "&A增加"
// and "增加(&A)" read 增加); one that begins a word stays ("导出 &Excel" reads 导出 Excel);
// "&&" is an ampersand.
QString accessibleCaption(const QString &caption);

// A window's push button: its objectName, its caption, the accessible name the caption reads
// as (accessibleCaption), and never pressed by Enter in another control (no auto-default).
QPushButton *makeButton(const QString &objectName, const QString &caption, QWidget *parent);

// A window's hint in red: its objectName and text (a screen reader reads the text itself).
QLabel *makeNote(const QString &objectName, const QString &text, QWidget *parent);

} // namespace velmora::ui
