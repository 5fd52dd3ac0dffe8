#pragma once

#include "reports/ReportTypes.h"

namespace velmora::data {
class Database;
}

namespace velmora::reports {

// The filter texts of the reconciliation window. Empty: no condition; names are LIKE
// patterns used as typed; dates count only when both are filled.
struct PurchaseFilters {
    QString dateFrom{}; // fedit "日期 从："
    QString dateTo{};   // tedit "到："
    QString supplier{}; // gyedit
    QString product{};  // hpedit
};

// The purchase lines (purM with purD, notes without lines kept), posted or not. `ordered`
// false is the list the window shows before its first run: every line in the store's own
// order (by key), no filter applied; true is the run ordered by 供应商, 日期, 单据编号.
// Refusals and failures as DeliveryStatistics.
class PurchaseReconciliation {
  public:
    static const QString Title; // "进货对账表"

    explicit PurchaseReconciliation(data::Database &db);

    // The sixteen columns, in order, with footers.
    static const QVector<ReportColumn> &columns();

    static void check(const PurchaseFilters &filters);
    QVector<QVariantMap> rows(const PurchaseFilters &filters, bool ordered, const ReportPage &page = {});
    // 数量 and 金额 over the whole result.
    ReportSums sums(const PurchaseFilters &filters, bool ordered = true);
    qint64 forEachRow(const PurchaseFilters &filters, bool ordered, const RowSink &sink);
    qint64 forEachValues(const PurchaseFilters &filters, bool ordered, const QStringList &fields,
                         const ValuesSink &sink);
    // The number of rows, or limit + 1 when there are more (counts no further).
    qint64 countUpTo(const PurchaseFilters &filters, bool ordered, qint64 limit);
    // 金额 per supplier over the whole result (for the chart), the largest first; notes
    // without lines add nothing, a note without a supplier counts under an empty name.
    QVector<QPair<QString, double>> amountBySupplier(const PurchaseFilters &filters, bool ordered);

  private:
    data::Database &m_db;
};

} // namespace velmora::reports
