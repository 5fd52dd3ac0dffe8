#include "reports/TjhdzForm.h"

#include "reports/ReportChart.h"
#include "reports/ReportLookups.h"
#include "reports/StatementPrint.h"
#include "ui/AccessibleNames.h"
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
    setObjectName(u"jhdzForm"_s);
    setWindowTitle(u"进货对账报表"_s);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);

    QWidget *panel = makeFilterPanel(170);
    buildFilters();

    tbtn = ui::makeButton(u"tbtn"_s, u"确定 &T"_s, this);
    BitBtn5 = ui::makeButton(u"BitBtn5"_s, u"打印对账单&P"_s, this);
    BitBtn2 = ui::makeButton(u"BitBtn2"_s, u"导出Excel"_s, this);
    BitBtn4 = ui::makeButton(u"BitBtn4"_s, u"关闭 &X"_s, this);
    connect(tbtn, &QPushButton::clicked, this, &TjhdzForm::tbtnClick);
    connect(BitBtn5, &QPushButton::clicked, this, &TjhdzForm::BitBtn5Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TjhdzForm::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TjhdzForm::BitBtn4Click);

    tjgrid = makeGrid(u"tjgrid"_s, u"进货明细"_s, PurchaseReconciliation::columns());
    makeChartCheck();
    controls::layOutWindow(this, {panel}, {tbtn, BitBtn5, BitBtn2, chartChk}, BitBtn4, makeResultSplit());
}

void TjhdzForm::buildFilters()
{
    m_filters.place(0, 0, true, u"fedit"_s, u"fd"_s, u"日期 从："_s, fedit, fd);
    m_filters.place(0, 1, true, u"tedit"_s, u"td"_s, u"到："_s, tedit, td);
    ui::FilterField *suppliers =
        m_filters.place(0, 2, false, u"gyedit"_s, u"sgy"_s, u"供应商："_s, gyedit, sgy);
    ui::FilterField *products =
        m_filters.place(0, 3, false, u"hpedit"_s, u"shp"_s, u"产品名称："_s, hpedit, shp);
    m_filters.finish();

    data::Database &db = m_db;
    controls::fillOnDemand(suppliers, this, [&db] { return lookupValues(db, Lookup::Supplier); });
    controls::fillOnDemand(products, this, [&db] { return lookupValues(db, Lookup::PurchaseProduct); });
}

PurchaseFilters TjhdzForm::filters() const
{
    return {.dateFrom = fedit->text(),
            .dateTo = tedit->text(),
            .supplier = gyedit->text(),
            .product = hpedit->text()};
}

ResultSource TjhdzForm::sourceOf(const Result &result)
{
    return result.read ? ResultSource::of<PurchaseReconciliation>(result.filters, result.ordered)
                       : ResultSource{};
}

void TjhdzForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TjhdzForm::showEvent(QShowEvent *event)
{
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
            if (result.ordered)
                PurchaseReconciliation::check(result.filters);
        },
        source, {},
        [&] {
            m_result = result;
            clearResult();
        });
    if (!first)
        return false;
    m_result = result;
    showResult(source, std::move(*first));
    return true;
}

void TjhdzForm::updateChart()
{
    if (!chartDue(chartChk->isChecked() && m_result.read))
        return;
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
