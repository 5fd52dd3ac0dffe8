#pragma once

#include "print/PreparedPage.h"
#include "print/ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <map>

namespace velmora::print {

struct DataSet;

// A text the layout shrank or marked so that nothing of it is lost without a sign.
struct FitNote {
    int page = 0;   // 1-based
    QString object; // the object's name (empty for unnamed objects)
    QString text;   // the text in full
    TextFit fit = TextFit::Shrunk;
    double fontSize = 0; // Shrunk: the size printed, points
};

// What a layout had to shrink or mark: the first MaxNotes notes and the counts of all.
struct FitReport {
    QVector<FitNote> notes;
    int shrunk = 0;
    int marked = 0;
    static constexpr int MaxNotes = 200;
    bool isEmpty() const { return shrunk == 0 && marked == 0; }
    void clear() { *this = {}; }
    // One Chinese line per note, then one for those past MaxNotes.
    QStringList describe() const;
};

// What a pass over a source data set learns before the pages need it: its first row, how many
// rows it has and the sums of the fields the template adds up.
struct SourceTotals {
    QVariantMap first;
    qint64 count = 0;
    QHash<QString, double> sums;
};
// Kept by a report between its layouts, by the data set's bound name: a long source is then read
// for its totals once, not again for every layout (the page count, the pages, the preview's pages).
using SourceTotalsCache = std::map<QString, SourceTotals>; // a node map: kept totals never move

// Lays a template and its data out into pages: bands in order (report title, page header,
// data rows, report summary, page footers at the bottom), band stretching, page breaks,
// page and report sums, page numbers. Pure computation on the model; paints nothing.
class ReportLayout {
  public:
    struct Input {
        const ReportTemplate *tmpl = nullptr;
        const QHash<QString, DataSet> *datasets = nullptr;
        const QVariantMap *variables = nullptr;
        QDateTime now;
        int maxPages = 20000;
        // What the prepared pages may hold, estimated in bytes (placed objects and their texts),
        // so a huge report is refused before the machine runs out of memory.
        qint64 maxBytes = qint64(400) * 1024 * 1024;
        // Filled with the texts shrunk or marked to fit their boxes, when given.
        FitReport *fits = nullptr;
        // Where the totals of source data sets are kept between layouts, when given.
        SourceTotalsCache *sourceTotals = nullptr;
    };

    // Reads the source data set bound as `name` for its totals now (when they are not kept
    // already), handing each row to `see` as well; returns its number of rows.
    static qint64 readSource(const Input &input, const QString &name,
                             const std::function<bool(const QVariantMap &row)> &see);

    // Fills *pages. Returns false with *error when the page or the memory limit is reached.
    static bool run(const Input &input, QVector<PreparedPage> *pages, QString *error);

    // Lays out page by page for output that needs no page twice (PDF, printer): each finished
    // page goes to the sink and is not kept, so memory stays that of one page whatever the
    // number of rows. Pages come in order with their final texts ([TOTALPAGES] from a first,
    // counting pass). Returns false with *error when a limit is reached; pages already handed
    // out stay handed out.
    using PageSink = std::function<void(PreparedPage &&page)>;
    static bool stream(const Input &input, const PageSink &sink, QString *error);
    // The same in one pass, for a report whose page count is known (from layOut).
    static bool stream(const Input &input, int totalPages, const PageSink &sink, QString *error);

    // Some of a report's pages, the rest laid out and let go: memory of `keep` pages whatever
    // the report's length. Pages from..from+keep-1 (0-based) of the report's `total`.
    struct Window {
        int total = 0;
        int first = 0;               // index of pages[0]
        QVector<PreparedPage> pages; // with their final texts
        bool complete = false;       // pages holds every page
    };
    // Lays the report out from its start: with totalPages < 0, the whole report, counting its
    // pages and filling input.fits; with the count known (a page asked for later), only up to
    // the last page kept. Returns false with *error when a limit is reached.
    static bool layOut(const Input &input, int from, int keep, Window *window, QString *error,
                       int totalPages = -1);
};

} // namespace velmora::print
