#include "reports/Ttj_Form.h"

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

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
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

const QString Name = u"客户名称"_s;
const QString MonthField = u"月份"_s;
const QString Amount = u"金额"_s;

bool isGrouped(StatKind kind)
{
    return kind != StatKind::None && kind != StatKind::Statement && kind != StatKind::PrintStatement;
}

} // namespace

Ttj_Form::Ttj_Form(data::Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_stats(db), m_work(db, this)
{
    setObjectName(u"tj_Form"_s);
    setWindowTitle(u"送货统计报表"_s);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);

    auto *panel = new QWidget(this);
    panel->setObjectName(u"filterPanel"_s);
    panel->setAccessibleName(u"查询条件"_s);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buildFilters(panel);

    // "选择报表&T" and "确定 &T" share Alt+T: the key moves the focus from one to the other
    // and Enter runs the one it is on.
    BitBtn1 = ui::makeButton(u"BitBtn1"_s, u"选择报表&T"_s, this);
    tbtn = ui::makeButton(u"tbtn"_s, u"确定 &T"_s, this);
    BitBtn5 = ui::makeButton(u"BitBtn5"_s, u"打印对账单&P"_s, this);
    BitBtn2 = ui::makeButton(u"BitBtn2"_s, u"导出Excel"_s, this);
    BitBtn4 = ui::makeButton(u"BitBtn4"_s, u"关闭 &X"_s, this);
    connect(BitBtn1, &QPushButton::clicked, this, &Ttj_Form::BitBtn1Click);
    connect(tbtn, &QPushButton::clicked, this, &Ttj_Form::tbtnClick);
    connect(BitBtn5, &QPushButton::clicked, this, &Ttj_Form::BitBtn5Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Ttj_Form::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Ttj_Form::BitBtn4Click);

    chartChk = new QCheckBox(u"显示图表"_s, this);
    chartChk->setObjectName(u"chartChk"_s);
    chartChk->setAccessibleName(u"显示图表"_s);
    chartChk->setChecked(true);
    connect(chartChk, &QCheckBox::toggled, this, &Ttj_Form::chartToggled);

    kindMenu = new QMenu(this);
    kindMenu->setObjectName(u"kindMenu"_s);
    kindMenu->setAccessibleName(u"选择报表"_s);
    for (const QString &name : DeliveryStatistics::kindNames()) {
        QAction *a = kindMenu->addAction(name);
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
    setKind(QString());

    tjgrid = new ui::DataGrid(this);
    tjgrid->setObjectName(u"tjgrid"_s);
    tjgrid->setAccessibleName(u"统计结果"_s);
    tjgrid->setColumns(controls::gridColumns(DeliveryStatistics::columns()));
    tjgrid->setReadOnly(true);
    tjgrid->setRowSelect(true);
    tjgrid->setRowHeight(20);
    controls::fitToWindow(tjgrid);
    m_pages = new PagedRows(tjgrid, this);

    m_chart = new ReportChart(this);
    m_chart->hide();
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(u"resultSplit"_s);
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(tjgrid);
    m_split->addWidget(m_chart);
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 2);
    controls::placeChart(this, m_split);

    controls::layOutWindow(this, {panel}, {BitBtn1, tbtn, kindLabel, BitBtn5, BitBtn2, chartChk}, BitBtn4,
                           m_split);
}

Ttj_Form::~Ttj_Form()
{
    ui::detachChildren(this);
}

void Ttj_Form::buildFilters(QWidget *panel)
{
    m_filters.build(panel, 170);
    m_filters.place(0, 0, true, u"fedit"_s, u"fd"_s, u"日期 从："_s, fedit, fd);
    m_filters.place(0, 1, true, u"tedit"_s, u"td"_s, u"到："_s, tedit, td);
    ui::FilterField *customers =
        m_filters.place(0, 2, false, u"khedit"_s, u"skh"_s, u"客户名称："_s, khedit, skh);
    ui::FilterField *plates = m_filters.place(1, 0, false, u"cpEdit"_s, u"scp"_s, u"车牌："_s, cpEdit, scp);
    ui::FilterField *people = m_filters.place(1, 1, false, u"ywEdit"_s, u"syw"_s, u"业务员："_s, ywEdit, syw);
    ui::FilterField *products =
        m_filters.place(1, 2, false, u"hpedit"_s, u"shp"_s, u"产品名称："_s, hpedit, shp);
    m_filters.finish();

    data::Database &db = m_db;
    const std::pair<ui::FilterField *, Lookup> lists[] = {{customers, Lookup::Customer},
                                                          {plates, Lookup::Plate},
                                                          {people, Lookup::Salesperson},
                                                          {products, Lookup::Product}};
    for (const auto &[field, lookup] : lists)
        controls::fillOnDemand(field, this, [&db, lookup] { return lookupValues(db, lookup); });
}

ui::FilterField *Ttj_Form::filterField(const QString &editName) const
{
    return m_filters.field(editName);
}

QString Ttj_Form::kind() const
{
    return Ptype->text();
}

void Ttj_Form::setKind(const QString &kind)
{
    Ptype->setText(kind);
    // Which report "确定 &T" runs; after a statement print it runs none until one is chosen.
    const bool runnable = DeliveryStatistics::kindNames().contains(kind);
    kindLabel->setText(u"当前报表："_s + (runnable ? kind : u"未选择，请按“选择报表”"_s));
    kindLabel->setAccessibleName(kindLabel->text());
}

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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void Ttj_Form::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        // The drop-downs offer what is saved by now; the pickers open on the last 30 days.
        m_filters.markListsStale();
        FormActivate();
    }
    QDialog::showEvent(event);
}

void Ttj_Form::FormActivate()
{
    const QDate today = QDate::currentDate();
    filterField(u"fedit"_s)->setCalendarDate(today.addDays(-30));
    filterField(u"tedit"_s)->setCalendarDate(today);
}

// ---- running -------------------------------------------------------------------------------------

void Ttj_Form::RunReport()
{
    const StatKind current = DeliveryStatistics::kindOf(kind());
    if (current == StatKind::None || current == StatKind::PrintStatement)
        return;
    run(current);
}

bool Ttj_Form::run(StatKind kind)
{
    const Result result{kind, filters()};
    QVector<QVariantMap> rows;
    ReportSums sums;
    std::optional<QVector<DeliveryStatistics::GroupValue>> groups;
    const int pageSize = m_pages->pageSize();
    const bool chart = isGrouped(kind) && chartChk->isChecked();
    try {
        // A refusal comes before anything is read.
        DeliveryStatistics::check(kind, result.filters);
        const bool done = m_work.run(u"正在统计……"_s, [&](data::Database &db) {
            DeliveryStatistics stats(db);
            rows = stats.rows(kind, result.filters, {std::nullopt, pageSize});
            sums = stats.sums(kind, result.filters);
            // The chart of a result longer than a page takes every group, read with it.
            if (chart && rows.size() >= pageSize)
                groups = stats.groupValues(kind, result.filters);
        });
        if (!done)
            return false; // cancelled: the grid as it was
    } catch (const core::UserError &e) {
        // A refusal leaves the grid as it was.
        ui::Dialogs::instance().show(this, e);
        return false;
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        clearResult();
        return false;
    }
    m_groups = std::move(groups);
    showResult(result, std::move(rows), sums);
    return true;
}

QVector<QVariantMap> Ttj_Form::readPage(const Result &result, const ReportPage &page)
{
    QVector<QVariantMap> rows;
    if (!m_work.run(u"正在读取……"_s, [&](data::Database &db) {
            rows = DeliveryStatistics(db).rows(result.kind, result.filters, page);
        }))
        throw data::DbError(u"操作已取消。"_s, data::DbError::Kind::Cancelled);
    return rows;
}

void Ttj_Form::showResult(const Result &result, QVector<QVariantMap> rows, const ReportSums &sums)
{
    m_result = result;
    const QStringList shown = DeliveryStatistics::shownFields(result.kind);
    for (const ReportColumn &c : DeliveryStatistics::columns())
        tjgrid->setColumnVisible(c.field, shown.contains(c.field));
    const QString nameTitle = DeliveryStatistics::nameTitle(result.kind);
    if (!nameTitle.isEmpty())
        tjgrid->setColumnTitle(Name, nameTitle);

    const Result reading = result;
    m_pages->show(std::move(rows),
                  [this, reading](const ReportPage &page) { return readPage(reading, page); });
    controls::showSums(tjgrid, DeliveryStatistics::columns(), sums);
    m_chartStale = true;
    updateChart();
}

void Ttj_Form::clearResult()
{
    m_result = {};
    m_groups.reset();
    m_pages->clear();
    controls::showSums(tjgrid, DeliveryStatistics::columns(), {});
    m_chartStale = true;
    updateChart();
}

// ---- the chart -----------------------------------------------------------------------------------

void Ttj_Form::chartToggled(bool)
{
    updateChart();
}

void Ttj_Form::updateChart()
{
    const bool grouped = isGrouped(m_result.kind);
    chartChk->setEnabled(grouped);
    m_chart->setVisible(grouped && chartChk->isChecked());
    // Worked out only while it is shown: a hidden chart costs no second pass.
    if (!m_chart->isVisibleTo(this) || !m_chartStale)
        return;
    m_chartStale = false;

    const StatKind kind = m_result.kind;
    QVector<QPair<QString, double>> names;
    QVector<QPair<int, double>> months;
    QVector<ChartData::NameMonthValue> nameMonths;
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
    if (m_pages->allLoaded()) {
        for (const QVariantMap &row : tjgrid->rows())
            take(row.value(Name).toString(), row.value(MonthField).toInt(), row.value(Amount).toDouble());
    } else {
        // Read with the result; else (the chart turned on since) now.
        if (!m_groups) {
            const Result result = m_result;
            QVector<DeliveryStatistics::GroupValue> groups;
            bool read = false;
            ui::Dialogs::guarded(this, [&] {
                read = m_work.run(u"正在统计……"_s, [&](data::Database &db) {
                    groups = DeliveryStatistics(db).groupValues(result.kind, result.filters);
                });
            });
            if (!read) {
                m_chart->clear();
                return;
            }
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
    kindMenu->popup(QCursor::pos());
}

void Ttj_Form::tbtnClick()
{
    RunReport();
}

bool Ttj_Form::QueryStatementForPrint()
{
    setKind(DeliveryStatistics::kindText(StatKind::PrintStatement));
    return run(StatKind::PrintStatement);
}

void Ttj_Form::BitBtn5Click()
{
    if (!QueryStatementForPrint())
        return;
    // The print shows every row of the statement, not the page the grid has read.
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
                return m_stats.forEachRow(result.kind, result.filters, sink);
            qint64 n = 0;
            const bool read = m_work.stream(
                u"正在准备打印……"_s,
                [result](data::Database &db, const RowSink &s) {
                    return DeliveryStatistics(db).forEachRow(result.kind, result.filters, s);
                },
                [&](const QVariantMap &row) {
                    ++n;
                    return sink(row);
                });
            cancelled = cancelled || !read;
            return n;
        };
        print::Report report = statementReport(m_templatesDir, deliveryStatement(), rows);
        if (!cancelled)
            report.prepare();
        if (cancelled)
            return;
        inPreview = true;
        report.preview(this);
    });
}

void Ttj_Form::BitBtn2Click()
{
    // The kind runs first; a refusal is shown and the grid's content is exported as it is.
    RunReport();
    const QVector<ReportColumn> columns = controls::shownColumns(tjgrid, DeliveryStatistics::columns());
    const Result result = m_result;
    m_work.exportRows(
        kind(), columns,
        [result](data::Database &db, const QStringList &fields, const ValuesSink &sink) -> qint64 {
            if (result.kind == StatKind::None)
                return 0;
            return DeliveryStatistics(db).forEachValues(result.kind, result.filters, fields, sink);
        },
        [result](data::Database &db, qint64 limit) -> qint64 {
            return result.kind == StatKind::None
                       ? 0
                       : DeliveryStatistics(db).countUpTo(result.kind, result.filters, limit);
        },
        m_exportOptions);
}

void Ttj_Form::BitBtn4Click()
{
    reject();
}

} // namespace velmora::reports
