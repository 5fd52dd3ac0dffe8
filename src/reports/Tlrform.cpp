#include "reports/Tlrform.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "reports/PagedRows.h"
#include "reports/ReportChart.h"
#include "reports/ReportControls.h"
#include "reports/ReportLookups.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/FilterField.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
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

Tlrform::Tlrform(data::Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_report(db), m_work(db, this)
{
    setObjectName(u"lrform"_s);
    setWindowTitle(u"利润统计"_s);
    setModal(true);
    resize(1000, 680);

    auto *panel = new QWidget(this);
    panel->setObjectName(u"filterPanel"_s);
    panel->setAccessibleName(u"查询条件"_s);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buildFilters(panel);

    hintLabel =
        new QLabel(u"不选择条件则查询所有出货利润，查询条件可以按要求增减，不要的查询条件清空即可。"_s, this);
    hintLabel->setObjectName(u"hintLabel"_s);
    hintLabel->setStyleSheet(u"color: red;"_s);
    hintLabel->setWordWrap(true);

    BitBtn1 = ui::makeButton(u"BitBtn1"_s, u"确定 &T"_s, this);
    BitBtn6 = ui::makeButton(u"BitBtn6"_s, u"导出 &Excel"_s, this);
    BitBtn7 = ui::makeButton(u"BitBtn7"_s, u"关闭 &X"_s, this);
    connect(BitBtn1, &QPushButton::clicked, this, &Tlrform::BitBtn1Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tlrform::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tlrform::BitBtn7Click);
    chartChk = new QCheckBox(u"显示图表"_s, this);
    chartChk->setObjectName(u"chartChk"_s);
    chartChk->setAccessibleName(u"显示图表"_s);
    chartChk->setChecked(true);
    connect(chartChk, &QCheckBox::toggled, this, &Tlrform::updateChart);

    lrgrid = new ui::DataGrid(this);
    lrgrid->setObjectName(u"lrgrid"_s);
    lrgrid->setAccessibleName(u"利润明细"_s);
    lrgrid->setColumns(controls::gridColumns(ProfitReport::columns()));
    lrgrid->setReadOnly(true);
    lrgrid->setRowSelect(true);
    lrgrid->setRowHeight(20);
    controls::fitToWindow(lrgrid);
    lrgrid->setEvenRowColour(QColor(0xC0, 0xDC, 0xC0)); // money green
    m_pages = new PagedRows(lrgrid, this);

    m_chart = new ReportChart(this);
    m_chart->hide();
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(u"resultSplit"_s);
    split->setChildrenCollapsible(false);
    split->addWidget(lrgrid);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    controls::placeChart(this, split);

    controls::layOutWindow(this, {panel, hintLabel}, {BitBtn1, BitBtn6, chartChk}, BitBtn7, split);
}

Tlrform::~Tlrform()
{
    ui::detachChildren(this);
}

void Tlrform::buildFilters(QWidget *panel)
{
    m_filters.build(panel, 150);
    m_filters.place(0, 0, true, u"Fqedit"_s, u"sfd"_s, u"日期从："_s, Fqedit, sfd);
    m_filters.place(0, 1, true, u"TqEdit"_s, u"std"_s, u"到："_s, TqEdit, std);
    ui::FilterField *customers =
        m_filters.place(0, 2, false, u"khedit"_s, u"skh"_s, u"客户："_s, khedit, skh);
    ui::FilterField *plates = m_filters.place(1, 0, false, u"cpedit"_s, u"scp"_s, u"车牌："_s, cpedit, scp);
    ui::FilterField *people = m_filters.place(1, 1, false, u"ywedit"_s, u"syw"_s, u"业务员："_s, ywedit, syw);
    ui::FilterField *states = m_filters.place(1, 2, false, u"ztedit"_s, u"szt"_s, u"状态："_s, ztedit, szt);
    m_filters.finish();

    data::Database &db = m_db;
    const std::pair<ui::FilterField *, Lookup> lists[] = {{customers, Lookup::Customer},
                                                          {plates, Lookup::Plate},
                                                          {people, Lookup::Salesperson},
                                                          {states, Lookup::State}};
    for (const auto &[field, lookup] : lists)
        controls::fillOnDemand(field, this, [&db, lookup] { return lookupValues(db, lookup); });
}

ui::FilterField *Tlrform::filterField(const QString &editName) const
{
    return m_filters.field(editName);
}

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
    if (!event->spontaneous()) {
        // Centred on the screen, as the window has always opened.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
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
    const QDate today = QDate::currentDate();
    filterField(u"Fqedit"_s)->setCalendarDate(today.addDays(-30));
    filterField(u"TqEdit"_s)->setCalendarDate(today);
}

bool Tlrform::RunReport()
{
    const ProfitFilters f = filters();
    QVector<QVariantMap> rows;
    ReportSums sums;
    std::optional<QVector<QPair<QString, double>>> profits;
    const int pageSize = m_pages->pageSize();
    const bool chart = chartChk->isChecked();
    try {
        ProfitReport::check(f);
        const bool done = m_work.run(u"正在统计……"_s, [&](data::Database &db) {
            ProfitReport report(db);
            rows = report.rows(f, {std::nullopt, pageSize});
            sums = report.sums(f);
            if (chart)
                profits = report.profitByCustomer(f);
        });
        if (!done)
            return false; // cancelled: the grid as it was
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
        return false;
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        showFailure();
        return false;
    }
    m_result = f;
    m_profits = std::move(profits);
    m_pages->show(std::move(rows), [this, f](const ReportPage &page) {
        QVector<QVariantMap> next;
        if (!m_work.run(u"正在读取……"_s, [&](data::Database &db) { next = ProfitReport(db).rows(f, page); }))
            throw data::DbError(u"操作已取消。"_s, data::DbError::Kind::Cancelled);
        return next;
    });
    controls::showSums(lrgrid, ProfitReport::columns(), sums);
    m_chartStale = true;
    updateChart();
    return true;
}

void Tlrform::showFailure()
{
    m_result.reset();
    m_profits.reset();
    m_pages->clear();
    controls::showSums(lrgrid, ProfitReport::columns(), {});
    m_chartStale = true;
    updateChart();
}

void Tlrform::updateChart()
{
    m_chart->setVisible(chartChk->isChecked() && m_result);
    // Worked out only while it is shown.
    if (!m_chart->isVisibleTo(this) || !m_chartStale)
        return;
    m_chartStale = false;
    if (!m_profits) {
        // The chart turned on since the run: read now.
        const ProfitFilters f = *m_result;
        QVector<QPair<QString, double>> profits;
        bool read = false;
        ui::Dialogs::guarded(this, [&] {
            read = m_work.run(u"正在统计……"_s,
                              [&](data::Database &db) { profits = ProfitReport(db).profitByCustomer(f); });
        });
        if (!read) {
            m_chart->clear();
            return;
        }
        m_profits = std::move(profits);
    }
    m_chart->setData(ChartData::bars(u"各客户利润"_s, u"利润"_s, *m_profits));
}

void Tlrform::BitBtn1Click()
{
    RunReport();
}

void Tlrform::BitBtn6Click()
{
    // The result as it stands, not run again: right after opening, the last use's result.
    const std::optional<ProfitFilters> result = m_result;
    m_work.exportRows(
        ProfitReport::Title, controls::shownColumns(lrgrid, ProfitReport::columns()),
        [result](data::Database &db, const QStringList &fields, const ValuesSink &sink) -> qint64 {
            return result ? ProfitReport(db).forEachValues(*result, fields, sink) : 0;
        },
        [result](data::Database &db, qint64 limit) -> qint64 {
            return result ? ProfitReport(db).countUpTo(*result, limit) : 0;
        },
        m_exportOptions);
}

void Tlrform::BitBtn7Click()
{
    reject();
}

} // namespace velmora::reports
