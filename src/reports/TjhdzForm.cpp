/*
 * Shows purchase lines in a grid and lets the user chart, print and export them. The window's
 * state is one Result: the filters, whether it came from a run, and whether there is one at all.
 * Opening the window and running the report both go through showList, which reads the first page
 * and then makes the result current. Chart, print and export work from that stored result and not
 * from the filter fields, so they match the last list even after the fields were edited.
 */
#include "reports/TjhdzForm.h"

#include "reports/ReportChart.h"
#include "reports/StatementPrint.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

TjhdzForm::TjhdzForm(data::Database &db, QWidget *parent) : ReportWindow(db, parent)
{
    setUp(u"jhdzForm"_s, u"进货对账报表"_s, QSize(1000, 700), true);

    QWidget *panel = makeFilterPanel(170);
    placeDate(0, 0, u"fedit"_s, u"fd"_s, u"日期 从："_s, fedit, fd);
    placeDate(0, 1, u"tedit"_s, u"td"_s, u"到："_s, tedit, td);
    placeList(0, 2, u"gyedit"_s, u"sgy"_s, u"供应商："_s, gyedit, sgy, Lookup::Supplier);
    placeList(0, 3, u"hpedit"_s, u"shp"_s, u"产品名称："_s, hpedit, shp, Lookup::PurchaseProduct);
    m_filters.finish();

    tbtn = command(u"tbtn"_s, u"确定 &T"_s, &TjhdzForm::tbtnClick);
    BitBtn5 = command(u"BitBtn5"_s, u"打印对账单&P"_s, &TjhdzForm::BitBtn5Click);
    BitBtn2 = command(u"BitBtn2"_s, u"导出Excel"_s, &TjhdzForm::BitBtn2Click);
    BitBtn4 = command(u"BitBtn4"_s, u"关闭 &X"_s, &TjhdzForm::BitBtn4Click);

    tjgrid = makeGrid(u"tjgrid"_s, u"进货明细"_s, PurchaseReconciliation::columns());
    makeChartCheck();
    // The buttons and chartChk are passed as plain pointers, so they must all exist before this
    // call.
    controls::layOutWindow(this, {panel}, {tbtn, BitBtn5, BitBtn2, chartChk}, BitBtn4, makeResultSplit());
}

// The texts are handed on as typed; showList has them checked before a run reads anything.
PurchaseFilters TjhdzForm::filters() const
{
    return {.dateFrom = fedit->text(),
            .dateTo = tedit->text(),
            .supplier = gyedit->text(),
            .product = hpedit->text()};
}

// The filters and the order are copied into the source, so a later change of m_result does not
// affect a source already handed out.
ResultSource TjhdzForm::sourceOf(const Result &result)
{
    return result.read ? ResultSource::of<PurchaseReconciliation>(result.filters, result.ordered)
                       : ResultSource{};
}

void TjhdzForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Qt sends this event when the window loses activation too; the second test keeps just the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TjhdzForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and must not reload anything.
    if (!event->spontaneous()) {
        m_filters.markListsStale();
        FormActivate();
        // The opening list, unfiltered in the store's order, until the first run. Read at the
        // first opening rather than at start-up, which it would slow on a large store.
        if (!m_result.read)
            showList(Result{{}, false, true});
    }
    QDialog::showEvent(event);
}

void TjhdzForm::FormActivate()
{
    resetPickers(u"fedit"_s, u"tedit"_s);
}

bool TjhdzForm::showList(const Result &result)
{
    const ResultSource source = sourceOf(result);
    std::optional<FirstPage> first = readFirst(
        u"正在查询……"_s,
        [&] {
            // A run's filters are checked; the opening list has none to check.
            if (result.ordered)
                PurchaseReconciliation::check(result.filters);
        },
        source, {},
        [&] {
            // The requested result becomes current together with the emptied grid, so a later
            // export does not go back to the previous rows.
            m_result = result;
            clearResult();
        });
    if (!first)
        return false;
    // Stored before the result is shown, because updateChart takes its filters and order from
    // m_result.
    m_result = result;
    showResult(source, std::move(*first));
    return true;
}

void TjhdzForm::updateChart()
{
    if (!chartDue(chartChk->isChecked() && m_result.read))
        return;
    // The read uses its own copy, so it keeps to one set of filters throughout.
    const Result result = m_result;
    QVector<QPair<QString, double>> amounts;
    if (!readChart([&](data::Database &db) {
            amounts = PurchaseReconciliation(db).amountBySupplier(result.filters, result.ordered);
        }))
        return;
    m_chart->setData(ChartData::bars(u"各供应商进货金额"_s, u"金额"_s, amounts));
}

bool TjhdzForm::RunReconciliation()
{
    return showList(Result{filters(), true, true});
}

void TjhdzForm::tbtnClick()
{
    RunReconciliation();
}

void TjhdzForm::BitBtn5Click()
{
    // The print shows every line of the run, not the page the grid has read.
    if (RunReconciliation())
        previewStatement(m_templatesDir, supplierStatement(), sourceOf(m_result));
}

void TjhdzForm::BitBtn2Click()
{
    // A fresh run first; a refusal is shown and the grid's content is exported as it is.
    RunReconciliation();
    exportResult(PurchaseReconciliation::Title, sourceOf(m_result));
}

void TjhdzForm::BitBtn4Click()
{
    reject();
}

} // namespace velmora::reports
