#pragma once

#include "print/PreparedPage.h"
#include "print/PrinterCalibration.h"
#include "print/ReportLayout.h"
#include "print/ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>

class QPrinter;
class QWidget;
class QPainter;

namespace velmora::print {

class TextCache;

// Rows handed to a report under a data set name. `columns` gives the field order (for the
// designer's field lists); rows may hold more or fewer keys.
//
// A long data set need not be held: `source`, when set, reads its rows afresh, in order, for
// every pass the layout makes over them (a count, the sums, the pages), handing each to the sink
// until it returns false, and returns how many it read. `rows` is then ignored. Such a data set
// is read a row at a time, so a report of any length prepares and prints in the memory of a
// few pages (fields of such a data set printed outside its own band read its first row before
// the band, its last one after).
struct DataSet {
    using RowSink = std::function<bool(const QVariantMap &row)>;
    using RowSource = std::function<qint64(const RowSink &sink)>;
    QStringList columns;
    QVector<QVariantMap> rows;
    RowSource source;
};

// A report: a loaded template, the data and variables bound to it, and its prepared pages.
// Not thread-safe; lives in the GUI thread. All paths are local file paths.
class Report {
  public:
    Report() = default;

    // Loads a template file, replacing the current template and any prepared pages; bound data
    // sets and variables stay. A missing file is not an error: the report is then empty and
    // load returns true. A damaged file leaves the report empty, returns false and sets
    // errorString() to a Chinese message.
    bool load(const QString &path);
    // Uses a template already in memory (the designer hands its edited copy this way).
    void setTemplate(ReportTemplate tmpl, const QString &path = {});
    void clear();

    const QString &errorString() const { return m_error; }
    const QString &fileName() const { return m_path; }
    bool isEmpty() const { return m_template.isEmpty(); }
    ReportTemplate &templ() { return m_template; }
    const ReportTemplate &templ() const { return m_template; }

    // The object of that name, to set its text, picture (`image`) or visibility; nullptr when
    // the template lacks it. Valid until the next load, setTemplate or clear.
    ReportObject *findObject(const QString &name);
    // Conveniences over findObject; each returns false when the object is missing.
    bool setText(const QString &name, const QString &text);
    bool setPicture(const QString &name, const QImage &image);
    bool setVisible(const QString &name, bool visible);

    void bindDataset(const QString &name, const QVector<QVariantMap> &rows, const QStringList &columns = {});
    void bindDataset(const QString &name, const DataSet &data);
    void unbindDataset(const QString &name);
    const QHash<QString, DataSet> &datasets() const { return m_datasets; }
    // Reads the source data set bound as `name` once now, handing each row to `see`, and keeps
    // its totals for the layouts to come, which then do not read it for them again. Returns its
    // number of rows (0 for a data set of held rows or none of that name).
    qint64 readSource(const QString &name, const DataSet::RowSink &see);

    // Variables are read by [NAME] in texts; they override the template's declared defaults.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;

    // The moment [DATE] and [TIME] show; the current time when unset (tests fix it).
    void setPrintDateTime(const QDateTime &when)
    {
        m_now = when;
        m_prepared = false;
    }

    // Lays the bound rows out into pages. Returns false (with errorString()) only when a limit
    // is reached (see MaxPreparedPages, MaxPreparedBytes); an empty template prepares zero pages.
    // A report of up to MaxKeptPages pages keeps them all; a longer one keeps a window of them
    // and lays the others out again when they are asked for (page()), so its memory is that of
    // a few pages whatever its length.
    bool prepare();
    static constexpr int MaxKeptPages = 200;
    // The pages kept: every page when pageCount() is at most MaxKeptPages, else the window around
    // the last page asked for. pageCount() and page() reach every page.
    const QVector<PreparedPage> &pages() const { return m_window.pages; }
    int pageCount() const { return m_prepared ? m_window.total : 0; }
    // Page `index` (0-based) of the prepared report, laid out again when it is not kept; nullptr
    // out of range. Valid until the next call of page() or prepare().
    const PreparedPage *page(int index) const;
    // The texts the last preparation or output had to shrink or mark to fit their boxes.
    const FitReport &fitReport() const { return m_fits; }
    static constexpr int MaxPreparedPages = 20000;
    static constexpr qint64 MaxPreparedBytes = qint64(400) * 1024 * 1024;

    // Paints one prepared page on a painter whose user space is millimetres. Pages painted one
    // after another on one device may share a cache of text layouts.
    static void paintPage(QPainter &painter, const PreparedPage &page, bool drawBackground,
                          TextCache *cache = nullptr);

    // Prints on the printer as configured, honouring its page range: the prepared pages, or,
    // when printed on a real printer, remembers it for this template (PrinterMemory). Also:
    // when the report is not prepared, page by page as they are laid out (memory of one page,
    // whatever the number of rows). Returns false with errorString() when painting cannot
    // start or a limit is reached. A real printer gets the calibration stored for it
    // (PrinterCalibration); output to a file is never shifted.
    bool print(QPrinter &printer);
    // The same with the given calibration in place of the stored one (the calibration's test
    // print, before its values are saved); still none for output to a file.
    bool print(QPrinter &printer, const Calibration &calibration);
    // Prints without any dialog on the printer this template was last printed on, or on the
    // system's default printer when there is none or it no longer exists (printerNotice() then
    // says so, once per run). No printer installed gives false and errorString()
    // "没有找到默认打印机，无法打印。"; a stopped printer gives false and a message naming it.
    bool printDefault();
    // Set by printDefault when it fell back from a remembered printer; empty otherwise.
    const QString &printerNotice() const { return m_notice; }
    // Writes the report as PDF (text stays text, CJK in WenQuanYi Zen Hei): the prepared pages,
    // or page by page as for print(). No file is left behind on failure.
    bool exportPdf(const QString &path);
    // Renders page `index` (0-based) at the given resolution, white background. A null image
    // for a page index out of range or an image over MaxRenderPixels.
    QImage renderPage(int index, int dpi, bool drawBackground = false) const;
    static constexpr double MaxRenderPixels = 120e6;

    // Shows the prepared report in a modal preview window: zoom, page navigation, print with
    // the print dialog, export to PDF. Prepares first when needed.
    void preview(QWidget *parent = nullptr);

  private:
    ReportTemplate m_template;
    QString m_path;
    mutable QString m_error; // page() may fail while painting
    QString m_notice;
    QHash<QString, DataSet> m_datasets;
    mutable SourceTotalsCache m_sourceTotals; // emptied whenever the template or the data change
    QVariantMap m_variables;
    mutable ReportLayout::Window m_window;
    QDateTime m_now;
    bool m_prepared = false;
    mutable FitReport m_fits;

    bool ensurePrepared();
    bool printPages(QPrinter &printer, const Calibration *calibration);
    ReportLayout::Input layoutInput() const;
    // Hands each page to output in order: the prepared ones, or streamed when not prepared.
    bool forEachPage(const std::function<void(const PreparedPage &)> &output);
};

} // namespace velmora::print
