/*
 * Shows a document's change records in a read-only grid under a title line with an export button.
 * The constructor ends in the empty state; after that, show and clear each set the document name,
 * title, rows and button together, so they change the button to enabled only when there are rows
 * to export. exportClick takes its name and grid as the last of these calls left them.
 */
#include "ui/HistoryPanel.h"

#include "core/UserError.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridExport.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

void nameDocumentTabs(QTabWidget *tabs, const QString &name)
{
    tabs->setAccessibleName(name);
    tabs->tabBar()->setAccessibleName(name);
    // QTabBar makes its scroll buttons as child tool buttons when it is constructed, so they are
    // found here even while the tabs still fit and the buttons are hidden.
    for (QToolButton *b : tabs->tabBar()->findChildren<QToolButton *>())
        b->setAccessibleName(b->arrowType() == Qt::LeftArrow ? u"向左滚动"_s : u"向右滚动"_s);
}

HistoryPanel::HistoryPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"historyPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(u"historyTitle"_s);
    top->addWidget(m_title, 1);
    m_export = new QPushButton(u"导出Excel"_s, this);
    m_export->setObjectName(u"historyExport"_s);
    m_export->setAccessibleName(u"导出历史"_s);
    top->addWidget(m_export);
    layout->addLayout(top);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"historyGrid"_s);
    m_grid->setAccessibleName(u"历史"_s);
    // The time is shown whole (a number is never cut); the values share what is left of a
    // 1024-pixel screen.
    const int timeWidth = fontMetrics().horizontalAdvance(u"0000-00-00 00:00:00"_s) + 16;
    // The five fixed widths add up to 570 pixels, which leaves 454 of 1024 for the time column,
    // the margins and the window's own frame.
    m_grid->setColumns({{.field = u"时间"_s, .width = timeWidth, .readOnly = true},
                        {.field = u"用户"_s, .width = 70, .readOnly = true},
                        {.field = u"电脑"_s, .width = 90, .readOnly = true},
                        {.field = u"项目"_s, .width = 150, .readOnly = true},
                        {.field = u"原值"_s, .width = 130, .readOnly = true},
                        {.field = u"新值"_s, .width = 130, .readOnly = true}});
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    // The table's corner button selects every row.
    for (QAbstractButton *b : m_grid->findChildren<QAbstractButton *>())
        if (b->accessibleName().isEmpty())
            b->setAccessibleName(u"全选"_s);
    layout->addWidget(m_grid, 1);
    connect(m_export, &QPushButton::clicked, this, &HistoryPanel::exportClick);
    // Comes last because it uses the title, the grid and the button, which must all exist by then.
    clear();
}

// Hides QWidget::show() by name: on a HistoryPanel a call without arguments does not compile, so
// use setVisible there.
void HistoryPanel::show(const QString &document, const QVector<QVariantMap> &rows)
{
    m_document = document;
    m_title->setText(rows.isEmpty() ? u"%1：没有修改记录"_s.arg(document) : u"%1 的修改记录"_s.arg(document));
    m_grid->setRows(rows);
    m_export->setEnabled(!rows.isEmpty());
}

void HistoryPanel::clear()
{
    m_document.clear();
    m_title->setText(u"没有选择单据"_s);
    m_grid->setRows({});
    m_export->setEnabled(false);
}

void HistoryPanel::exportClick()
{
    // The notice is inside the guarded call too, so an export that throws skips it.
    Dialogs::guarded(this, [&] {
        const office::ExportResult result = ExportGridToExcel(*m_grid, m_document + u" 历史"_s);
        Dialogs::instance().show(this, result.notice());
    });
}

} // namespace velmora::ui
