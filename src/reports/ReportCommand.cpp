/*
 * Runs the report command: it reads the words into a Request, writes the chosen report to a
 * workbook, CSV or PDF file and returns an exit code. Both public entries go through guarded,
 * which calls parse, answers help and wrong words itself, and turns exceptions from the rest into
 * messages. The database is therefore opened, where the command opens it, only after the words are
 * accepted. run first checks the filters, then wraps the report in callbacks for rows, values and
 * counting, so the output steps need not know which report they serve.
 */
#include "reports/ReportCommand.h"

#include "core/CommandArgs.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "reports/DeliveryStatistics.h"
#include "reports/ProfitReport.h"
#include "reports/PurchaseReconciliation.h"
#include "reports/ReportExport.h"
#include "reports/StatementPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

namespace {

const QString Command = u"report"_s;

// Each value stands for one report class. Delivery covers several kinds, told apart by
// Request::kind.
enum class Family { Delivery, Profit, Purchase };
enum class Output { Xlsx, Csv, Pdf };

// The filter options of each family, as its window has the boxes.
const QStringList &filterOptions(Family family)
{
    // parse refuses any filter missing from its family's list, so a filter a report gains must be
    // added here as well as to the matching function in Request.
    static const QStringList delivery{u"--from"_s,  u"--to"_s,          u"--customer"_s,
                                      u"--plate"_s, u"--salesperson"_s, u"--product"_s};
    static const QStringList profit{u"--from"_s,  u"--to"_s,          u"--customer"_s,
                                    u"--plate"_s, u"--salesperson"_s, u"--state"_s};
    static const QStringList purchase{u"--from"_s, u"--to"_s, u"--supplier"_s, u"--product"_s};
    switch (family) {
    case Family::Delivery:
        return delivery;
    case Family::Profit:
        return profit;
    case Family::Purchase:
        // Leaves the switch for the return below, so every path returns a list.
        break;
    }
    return purchase;
}

// The accepted words of one command. kind has a meaning only for the Delivery family; the filters
// stay in words and are read when a report asks for them.
struct Request {
    Family family = Family::Delivery;
    StatKind kind = StatKind::None;
    QString kindText;
    Output output = Output::Xlsx;
    QString path;
    core::CommandArgs words;

    QString filter(const QString &option) const { return words.option(option); }
    StatFilters statFilters() const
    {
        return {filter(u"--from"_s),  filter(u"--to"_s),          filter(u"--customer"_s),
                filter(u"--plate"_s), filter(u"--salesperson"_s), filter(u"--product"_s)};
    }
    // The values fill the struct by position, and as all are QString a swapped pair would still
    // compile. The order must follow the fields of ProfitFilters: dates, customer, plate,
    // salesperson, state.
    ProfitFilters profitFilters() const
    {
        return {filter(u"--from"_s),  filter(u"--to"_s),          filter(u"--customer"_s),
                filter(u"--plate"_s), filter(u"--salesperson"_s), filter(u"--state"_s)};
    }
    PurchaseFilters purchaseFilters() const
    {
        // Filled by position as well: the two dates, supplier, product.
        return {filter(u"--from"_s), filter(u"--to"_s), filter(u"--supplier"_s), filter(u"--product"_s)};
    }
};

// A report's own refusal of its filters: its message alone, with the exit of wrong input.
int refusalExit(QTextStream &out, QTextStream &err, const QString &message)
{
    // Called for its message; the code it returns is dropped in favour of 2.
    core::failureExit(out, err, message);
    return 2;
}

// The words read into a request; a problem fills *problem and gives nothing.
std::optional<Request> parse(const QStringList &args, QString *problem, bool *help)
{
    // Every option the command knows, whatever the report. Which filters suit the chosen report
    // can be checked only once its name is known, further down.
    const QStringList options{u"--home"_s,     u"--from"_s,        u"--to"_s,      u"--customer"_s,
                              u"--plate"_s,    u"--salesperson"_s, u"--product"_s, u"--state"_s,
                              u"--supplier"_s, u"--xlsx"_s,        u"--csv"_s,     u"--pdf"_s};
    Request r;
    r.words = core::parseCommandArgs(args, Command, options);
    *help = r.words.help;
    // Help wins over any problem in the other words. The caller tells it from a refusal by *help,
    // as both give no request.
    if (r.words.help)
        return std::nullopt;
    if (!r.words.problem.isEmpty()) {
        *problem = r.words.problem;
        return std::nullopt;
    }
    r.kindText = r.words.value;
    if (r.kindText.isEmpty()) {
        *problem = u"缺少报表种类"_s;
        return std::nullopt;
    }
    // The name decides the family and must match in full. Only the delivery names also carry a
    // kind.
    if (DeliveryStatistics::kindNames().contains(r.kindText)) {
        r.family = Family::Delivery;
        r.kind = DeliveryStatistics::kindOf(r.kindText);
    } else if (r.kindText == ProfitReport::Title) {
        r.family = Family::Profit;
    } else if (r.kindText == PurchaseReconciliation::Title) {
        r.family = Family::Purchase;
    } else {
        *problem = u"没有这种报表：%1"_s.arg(r.kindText);
        return std::nullopt;
    }
    // A filter the report does not have is refused instead of ignored; otherwise --state on a
    // purchase report would quietly give more rows than the user expects.
    for (const QString &o : {u"--from"_s, u"--to"_s, u"--customer"_s, u"--plate"_s, u"--salesperson"_s,
                             u"--product"_s, u"--state"_s, u"--supplier"_s})
        if (r.words.has(o) && !filterOptions(r.family).contains(o)) {
            *problem = u"报表“%1”没有 %2 条件"_s.arg(r.kindText, o);
            return std::nullopt;
        }
    // The loop overwrites output and path at each option found, which does no harm because any
    // count but 1 is refused: "--csv a.csv --pdf a.pdf" counts 2, no output option counts 0.
    int outputs = 0;
    const std::pair<QString, Output> kinds[] = {
        {u"--xlsx"_s, Output::Xlsx}, {u"--csv"_s, Output::Csv}, {u"--pdf"_s, Output::Pdf}};
    for (const auto &[option, output] : kinds)
        if (r.words.has(option)) {
            ++outputs;
            r.output = output;
            r.path = r.words.option(option);
        }
    if (outputs != 1) {
        *problem = u"请用 --xlsx、--csv 或 --pdf 之一指定输出文件"_s;
        return std::nullopt;
    }
    // Trimmed for this test only; the path itself is used as typed.
    if (r.path.trimmed().isEmpty()) {
        *problem = u"输出文件名不能为空"_s;
        return std::nullopt;
    }
    // The sheet writer picks CSV by the name: a name that says otherwise would get the wrong kind.
    const bool csvName = r.path.endsWith(u".csv"_s, Qt::CaseInsensitive);
    if (r.output == Output::Csv && !csvName) {
        *problem = u"--csv 的文件名要以 .csv 结尾：%1"_s.arg(r.path);
        return std::nullopt;
    }
    // The reverse case: "--xlsx a.CSV" would come out as CSV. A --pdf name needs no such rule,
    // since it does not pass through the sheet writer.
    if (r.output == Output::Xlsx && csvName) {
        *problem = u"--xlsx 的文件名不能以 .csv 结尾：%1"_s.arg(r.path);
        return std::nullopt;
    }
    return r;
}

// Every row of a stream, for the printed forms.
int run(const Request &r, QTextStream &out, QTextStream &err, data::Database &db, const QString &templatesDir)
{
    // Refusals of the filters come first and are the report's own messages.
    try {
        // The row methods of the reports check again, but a refusal raised there would reach
        // guarded and end with the exit code of a failure instead of 2.
        switch (r.family) {
        case Family::Delivery:
            DeliveryStatistics::check(r.kind, r.statFilters());
            break;
        case Family::Profit:
            ProfitReport::check(r.profitFilters());
            break;
        case Family::Purchase:
            PurchaseReconciliation::check(r.purchaseFilters());
            break;
        }
    } catch (const core::UserError &e) {
        return refusalExit(out, err, e.message());
    }

    QString title;
    QVector<ReportColumn> columns;
    std::function<qint64(const RowSink &)> forEach;
    ValuesSource values;
    std::function<qint64(qint64 limit)> countUpTo;
    // At most one of these is filled. They live at function level because the callbacks capture
    // them by reference and are called long after the switch; inside a case they would be gone by
    // then.
    std::optional<DeliveryStatistics> stats;
    std::optional<ProfitReport> profit;
    std::optional<PurchaseReconciliation> purchases;
    // Stays null for reports without a printed form of their own; their PDF is a plain list.
    const StatementLayout *layout = nullptr;
    switch (r.family) {
    case Family::Delivery: {
        stats.emplace(db);
        // Taken from the kind asked for, not from the one printed, so the closing message names
        // the report as the user typed it.
        title = DeliveryStatistics::kindText(r.kind);
        columns = DeliveryStatistics::shownColumns(r.kind);
        // The printed statement is the window's print: in date order, all products.
        const StatKind kind =
            r.output == Output::Pdf && r.kind == StatKind::Statement ? StatKind::PrintStatement : r.kind;
        if (kind == StatKind::PrintStatement) {
            layout = &deliveryStatement();
            // A note on the error stream, not a refusal: the run goes on and prints all products.
            if (!r.filter(u"--product"_s).isEmpty())
                err << u"注意：打印的送货对账单不按产品名称筛选（与窗口中的打印相同）。"_s << '\n';
        }
        // Each callback holds its own copy of the filters, so it can be run several times, always
        // with the same conditions.
        forEach = [&stats, kind, f = r.statFilters()](const RowSink &sink) {
            return stats->forEachRow(kind, f, sink);
        };
        values = [&stats, kind, f = r.statFilters()](const QStringList &fields, const ValuesSink &sink) {
            return stats->forEachValues(kind, f, fields, sink);
        };
        countUpTo = [&stats, kind, f = r.statFilters()](qint64 limit) {
            return stats->countUpTo(kind, f, limit);
        };
        break;
    }
    // No layout is set here, so --pdf prints the profit report as a list.
    case Family::Profit:
        profit.emplace(db);
        title = ProfitReport::Title;
        columns = ProfitReport::columns();
        forEach = [&profit, f = r.profitFilters()](const RowSink &sink) {
            return profit->forEachRow(f, sink);
        };
        values = [&profit, f = r.profitFilters()](const QStringList &fields, const ValuesSink &sink) {
            return profit->forEachValues(f, fields, sink);
        };
        countUpTo = [&profit, f = r.profitFilters()](qint64 limit) { return profit->countUpTo(f, limit); };
        break;
    case Family::Purchase:
        purchases.emplace(db);
        title = PurchaseReconciliation::Title;
        columns = PurchaseReconciliation::columns();
        // Only the PDF branch reads the layout; a workbook or CSV file takes its form from the
        // columns.
        layout = &supplierStatement();
        forEach = [&purchases, f = r.purchaseFilters()](const RowSink &sink) {
            // true asks for the filtered run. With false the report would skip every filter given
            // on the command line.
            return purchases->forEachRow(f, true, sink);
        };
        values = [&purchases, f = r.purchaseFilters()](const QStringList &fields, const ValuesSink &sink) {
            return purchases->forEachValues(f, true, fields, sink);
        };
        countUpTo = [&purchases, f = r.purchaseFilters()](qint64 limit) {
            return purchases->countUpTo(f, true, limit);
        };
        break;
    }

    const QString shownPath = QDir::toNativeSeparators(r.path);
    // The row check gets a counter that stops one past its limit, so an oversized result is
    // refused without being counted to the end. A CSV file has no such limit and skips the count.
    if (r.output != Output::Pdf) {
        // A workbook sheet holds so many rows: more are refused before anything is written.
        if (r.output == Output::Xlsx)
            checkSheetRows(countUpTo);
        const qint64 n = writeReport(r.path, title, columns, values);
        out << u"%1：%2 行已写入 %3"_s.arg(title).arg(n).arg(shownPath) << '\n';
        out.flush();
        return 0;
    }

    // The rows are read from the database at each pass and laid out page by page straight into
    // the file: memory of a few pages, whatever the rows.
    print::Report report;
    qint64 rows = 0;
    if (layout) {
        const QString path = statementTemplatePath(templatesDir, layout->templateName);
        // In the window a missing layout opens an empty preview; here it would be an empty file.
        if (!QFileInfo(path).isFile())
            return core::failureExit(out, err,
                                     u"找不到报表模板文件：%1"_s.arg(QDir::toNativeSeparators(path)));
        // The statement reports its row count through the pointer, so rows must outlive the
        // export; the closing message reads it only afterwards.
        report = statementReport(templatesDir, *layout, forEach, &rows);
    } else {
        report = listReport(title, columns, forEach);
        // A pass with an empty sink, made only for its return value, because listReport hands back
        // no count. forEachRow must therefore accept a sink that cannot be called.
        rows = forEach({});
    }
    // A failed export is told by the return value and errorString, not by an exception, so guarded
    // would not notice it.
    if (!report.exportPdf(r.path))
        return core::failureExit(out, err, report.errorString());
    out << u"%1：%2 行已打印到 %3"_s.arg(title).arg(rows).arg(shownPath) << '\n';
    out.flush();
    return 0;
}

// Runs with the database `open` gives, turning failures into messages and exit codes.
int guarded(const QStringList &args, QTextStream &out, QTextStream &err,
            const std::function<int(const Request &)> &withRequest)
{
    // withRequest is called only with a complete request, so code that opens a database there
    // never runs for help or wrong words.
    QString problem;
    bool help = false;
    const std::optional<Request> request = parse(args, &problem, &help);
    // Must come before the test of the request: parse gives none for help either, and help would
    // end as a usage error.
    if (help) {
        out << reportCommandUsage();
        out.flush();
        return 0;
    }
    if (!request)
        return core::usageExit(out, err, problem, reportCommandUsage());
    // Everything withRequest does is covered, including finding the folder and opening the
    // database. Exceptions of other types pass through to the caller.
    try {
        return withRequest(*request);
    } catch (const core::UserError &e) {
        return core::failureExit(out, err, e.message());
    } catch (const data::DbError &e) {
        return core::failureExit(out, err, e.message());
    }
}

} // namespace

QString reportCommandUsage()
{
    QStringList kinds = DeliveryStatistics::kindNames();
    // These are the names parse compares with, so a new delivery kind appears in the text by
    // itself. The lines on the options of each report are fixed text and must be kept in step with
    // filterOptions by hand.
    kinds << ProfitReport::Title << PurchaseReconciliation::Title;
    return u"用法: velmora-admin report 报表种类 [--from 日期] [--to 日期] [--customer 客户] [--plate 车牌]\n"
           u"         [--salesperson 业务员] [--product 产品名称] [--state 状态] [--supplier 供应商]\n"
           u"         (--xlsx 输出.xlsx | --csv 输出.csv | --pdf 输出.pdf) [--home 文件夹]\n"
           u"  报表种类：%1\n"
           u"  送货统计可用 --from --to --customer --plate --salesperson --product；\n"
           u"  利润统计可用 --from --to --customer --plate --salesperson --state；\n"
           u"  进货对账表可用 --from --to --supplier --product。\n"
           u"  --pdf：送货对账单和进货对账表按模板 dzd.fr3、jhdzd.fr3 打印，其他报表打印成清单。\n"_s.arg(
               kinds.join(u"、"_s));
}

int runReportCommand(const QStringList &args, QTextStream &out, QTextStream &err,
                     const std::function<QString(const QString &homeOption)> &resolveHome)
{
    // Finding the folder and opening the database happen inside the callback, so their failures
    // become messages like those of the report. The database lives until run has returned, which
    // the callbacks in run rely on.
    return guarded(args, out, err, [&](const Request &r) {
        const QString folder = resolveHome(r.words.option(u"--home"_s));
        std::unique_ptr<data::Database> db = data::Database::openExisting(folder);
        return run(r, out, err, *db, QDir(folder).filePath(u"templates"_s));
    });
}

int runReportCommand(const QStringList &args, QTextStream &out, QTextStream &err, data::Database &db,
                     const QString &templatesDir)
{
    // Works on the caller's open database and template folder; --home is still accepted as an
    // option but plays no part here.
    return guarded(args, out, err, [&](const Request &r) { return run(r, out, err, db, templatesDir); });
}

} // namespace velmora::reports
