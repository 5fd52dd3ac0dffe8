/*
 * Assembles a tab widget with the given details first and a new history panel second, and returns
 * both so that the caller can fill the panel later.
 */
#include "ui/HistoryTabs.h"

#include "ui/HistoryPanel.h"

#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

std::pair<QTabWidget *, HistoryPanel *> makeHistoryTabs(const QString &objectName, QWidget *details,
                                                        const QString &detailsTitle, const QString &name,
                                                        QWidget *parent)
{
    auto *tabs = new QTabWidget(parent);
    tabs->setObjectName(objectName);
    tabs->setDocumentMode(true);
    tabs->addTab(details, detailsTitle);
    auto *history = new HistoryPanel(parent);
    // addTab moves the panel into the tab widget, so it is deleted with the tabs.
    tabs->addTab(history, u"历史"_s);
    nameDocumentTabs(tabs, name);
    return {tabs, history};
}

} // namespace velmora::ui
