/*
 * Shows the profit of delivered lines in a grid, with a chart per customer and an export.
 * RunReport takes the filter texts once, checks them and reads the first page, and in the same
 * read the chart's figures if the chart is ticked. m_result keeps the filters of the list shown
 * and m_profits the figures that belong to it, so the two are set and cleared together.
 * updateChart reads missing figures when the chart is turned on later, and the export reads its
 * rows again from m_result.
 */
#include "reports/Tlrform.h"

#include "reports/ReportChart.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

Tlrform::Tlrform(data::Database &db, QWidget *parent) : ReportWindow(db, parent)
{
    setUp(u"lrform"_s, u"利润统计"_s, QSize(1000, 680), false);

    QWidget *panel = makeFilterPanel(150);
    placeDate(0, 0, u"Fqedit"_s, u"sfd"_s, u"日期从："_s, Fqedit, sfd);
    placeDate(0, 1, u"TqEdit"_s, u"std"_s, u"到："_s, TqEdit, std);
    placeList(0, 2, u"khedit"_s, u"skh"_s, u"客户："_s, khedit, skh, Lookup::Customer);
    placeList(1, 0, u"cpedit"_s, u"scp"_s, u"车牌："_s, cpedit, scp, Lookup::Plate);
    placeList(1, 1, u"ywedit"_s, u"syw"_s, u"业务员："_s, ywedit, syw, Lookup::Salesperson);
    placeList(1, 2, u"ztedit"_s, u"szt"_s, u"状态："_s, ztedit, szt, Lookup::State);
    m_filters.finish();

    hintLabel = ui::makeNote(
        u"hintLabel"_s, u"不选择条件则查询所有出货利润，查询条件可以按要求增减，不要的查询条件清空即可。"_s,
        this);
    hintLabel->setWordWrap(true);

    BitBtn1 = command(u"BitBtn1"_s, u"确定 &T"_s, &Tlrform::BitBtn1Click);
    BitBtn6 = command(u"BitBtn6"_s, u"导出 &Excel"_s, &Tlrform::BitBtn6Click);
    BitBtn7 = command(u"BitBtn7"_s, u"关闭 &X"_s, &Tlrform::BitBtn7Click);
    makeChartCheck();

    lrgrid = makeGrid(u"lrgrid"_s, u"利润明细"_s, ProfitReport::columns());
    lrgrid->setEvenRowColour(QColor(0xC0, 0xDC, 0xC0)); // money green

    controls::layOutWindow(this, {panel, hintLabel}, {BitBtn1, BitBtn6, chartChk}, BitBtn7,
                           makeResultSplit());
}

// An empty text means no condition on that field, as hintLabel tells the user.
ProfitFilters Tlrform::filters() const
{
    return {.dateFrom = Fqedit->text(),
            .dateTo = TqEdit->text(),
            .customer = khedit->text(),
            .plate = cpedit->text(),
            .salesperson = ywedit->text(),
            .state = ztedit->text()};
}

void Tlrform::showEvent(QShowEvent *event)
{
    // A show that comes from the window system, such as restoring a minimised window, leaves the
    // position and the lists alone.
    if (!event->spontaneous()) {
        // Centred on the screen, as the window has always opened.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            // move() places the window by its frame, so the frame's rectangle is centred, within
            // the area that taskbars leave free.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        m_filters.markListsStale();
        FormShow();
    }
    QDialog::showEvent(event);
}

void Tlrform::FormShow()
{
    resetPickers(u"Fqedit"_s, u"TqEdit"_s);
}

bool Tlrform::RunReport()
{
    // Check, rows, chart figures and stored result all use this one copy, so edits in the fields
    // cannot mix two sets of filters.
    const ProfitFilters f = filters();
    const ResultSource source = ResultSource::of<ProfitReport>(f);
    // Empty means the figures were not read, which differs from a read that found no customers.
    std::optional<QVector<QPair<QString, double>>> profits;
    // The tick is taken here so that the function given to readFirst works without touching a
    // widget.
    const bool chart = chartChk->isChecked();
    std::optional<FirstPage> first = readFirst(
        u"正在统计……"_s, [&] { ProfitReport::check(f); }, source,
        [&](data::Database &db, const QVector<QVariantMap> &) {
            if (chart)
                profits = ProfitReport(db).profitByCustomer(f);
        },
        [this] {
            // Both are cleared before updateChart runs, so it cannot draw figures of the old
            // result.
            m_result.reset();
            m_profits.reset();
            clearResult();
            updateChart();
        });
    if (!first)
        return false;
    m_result = f;
    // With the chart unticked this stores nothing, which also drops the figures of the previous
    // run.
    m_profits = std::move(profits);
    showResult(source, std::move(*first));
    return true;
}

void Tlrform::updateChart()
{
    if (!chartDue(chartChk->isChecked() && m_result))
        return;
    if (!m_profits) {
        // The chart turned on since the run: read now.
        const ProfitFilters f = *m_result;
        QVector<QPair<QString, double>> profits;
        // After a failed read m_profits stays empty, so the next call tries again. After a good
        // one the figures are kept, and turning the chart off and on does not read them twice.
        if (!readChart([&](data::Database &db) { profits = ProfitReport(db).profitByCustomer(f); }))
            return;
        m_profits = std::move(profits);
    }
    m_chart->setData(ChartData::bars(u"各客户利润"_s, u"利润"_s, *m_profits));
}

void Tlrform::BitBtn1Click()
{
    RunReport();
}

// Filters edited since the last run have no effect here, and before the first run the source is
// empty.
void Tlrform::BitBtn6Click()
{
    // The result as it stands, not run again: right after opening, the last use's result.
    exportResult(ProfitReport::Title, m_result ? ResultSource::of<ProfitReport>(*m_result) : ResultSource{});
}

// reject() hides the dialog without destroying it, so the result is still there at the next
// opening.
void Tlrform::BitBtn7Click()
{
    reject();
}

} // namespace velmora::reports
