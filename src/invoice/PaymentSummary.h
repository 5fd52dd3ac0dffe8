#pragma once

#include "print/Report.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

// The two payment summaries over the invoices in `title`: every invoice ("发票汇总",
// sk.prt) or the unpaid ones ("未收款发票", wsk.prt).
enum class SummaryKind { All, Unpaid };

// The filters as the window's boxes hold them. The date range applies only when both
// dates are filled (both ends included); an empty buyer means every buyer.
struct SummaryFilter {
    QString dateFrom;
    QString dateTo;
    QString buyer;
};

// Fills the scratch table of a summary (qry1 for All, qry3 for Unpaid) and reads it back.
//
// The scratch rows belong to this connection alone: the first run creates a temporary
// table of the scratch table's name, which hides the shared one from this connection, so
// two workstations running a summary at the same moment never see each other's rows.
// The rows live until the next run of the same summary on this connection, or until the
// connection closes.
class PaymentSummary {
  public:
    // The database must outlive the service.
    explicit PaymentSummary(data::Database &db);

    // The buyers named on invoices, each once, in name order; no empty name.
    QStringList buyers();

    // Replaces this connection's scratch rows of the summary with the invoices the filter
    // selects; returns their number. Drops the table qry2 (All) or qry4 (Unpaid) first when
    // it exists. A date that cannot be read throws core::UserError naming the box
    // ("开票日期 从" / "开票日期 到"); nothing is changed then.
    qsizetype fill(SummaryKind kind, const SummaryFilter &filter);
    // This connection's scratch rows of the summary, ordered by hcom as text: each row has
    // cid (the invoice key), hcom (" " + invoice number + two blanks + buyer) and tje
    // (the invoice total).
    QVector<QVariantMap> rows(SummaryKind kind);
    // fill then rows; no row throws core::UserError "没有记录" (caption "信息").
    QVector<QVariantMap> run(SummaryKind kind, const SummaryFilter &filter);

    static QString scratchTable(SummaryKind kind); // "qry1" / "qry3"
    static QString droppedTable(SummaryKind kind); // "qry2" / "qry4"
    static QString templateFile(SummaryKind kind); // "sk.prt" / "wsk.prt"

    // The data set the reports list the rows from, and the variables of the date texts.
    static const QString Dataset;   // "细表"
    static const QString FromVar;   // "FD"
    static const QString ToVar;     // "TD"
    static const QString NoRecords; // "没有记录"

    // The summary's report from templatesDir, with the rows bound as "细表" and FD / TD set
    // to the date texts. A missing or unreadable file throws core::UserError (caption "信息",
    // error icon) naming it. Nothing is prepared yet.
    static print::Report report(const QString &templatesDir, SummaryKind kind,
                                const QVector<QVariantMap> &rows, const SummaryFilter &filter);

  private:
    void ensureScratch(const QString &table);

    data::Database &m_db;
};

} // namespace velmora::invoice
