#pragma once

#include "reports/ReportTypes.h"

#include <QStringList>

namespace velmora::data {
class Database;
}

namespace velmora::reports {

// The kinds of the delivery statistics, in the order of the kind menu, plus the printed
// statement ("对账单"), whose rows are the statement's lines in date order.
enum class StatKind {
    None,             // no kind chosen (or a text that names none): running does nothing
    Statement,        // 送货对账单
    CustomerMonth,    // 送货统计报表(客户、月份)
    Customer,         // 送货统计报表(客户)
    PlateMonth,       // 送货统计报表(车牌、月份)
    Plate,            // 送货统计报表(车牌)
    SalespersonMonth, // 送货统计报表(业务员、月份)
    Salesperson,      // 送货统计报表(业务员)
    Month,            // 送货统计报表(月份)
    PrintStatement,   // 对账单: the statement as printed (ordered by date, product not filtered)
};

// The filter texts of the window, as typed or picked. An empty text is no condition; a
// text of blanks is a condition. Names are LIKE patterns used as typed (a plain name
// matches exactly, "%" and "_" widen it). Dates count only when both are filled.
struct StatFilters {
    QString dateFrom{};    // fedit "日期 从："
    QString dateTo{};      // tedit "到："
    QString customer{};    // khedit
    QString plate{};       // cpEdit
    QString salesperson{}; // ywEdit
    QString product{};     // hpedit: the statement only
};

// The delivery statistics over the saved notes (shd with their lines shdsp, notes without
// lines kept): one statement of lines and seven grouped sums, the same SQL on both
// engines. Refusals are core::UserError (caption "信息", warning icon) thrown before
// anything is read: a required field left empty (the kind's message), a date that cannot
// be read (naming the field), an end before the start. Database failures are data::DbError.
// The database must outlive the service.
class DeliveryStatistics {
  public:
    explicit DeliveryStatistics(data::Database &db, ReadFrom from = ReadFrom::KeptSums);

    // The eight kind names in menu order ("送货对账单" ... "送货统计报表(月份)").
    static const QStringList &kindNames();
    // The kind a text names: one of the eight, "对账单" (PrintStatement), else None.
    static StatKind kindOf(const QString &text);
    static QString kindText(StatKind kind); // empty for None

    // The sixteen columns of the result grid, in order, with titles and footers.
    static const QVector<ReportColumn> &columns();
    // The fields a kind shows, in grid order (None: all sixteen); the title of the 客户名称
    // column for the kind ("客户名称" where the kind has no other).
    static QStringList shownFields(StatKind kind);
    static QString nameTitle(StatKind kind);
    // The shown columns with the kind's titles, as the grid shows them and the export
    // writes them.
    static QVector<ReportColumn> shownColumns(StatKind kind);

    // Throws the kind's refusal when a required field is empty or a date is unreadable.
    static void check(StatKind kind, const StatFilters &filters);

    // One page of the kind's rows (None: no rows). Checks first.
    QVector<QVariantMap> rows(StatKind kind, const StatFilters &filters, const ReportPage &page = {});
    // The footer sums (数量, 金额) over the whole result. Checks first.
    ReportSums sums(StatKind kind, const StatFilters &filters);
    // Every row in order, one at a time, without holding the result; stops when the sink
    // returns false. Returns the number of rows handed over. Checks first.
    qint64 forEachRow(StatKind kind, const StatFilters &filters, const RowSink &sink);
    // The same as the values of `fields` (an export's columns).
    qint64 forEachValues(StatKind kind, const StatFilters &filters, const QStringList &fields,
                         const ValuesSink &sink);

    // The number of rows of the kind's result, or limit + 1 when there are more (counts no
    // further; the kept sums tell at once when the lines alone are more). Checks first.
    qint64 countUpTo(StatKind kind, const StatFilters &filters, qint64 limit);

    // The rows of a grouped kind in no particular order (no sort: what a chart of every group
    // reads). Nothing for the statement. Checks first.
    qint64 forEachGroup(StatKind kind, const StatFilters &filters, const RowSink &sink);
    // The same, as the chart takes them: the group's name (empty for the month kind), month (0
    // for the kinds without one) and 金额 (four decimals; 0 when empty).
    struct GroupValue {
        QString name;
        int month = 0;
        double amount = 0;
    };
    QVector<GroupValue> groupValues(StatKind kind, const StatFilters &filters);

  private:
    // Whether the kept sums answer (ReadFrom::KeptSums, and data::NoteSums in place).
    bool kept(bool dateRange);
    bool keptNames(StatKind kind, const StatFilters &filters);

    data::Database &m_db;
    ReadFrom m_from;
};

} // namespace velmora::reports
