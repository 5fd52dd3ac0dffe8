#pragma once

#include "reports/ReportTypes.h"

#include <QPair>

namespace velmora::data {
class Database;
}

namespace velmora::reports {

// The filter texts of the profit window. An empty text is no condition; names match by
// containment (the text anywhere, "%" and "_" typed by the user widen it as patterns).
// Dates count only when both are filled.
struct ProfitFilters {
    QString dateFrom{};    // Fqedit "日期从："
    QString dateTo{};      // TqEdit "到："
    QString customer{};    // khedit
    QString plate{};       // cpedit
    QString salesperson{}; // ywedit
    QString state{};       // ztedit
};

// The profit of every delivered line against the catalogue's purchase price:
// 利润 = 数量 × (售价 × f − 进价), f = 折扣 / 100, or 1 when 折扣 is empty, computed by the
// database; empty when the product is not in the catalogue or a term is empty. Ordered by
// 客户名称, 送货单号. Refusals and failures as DeliveryStatistics.
class ProfitReport {
  public:
    static const QString Title; // "利润统计"

    explicit ProfitReport(data::Database &db, ReadFrom from = ReadFrom::KeptSums);

    // The thirteen columns of the grid, in order, with titles and footers.
    static const QVector<ReportColumn> &columns();

    static void check(const ProfitFilters &filters);
    QVector<QVariantMap> rows(const ProfitFilters &filters, const ReportPage &page = {});
    // 数量 and 利润 over the whole result.
    ReportSums sums(const ProfitFilters &filters);
    qint64 forEachRow(const ProfitFilters &filters, const RowSink &sink);
    qint64 forEachValues(const ProfitFilters &filters, const QStringList &fields, const ValuesSink &sink);
    // The number of rows, or limit + 1 when there are more (counts no further).
    qint64 countUpTo(const ProfitFilters &filters, qint64 limit);
    // 利润 per customer over the whole result (for the chart), the largest first; lines
    // without a profit count nothing, customers with none at all are left out.
    QVector<QPair<QString, double>> profitByCustomer(const ProfitFilters &filters);

  private:
    // Whether the kept profit per customer answers (nothing asked but the customer).
    bool kept(const ProfitFilters &filters);

    data::Database &m_db;
    ReadFrom m_from;
};

} // namespace velmora::reports
