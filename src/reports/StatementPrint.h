#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>

#include "print/Report.h"
#include "reports/ReportTypes.h"

namespace velmora::reports {

// The printed statements: the customer statement (dzd.fr3 over "dzdbdst", the rows of the
// kind StatKind::PrintStatement) and the supplier statement (jhdzd.fr3 over "jhbdst", the
// reconciliation's rows).
struct StatementLayout {
    QString templateName; // file name without ".fr3"
    QString dataset;
    QString partyField;  // the field that names the customer or supplier
    QString partyObject; // the header object that shows it when every row has the same one
    QString partyLabel;  // put before the name
};

const StatementLayout &deliveryStatement(); // dzd, dzdbdst, 客户名称 in "khmc"
const StatementLayout &supplierStatement(); // jhdzd, jhbdst, 供应商 in "gysmc"

// Rows read afresh at every pass the report makes over them (a service's forEachRow with its
// filters): a statement of any length prepares, previews and prints in the memory of a few
// pages, and only the database holds its rows.
using RowSource = std::function<qint64(const RowSink &)>;

// templatesDir/NAME.fr3; refuses (core::UserError) a name that is not a plain file name.
QString statementTemplatePath(const QString &templatesDir, const QString &templateName);

// Loads templatesDir/NAME.fr3 and binds the rows under the data set's name, ready for
// ReportPreview, print or exportPdf. A missing file gives an empty report (no message; the
// preview then opens without pages). A file that cannot be read throws core::UserError
// (caption "信息", error icon) with the engine's message. Nothing is prepared yet.
print::Report statementReport(const QString &templatesDir, const QString &templateName,
                              const QString &datasetName, const QVector<QVariantMap> &rows);

// The same for a shipped statement layout; when every row names the same customer (or
// supplier), the header shows that name.
print::Report statementReport(const QString &templatesDir, const StatementLayout &layout,
                              const QVector<QVariantMap> &rows);
// The same with the rows read through `rows` when the report needs them, never held. One pass
// here finds the party and counts the rows (*rowCount, when given).
print::Report statementReport(const QString &templatesDir, const StatementLayout &layout,
                              const RowSource &rows, qint64 *rowCount = nullptr);

// A plain list of a report's shown columns, built in code for the results that have no
// shipped layout: the title, print date, "第 x 页 共 y 页" and the column titles on every page,
// one line per row (zeros hidden in number columns, amounts as money), and after the rows
// the columns' footers (their texts and the sums over every row). A4, landscape when the
// columns need it. The rows are bound as data set "list".
print::Report listReport(const QString &title, const QVector<ReportColumn> &columns,
                         const QVector<QVariantMap> &rows);
print::Report listReport(const QString &title, const QVector<ReportColumn> &columns, const RowSource &rows);

} // namespace velmora::reports
