#pragma once

#include <QString>
#include <utility>

class QTabWidget;
class QWidget;

namespace velmora::ui {

class HistoryPanel;

// A window's tabs of a document's details and its 历史: `details` under `detailsTitle`, then
// a new HistoryPanel, in document mode and named `name` for a screen reader
// (nameDocumentTabs). Returns the tabs and the panel, both owned by `parent`.
std::pair<QTabWidget *, HistoryPanel *> makeHistoryTabs(const QString &objectName, QWidget *details,
                                                        const QString &detailsTitle, const QString &name,
                                                        QWidget *parent);

} // namespace velmora::ui
