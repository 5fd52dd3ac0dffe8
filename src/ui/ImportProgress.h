#pragma once

#include <QtGlobal>
#include <functional>

class QProgressBar;
class QWidget;

namespace velmora::ui {

// The progress bar of a window's import (pgb, "导入进度"): empty, without a text, at most
// 300 pixels wide. Owned by `parent`.
QProgressBar *makeImportProgress(QWidget *parent);

// What an import calls as it reads its rows: the bar shows `done` of `total` at once (the
// import runs on the window's thread).
std::function<void(qsizetype done, qsizetype total)> importProgressOn(QProgressBar *bar);

} // namespace velmora::ui
