/*
 * Runs the delivery statistics window: a chosen kind and the filter texts become a query, whose
 * first page fills the grid and, for grouped kinds, a chart. The kind lives as text in a hidden
 * label, written by setKind() and read back by kind(). RunReport() and QueryStatementForPrint()
 * both end in run(), which snapshots kind and filters into m_result once the first page has
 * arrived. Chart, print and export then work from m_result rather than from the filter boxes, so
 * editing a box changes nothing until the next run.
 */
#include "reports/Ttj_Form.h"

#include "reports/ReportChart.h"
#include "reports/StatementPrint.h"
#include "ui/DataGrid.h"
#include "ui/PagedRowModel.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

namespace {

// Keys into the grid's row maps, so they must equal the field names the statistics deliver; Amount
// also labels the chart's values.
const QString Name = u"客户名称"_s;
const QString MonthField = u"月份"_s;
const QString Amount = u"金额"_s;

// Only grouped kinds can be charted; the two statement kinds list single lines and None has no
// rows.
bool isGrouped(StatKind kind)
{
    return kind != StatKind::None && kind != StatKind::Statement && kind != StatKind::PrintStatement;
}

} // namespace

Ttj_Form::Ttj_Form(data::Database &db, QWidget *parent) : ReportWindow(db, parent)
{
    setUp(u"tj_Form"_s, u"送货统计报表"_s, QSize(1000, 700), true);

    QWidget *panel = makeFilterPanel(170);
    placeDate(0, 0, u"fedit"_s, u"fd"_s, u"日期 从："_s, fedit, fd);
    placeDate(0, 1, u"tedit"_s, u"td"_s, u"到："_s, tedit, td);
    placeList(0, 2, u"khedit"_s, u"skh"_s, u"客户名称："_s, khedit, skh, Lookup::Customer);
    placeList(1, 0, u"cpEdit"_s, u"scp"_s, u"车牌："_s, cpEdit, scp, Lookup::Plate);
    placeList(1, 1, u"ywEdit"_s, u"syw"_s, u"业务员："_s, ywEdit, syw, Lookup::Salesperson);
    placeList(1, 2, u"hpedit"_s, u"shp"_s, u"产品名称："_s, hpedit, shp, Lookup::Product);
    m_filters.finish();

    // "选择报表&T" and "确定 &T" share Alt+T: the key moves the focus from one to the other
    // and Enter runs the one it is on.
    BitBtn1 = command(u"BitBtn1"_s, u"选择报表&T"_s, &Ttj_Form::BitBtn1Click);
    tbtn = command(u"tbtn"_s, u"确定 &T"_s, &Ttj_Form::tbtnClick);
    BitBtn5 = command(u"BitBtn5"_s, u"打印对账单&P"_s, &Ttj_Form::BitBtn5Click);
    BitBtn2 = command(u"BitBtn2"_s, u"导出Excel"_s, &Ttj_Form::BitBtn2Click);
    BitBtn4 = command(u"BitBtn4"_s, u"关闭 &X"_s, &Ttj_Form::BitBtn4Click);
    makeChartCheck();

    kindMenu = new QMenu(this);
    kindMenu->setObjectName(u"kindMenu"_s);
    kindMenu->setAccessibleName(u"选择报表"_s);
    for (const QString &name : DeliveryStatistics::kindNames()) {
        QAction *a = kindMenu->addAction(name);
        // The name is captured by value because the action fires long after this loop's reference
        // is gone.
        connect(a, &QAction::triggered, this, [this, name] {
            setKind(name);
            RunReport();
        });
    }

    Ptype = new QLabel(this);
    Ptype->setObjectName(u"Ptype"_s);
    Ptype->setAccessibleName(u"报表类型"_s);
    Ptype->hide();
    kindLabel = new QLabel(this);
    kindLabel->setObjectName(u"kindLabel"_s);
    kindLabel->setStyleSheet(u"color: #0000c0;"_s);
    // Must follow the creation of both labels, since setKind() writes to Ptype and kindLabel.
    setKind(QString());

    tjgrid = makeGrid(u"tjgrid"_s, u"统计结果"_s, DeliveryStatistics::columns());
    controls::layOutWindow(this, {panel}, {BitBtn1, tbtn, kindLabel, BitBtn5, BitBtn2, chartChk}, BitBtn4,
                           makeResultSplit());
}

QString Ttj_Form::kind() const
{
    return Ptype->text();
}

void Ttj_Form::setKind(const QString &kind)
{
    // The text is stored unchecked: a name outside kindNames() is kept for kind(), while the
    // visible label reports that nothing is chosen.
    Ptype->setText(kind);
    // Which report "确定 &T" runs; after a statement print it runs none until one is chosen.
    const bool runnable = DeliveryStatistics::kindNames().contains(kind);
    kindLabel->setText(u"当前报表："_s + (runnable ? kind : u"未选择，请按“选择报表”"_s));
    kindLabel->setAccessibleName(kindLabel->text());
}

// Hands over the boxes' raw text, dates included; run() passes it to DeliveryStatistics::check()
// before anything is read.
StatFilters Ttj_Form::filters() const
{
    return {.dateFrom = fedit->text(),
            .dateTo = tedit->text(),
            .customer = khedit->text(),
            .plate = cpEdit->text(),
            .salesperson = ywEdit->text(),
            .product = hpedit->text()};
}

// ---- activation ----------------------------------------------------------------------------------

void Ttj_Form::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Qt sends ActivationChange on losing activation too, so isActiveWindow() keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void Ttj_Form::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not count as a fresh opening.
    if (!event->spontaneous()) {
        // The drop-downs offer what is saved by now; the pickers open on the last 30 days.
        m_filters.markListsStale();
        FormActivate();
    }
    QDialog::showEvent(event);
}

void Ttj_Form::FormActivate()
{
    resetPickers(u"fedit"_s, u"tedit"_s);
}

// ---- running -------------------------------------------------------------------------------------

void Ttj_Form::RunReport()
{
    // The stored text is turned back into a kind here. PrintStatement is left out because it is
    // run only through QueryStatementForPrint().
    const StatKind current = DeliveryStatistics::kindOf(kind());
    if (current == StatKind::None || current == StatKind::PrintStatement)
        return;
    run(current);
}

// Builds the source from the filters stored with the result, so print and export repeat the query
// that was run even if the boxes have been edited since.
ResultSource Ttj_Form::sourceOf(const Result &result)
{
    return result.kind == StatKind::None ? ResultSource{}
                                         : ResultSource::of<DeliveryStatistics>(result.kind, result.filters);
}

bool Ttj_Form::run(StatKind kind)
{
    // One snapshot serves the check, the page read and the group read, so all three see the same
    // filters.
    const Result result{kind, filters()};
    const ResultSource source = sourceOf(result);
    // Stays empty when the first page is not full, because the grid's own rows then suffice for
    // the chart.
    std::optional<QVector<DeliveryStatistics::GroupValue>> groups;
    const int pageSize = pages()->pageSize();
    // The check box is read before the reading starts, and the callback uses only this copy. A
    // full page may have more behind it: with a page size of 100, 99 rows end the result, while
    // exactly 100 trigger the group read even if no row 101 exists.
    const bool chart = isGrouped(kind) && chartChk->isChecked();
    std::optional<FirstPage> first = readFirst(
        u"正在统计……"_s, [&] { DeliveryStatistics::check(kind, result.filters); }, source,
        [&](data::Database &db, const QVector<QVariantMap> &rows) {
            // The chart of a result longer than a page takes every group, read with it.
            if (chart && rows.size() >= pageSize)
                groups = DeliveryStatistics(db).groupValues(kind, result.filters);
        },
        [this] {
            // Result and groups are emptied before updateChart(), which looks at m_result.kind:
            // with None it disables the check box and asks for no chart.
            m_result = {};
            m_groups.reset();
            clearResult();
            updateChart();
        });
    if (!first)
        return false;
    // Reached only with a first page in hand, so kind, filters and groups are replaced together
    // and describe the same run.
    m_groups = std::move(groups);
    m_result = result;
    // The grid is built once with the columns of every kind; each run shows just those its kind
    // uses.
    const QStringList shown = DeliveryStatistics::shownFields(result.kind);
    for (const ReportColumn &c : DeliveryStatistics::columns())
        tjgrid->setColumnVisible(c.field, shown.contains(c.field));
    const QString nameTitle = DeliveryStatistics::nameTitle(result.kind);
    if (!nameTitle.isEmpty())
        tjgrid->setColumnTitle(Name, nameTitle);
    showResult(source, std::move(*first));
    return true;
}

// ---- the chart -----------------------------------------------------------------------------------

void Ttj_Form::updateChart()
{
    // Follows the kind of the rows shown, not kind(), which can already differ, for instance after
    // a refused print.
    const bool grouped = isGrouped(m_result.kind);
    chartChk->setEnabled(grouped);
    if (!chartDue(grouped && chartChk->isChecked()))
        return;

    const StatKind kind = m_result.kind;
    QVector<QPair<QString, double>> names;
    QVector<QPair<int, double>> months;
    QVector<ChartData::NameMonthValue> nameMonths;
    // Fills exactly one of the three lists. The switch at the end must group the kinds the same
    // way, or a chart would be given an empty list.
    const auto take = [&](const QString &name, int month, double amount) {
        switch (kind) {
        case StatKind::Customer:
        case StatKind::Plate:
        case StatKind::Salesperson:
            names.append({name, amount});
            break;
        case StatKind::Month:
            months.append({month, amount});
            break;
        default:
            nameMonths.append({name, month, amount});
        }
    };
    // With everything loaded the grid's rows are the whole result and no query is needed. A partly
    // loaded grid would chart only the pages scrolled so far, so the groups are used instead.
    if (pages()->allLoaded()) {
        // A field the row lacks reads as an empty text or 0, and take() drops the value its kind
        // does not use.
        for (const QVariantMap &row : tjgrid->rows())
            take(row.value(Name).toString(), row.value(MonthField).toInt(), row.value(Amount).toDouble());
    } else {
        // Read with the result; else (the chart turned on since) now.
        if (!m_groups) {
            const Result result = m_result;
            QVector<DeliveryStatistics::GroupValue> groups;
            // On failure m_groups stays empty, so a later update tries the read again.
            if (!readChart([&](data::Database &db) {
                    groups = DeliveryStatistics(db).groupValues(result.kind, result.filters);
                }))
                return;
            // Kept until the next run, so switching the chart off and on does not query again.
            m_groups = std::move(groups);
        }
        for (const DeliveryStatistics::GroupValue &g : std::as_const(*m_groups))
            take(g.name, g.month, g.amount);
    }

    const QString title = DeliveryStatistics::kindText(kind);
    switch (kind) {
    case StatKind::Customer:
    case StatKind::Plate:
    case StatKind::Salesperson:
        m_chart->setData(ChartData::bars(title, Amount, names));
        break;
    case StatKind::Month:
        m_chart->setData(ChartData::monthLine(title, Amount, months));
        break;
    default:
        m_chart->setData(ChartData::monthLines(title, Amount, nameMonths));
    }
}

// ---- commands ------------------------------------------------------------------------------------

void Ttj_Form::BitBtn1Click()
{
    // popup() returns at once; the choice arrives later through the triggered connections made in
    // the constructor.
    kindMenu->popup(QCursor::pos());
}

void Ttj_Form::tbtnClick()
{
    RunReport();
}

bool Ttj_Form::QueryStatementForPrint()
{
    // The kind changes before the run, so it stays changed after a refusal and "确定 &T" then does
    // nothing until a kind is chosen.
    setKind(DeliveryStatistics::kindText(StatKind::PrintStatement));
    return run(StatKind::PrintStatement);
}

// run() has just stored this statement in m_result, so the preview reads with the same filters as
// the grid.
void Ttj_Form::BitBtn5Click()
{
    // The print shows every row of the statement, not the page the grid has read.
    if (QueryStatementForPrint())
        previewStatement(m_templatesDir, deliveryStatement(), sourceOf(m_result));
}

void Ttj_Form::BitBtn2Click()
{
    // The kind runs first; a refusal is shown and the grid's content is exported as it is.
    RunReport();
    // After a statement print RunReport() returns without running, and the statement still held in
    // m_result is what gets exported.
    exportResult(kind(), sourceOf(m_result));
}

void Ttj_Form::BitBtn4Click()
{
    reject();
}

} // namespace velmora::reports
