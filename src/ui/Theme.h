#pragma once

class QApplication;
class QString;

namespace velmora::ui {

// The application's look: 新宋体 at 15 pixels where installed, else a CJK font
// that is (Noto Sans CJK SC, then WenQuanYi Zen Hei).
void applyApplicationLook(QApplication &app);

// The font family applyApplicationLook picks on this machine.
QString applicationFontFamily();

// Loads Qt's own Chinese texts (qtbase_zh_CN.qm from Qt's translations folder),
// so standard buttons and dialogs read 确定, 取消, 是, 否. False when the file is
// missing; the program still runs, our own boxes set their button texts anyway.
bool installChineseTranslations(QApplication &app);

} // namespace velmora::ui
