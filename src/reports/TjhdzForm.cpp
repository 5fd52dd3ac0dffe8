#include "reports/TjhdzForm.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "reports/PagedRows.h"
#include "reports/ReportChart.h"
#include "reports/ReportControls.h"
#include "reports/ReportLookups.h"
#include "reports/StatementPrint.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/FilterField.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

TjhdzForm::TjhdzForm(data::Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_report(db), m_work(db, this)
{
    setObjectName(u"jhdzForm"_s);
    setWindowTitle(u"进货对账报表"_s);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);

    auto *panel = new QWidget(this);
    panel->setObjectName(u"filterPanel"_s);
    panel->setAccessibleName(u"查询条件"_s);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buildFilters(panel);

    tbtn = ui::makeButton(u"tbtn"_s, u"确定 &T"_s, this);
    BitBtn5 = ui::makeButton(u"BitBtn5"_s, u"打印对账单&P"_s, this);
    BitBtn2 = ui::makeButton(u"BitBtn2"_s, u"导出Excel"_s, this);
    BitBtn4 = ui::makeButton(u"BitBtn4"_s, u"关闭 &X"_s, this);
    connect(tbtn, &QPushButton::clicked, this, &TjhdzForm::tbtnClick);
    connect(BitBtn5, &QPushButton::clicked, this, &TjhdzForm::BitBtn5Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TjhdzForm::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TjhdzForm::BitBtn4Click);

    tjgrid = new ui::DataGrid(this);
    tjgrid->setObjectName(u"tjgrid"_s);
    tjgrid->setAccessibleName(u"进货明细"_s);
    tjgrid->setColumns(controls::gridColumns(PurchaseReconciliation::columns()));
    tjgrid->setReadOnly(true);
    tjgrid->setRowSelect(true);
    tjgrid->setRowHeight(20);
    controls::fitToWindow(tjgrid);
    m_pages = new PagedRows(tjgrid, this);

    chartChk = new QCheckBox(u"显示图表"_s, this);
    chartChk->setObjectName(u"chartChk"_s);
    chartChk->setAccessibleName(u"显示图表"_s);
    chartChk->setChecked(true);
    connect(chartChk, &QCheckBox::toggled, this, &TjhdzForm::updateChart);
    m_chart = new ReportChart(this);
    m_chart->hide();
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(u"resultSplit"_s);
    split->setChildrenCollapsible(false);
    split->addWidget(tjgrid);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    controls::placeChart(this, split);

    controls::layOutWindow(this, {panel}, {tbtn, BitBtn5, BitBtn2, chartChk}, BitBtn4, split);
}

TjhdzForm::~TjhdzForm()
{
    ui::detachChildren(this);
}

void TjhdzForm::buildFilters(QWidget *panel)
{
    m_filters.build(panel, 170);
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

ui::FilterField *TjhdzForm::filterField(const QString &editName) const
{
    return m_filters.field(editName);
}

PurchaseFilters TjhdzForm::filters() const
{
    return {.dateFrom = fedit->text(),
            .dateTo = tedit->text(),
            .supplier = gyedit->text(),
            .product = hpedit->text()};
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
    const QDate today = QDate::currentDate();
    filterField(u"fedit"_s)->setCalendarDate(today.addDays(-30));
    filterField(u"tedit"_s)->setCalendarDate(today);
}

bool TjhdzForm::showList(const Result &result)
{
    QVector<QVariantMap> rows;
    ReportSums sums;
    const int pageSize = m_pages->pageSize();
    try {
        if (result.ordered)
            PurchaseReconciliation::check(result.filters);
        const bool done = m_work.run(u"正在查询……"_s, [&](data::Database &db) {
            PurchaseReconciliation report(db);
            rows = report.rows(result.filters, result.ordered, {std::nullopt, pageSize});
            sums = report.sums(result.filters, result.ordered);
        });
        if (!done)
            return false; // cancelled: the grid as it was
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
        return false;
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        m_result = Result{result.filters, result.ordered, true};
        m_pages->clear();
        controls::showSums(tjgrid, PurchaseReconciliation::columns(), {});
        m_chart->clear(); // not read again: the failure has been said
        m_chartStale = false;
        return false;
    }
    m_result = result;
    m_result.read = true;
    const Result reading = m_result;
    m_pages->show(std::move(rows), [this, reading](const ReportPage &page) {
        QVector<QVariantMap> next;
        if (!m_work.run(u"正在读取……"_s, [&](data::Database &db) {
                next = PurchaseReconciliation(db).rows(reading.filters, reading.ordered, page);
            }))
            throw data::DbError(u"操作已取消。"_s, data::DbError::Kind::Cancelled);
        return next;
    });
    controls::showSums(tjgrid, PurchaseReconciliation::columns(), sums);
    m_chartStale = true;
    updateChart();
    return true;
}

void TjhdzForm::updateChart()
{
    m_chart->setVisible(chartChk->isChecked() && m_result.read);
    // Worked out only while it is shown.
    if (!m_chart->isVisibleTo(this) || !m_chartStale)
        return;
    m_chartStale = false;
    const Result result = m_result;
    QVector<QPair<QString, double>> amounts;
    bool read = false;
    ui::Dialogs::guarded(this, [&] {
        read = m_work.run(u"正在统计……"_s, [&](data::Database &db) {
            amounts = PurchaseReconciliation(db).amountBySupplier(result.filters, result.ordered);
        });
    });
    if (!read) {
        m_chart->clear();
        return;
    }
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
    if (!RunReconciliation())
        return;
    // The print shows every line of the run, not the page the grid has read.
    const Result result = m_result;
    ui::Dialogs::guarded(this, [&] {
        // Read afresh at every pass over the rows: a statement of any length, never held. The
        // passes made before the preview opens read on the window's connection while the window
        // shows it waits; the pages the preview lays out again later read here, where the report
        // lives.
        bool inPreview = false;
        bool cancelled = false;
        const RowSource rows = [this, result, &inPreview, &cancelled](const RowSink &sink) -> qint64 {
            if (inPreview)
                return m_report.forEachRow(result.filters, result.ordered, sink);
            qint64 n = 0;
            const bool read = m_work.stream(
                u"正在准备打印……"_s,
                [result](data::Database &db, const RowSink &s) {
                    return PurchaseReconciliation(db).forEachRow(result.filters, result.ordered, s);
                },
                [&](const QVariantMap &row) {
                    ++n;
                    return sink(row);
                });
            cancelled = cancelled || !read;
            return n;
        };
        print::Report report = statementReport(m_templatesDir, supplierStatement(), rows);
        if (!cancelled)
            report.prepare();
        if (cancelled)
            return;
        inPreview = true;
        report.preview(this);
    });
}

void TjhdzForm::BitBtn2Click()
{
    // A fresh run first; a refusal is shown and the grid's content is exported as it is.
    RunReconciliation();
    const Result result = m_result;
    m_work.exportRows(
        PurchaseReconciliation::Title, controls::shownColumns(tjgrid, PurchaseReconciliation::columns()),
        [result](data::Database &db, const QStringList &fields, const ValuesSink &sink) -> qint64 {
            return result.read ? PurchaseReconciliation(db).forEachValues(result.filters, result.ordered,
                                                                          fields, sink)
                               : 0;
        },
        [result](data::Database &db, qint64 limit) -> qint64 {
            return result.read ? PurchaseReconciliation(db).countUpTo(result.filters, result.ordered, limit)
                               : 0;
        },
        m_exportOptions);
}

void TjhdzForm::BitBtn4Click()
{
    reject();
}

} // namespace velmora::reports
