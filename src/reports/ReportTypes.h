#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>

namespace velmora::reports {

// Where a report's sums come from: the sums the database keeps of the notes where they answer
// (the same results, read without the lines), or always the lines (what the kept sums are
// checked against).
enum class ReadFrom { KeptSums, Lines };

// One column of a report's result grid: the field of the row maps, the title shown
// (empty: the field's own name is shown) and what its footer cell holds.
struct ReportColumn {
    enum class Footer { None, Text, Sum };
    QString field;
    QString title{};
    Footer footer = Footer::None;
    QString footerText{}; // Footer::Text
    bool number = false;  // a number column: right-aligned, exported as a number cell

    // The title as shown: the title, or the field when it has none.
    QString shownTitle() const { return title.isEmpty() ? field : title; }
};

// The values of a report row (a QVariantMap by field name): dates as yyyy-MM-dd text,
// numbers as doubles, 月份 as an int, texts as QString, an empty value as an invalid
// QVariant. Rows of lines also carry the hidden keys their order ends with ("rid", "lrid" and, in
// the profit report, "spid"), which a ReportPage hands back.

// One read of a report's rows, in the report's own order. Key-set paging: `after` is the
// last row already shown (the page starts after it; nothing: from the first), `limit` the
// page size (negative: every row). Rows keep the hidden key fields the paging needs.
struct ReportPage {
    std::optional<QVariantMap> after{};
    int limit = -1;
};

// Called once per row while a whole result streams (export, command line); returns false
// to stop (the user cancelled).
using RowSink = std::function<bool(const QVariantMap &row)>;
// The same for the values alone, in the order of the fields asked for (each as a report row
// holds it; a field the result lacks is empty): what an export writes, without a row to build.
using ValuesSink = std::function<bool(const QVariantList &values)>;

// The sums of a result's footer, over every row of the result whatever its page, held with
// four decimals; empty sums (no rows, or only empty values) are absent.
using ReportSums = QVariantMap;

} // namespace velmora::reports
