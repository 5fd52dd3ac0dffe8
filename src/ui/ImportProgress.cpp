/*
 * Creates an import's progress bar and the callback that advances it.
 */
#include "ui/ImportProgress.h"

#include <QProgressBar>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

QProgressBar *makeImportProgress(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(u"pgb"_s);
    bar->setAccessibleName(u"导入进度"_s);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(300);
    return bar;
}

std::function<void(qsizetype done, qsizetype total)> importProgressOn(QProgressBar *bar)
{
    return [bar](qsizetype done, qsizetype total) {
        // Never 0: with minimum and maximum both 0, QProgressBar shows a busy indicator instead of
        // an empty bar.
        bar->setMaximum(int(std::max<qsizetype>(total, 1)));
        bar->setValue(int(done));
        // update() would wait for the event loop, which the running import holds up.
        bar->repaint();
    };
}

} // namespace velmora::ui
