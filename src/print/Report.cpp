#include "print/Report.h"

#include "core/OutputFile.h"
#include "core/Texts.h"
#include "core/UserError.h"

#include "print/PrinterCalibration.h"
#include "print/PrinterMemory.h"
#include "print/Renderer.h"
#include "print/ReportLayout.h"
#include "print/ReportPreview.h"
#include "print/TemplateXml.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <functional>
#include <limits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

QPageSize pageSizeOf(const PreparedPage &page)
{
    // ExactMatch keeps odd form sizes as they are; a fuzzy match could replace one with a standard
    // size close to it.
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// A sheet wider than tall goes to the printer as a portrait sheet turned to landscape, which is
// how laser printers take A5 or A4 landscape. A form fed as drawn (continuous paper, a label
// roll) must arrive as a page of exactly its size and upright: turned, the printer would print
// across several forms.
QPageLayout printerLayoutOf(const PreparedPage &page)
{
    if (page.feed == PaperFeed::Form)
        return QPageLayout(pageSizeOf(page), QPageLayout::Portrait, QMarginsF());
    const bool landscape = page.size.width() > page.size.height();
    // A 210 x 148 mm page becomes a 148 x 210 mm sheet in Landscape orientation, whose full area
    // is 210 x 148 mm again, so painting needs no rotation of its own.
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Moves a painter from page to page of a printer or a PDF: it begins on the first page and turns
// to a new one for each further page, giving the device a page's own size whenever it differs
// from the last one's (mixed sizes in one job).
class PageTurner {
  public:
    using SetSize = std::function<void(const PreparedPage &)>;
    PageTurner(QPagedPaintDevice &device, QPainter &painter, SetSize setSize)
        : m_device(device), m_painter(painter), m_setSize(std::move(setSize))
    {
    }

    // False when the painter cannot begin on the device.
    bool turnTo(const PreparedPage &page)
    {
        if (!m_started) {
            m_setSize(page);
            if (!m_painter.begin(&m_device))
                return false;
            m_started = true;
        } else {
            if (page.size != m_lastSize)
                m_setSize(page);
            m_device.newPage();
        }
        m_lastSize = page.size;
        return true;
    }
    bool started() const { return m_started; }

  private:
    QPagedPaintDevice &m_device;
    QPainter &m_painter;
    SetSize m_setSize;
    bool m_started = false;
    QSizeF m_lastSize;
};

} // namespace

// The old template goes before the new one is read, so a failed load leaves an empty template with
// the new path and an error, not the previous report. Bound data sets and variables survive.
bool Report::load(const QString &path)
{
    clear();
    m_path = path;
    bool missing = false;
    QString error;
    ReportTemplate t = TemplateXml::readFile(path, &error, &missing);
    if (!error.isEmpty()) {
        m_error = u"报表模板“%1”无法读取：%2"_s.arg(QDir::toNativeSeparators(path), error);
        return false;
    }
    m_template = std::move(t);
    return true;
}

void Report::setTemplate(ReportTemplate tmpl, const QString &path)
{
    clear();
    m_template = std::move(tmpl);
    m_path = path;
    // A template that brings its own base directory keeps it; otherwise the directory of the given
    // path is used.
    if (m_template.baseDir.isEmpty() && !path.isEmpty())
        m_template.baseDir = QFileInfo(path).absolutePath();
}

void Report::clear()
{
    m_template = {};
    m_sourceTotals.clear();
    m_path.clear();
    m_error.clear();
    m_window = {};
    m_fits.clear();
    m_prepared = false;
}

ReportObject *Report::findObject(const QString &name)
{
    // The caller gets a pointer it can write through, so the pages are marked stale up front, even
    // if the name turns out to be unknown. A write through a pointer kept from before prepare()
    // goes unnoticed: fetch the object again for each change.
    m_prepared = false;
    return m_template.findObject(name);
}

bool Report::setText(const QString &name, const QString &text)
{
    ReportObject *o = findObject(name);
    if (o)
        o->text = text;
    // The pointer converts to bool: false means the template has no object of that name and
    // nothing was changed.
    return o;
}

bool Report::setPicture(const QString &name, const QImage &image)
{
    ReportObject *o = findObject(name);
    if (o)
        o->image = image;
    return o;
}

bool Report::setVisible(const QString &name, bool visible)
{
    ReportObject *o = findObject(name);
    if (o)
        o->visible = visible;
    return o;
}

void Report::bindDataset(const QString &name, const QVector<QVariantMap> &rows, const QStringList &columns)
{
    bindDataset(name, DataSet{columns, rows, {}});
}

void Report::bindDataset(const QString &name, const DataSet &data)
{
    m_datasets.insert(name, data);
    m_sourceTotals.clear();
    m_prepared = false;
}

void Report::unbindDataset(const QString &name)
{
    m_datasets.remove(name);
    m_sourceTotals.clear();
    m_prepared = false;
}

qint64 Report::readSource(const QString &name, const DataSet::RowSink &see)
{
    return ReportLayout::readSource(layoutInput(), name, see);
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name, value);
    m_prepared = false;
}

QVariant Report::variable(const QString &name) const
{
    // A value set by setVariable() wins over the template's declaration, even if it is null. With
    // neither, the result is an invalid QVariant.
    auto it = m_variables.constFind(name);
    if (it != m_variables.constEnd())
        return it.value();
    for (const VariableDecl &v : m_template.variables)
        if (v.name == name)
            return v.value;
    return {};
}

bool Report::prepare()
{
    m_error.clear();
    const bool ok = ReportLayout::layOut(layoutInput(), 0, MaxKeptPages, &m_window, &m_error);
    m_prepared = ok;
    return ok;
}

const PreparedPage *Report::page(int index) const
{
    if (!m_prepared || index < 0 || index >= m_window.total)
        return nullptr;
    const int kept = int(m_window.pages.size());
    if (index < m_window.first || index >= m_window.first + kept) {
        // A window ahead of the page asked for, with a few before it: the preview pages on.
        constexpr int Window = 60;
        const int from = std::max(0, index - Window / 6);
        ReportLayout::Input in = layoutInput();
        in.fits = nullptr;
        ReportLayout::Window fresh;
        QString error;
        // Called from painting: a data source that fails (the database gone) shows no page
        // rather than throwing through the event loop.
        try {
            if (!ReportLayout::layOut(in, from, Window, &fresh, &error, m_window.total))
                return nullptr;
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
            return nullptr;
        }
        m_window = std::move(fresh);
        if (index < m_window.first || index >= m_window.first + int(m_window.pages.size()))
            return nullptr;
    }
    return &m_window.pages[index - m_window.first];
}

ReportLayout::Input Report::layoutInput() const
{
    ReportLayout::Input in;
    in.tmpl = &m_template;
    in.datasets = &m_datasets;
    in.variables = &m_variables;
    in.now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    in.maxPages = MaxPreparedPages;
    in.maxBytes = MaxPreparedBytes;
    in.fits = &m_fits;
    in.sourceTotals = &m_sourceTotals;
    return in;
}

bool Report::forEachPage(const std::function<void(const PreparedPage &)> &output)
{
    m_error.clear();
    if (m_prepared && m_window.complete) {
        for (const PreparedPage &page : std::as_const(m_window.pages))
            output(page);
        return true;
    }
    // Prepared but not kept whole: one pass, the page count known. Printing from the preview
    // reads the rows again; a source that fails ends the output with its message.
    if (m_prepared) {
        try {
            return ReportLayout::stream(
                layoutInput(), m_window.total, [&output](PreparedPage &&page) { output(page); }, &m_error);
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
            return false;
        }
    }
    // Not prepared: page by page, so a long statement prints in the memory of one page.
    return ReportLayout::stream(
        layoutInput(), [&output](PreparedPage &&page) { output(page); }, &m_error);
}

bool Report::ensurePrepared()
{
    return m_prepared || prepare();
}

void Report::paintPage(QPainter &painter, const PreparedPage &page, bool drawBackground, TextCache *cache)
{
    if (drawBackground)
        Renderer::paintBackground(painter, page.background, page.size);
    ObjectPainter objects(painter, cache);
    for (const PlacedObject &o : page.objects) {
        if (o.kind() == ObjectKind::Text)
            objects.paintText(*o.source, o.rect(), o.text(), o.fontSize);
        else
            objects.paintObject(o.object());
    }
}

bool Report::print(QPrinter &printer)
{
    return printPages(printer, nullptr);
}

bool Report::print(QPrinter &printer, const Calibration &calibration)
{
    return printPages(printer, &calibration);
}

bool Report::printPages(QPrinter &printer, const Calibration *chosen)
{
    const bool native = printer.outputFormat() == QPrinter::NativeFormat;
    if (native) {
        // A stopped queue would take the job and print nothing; say so before anything counts as
        // printed.
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        if (!info.isNull() && info.state() == QPrinter::Error) {
            m_error = u"打印机“%1”已停止，无法打印。请在系统的打印机设置中恢复它后再打印。"_s.arg(
                printer.printerName());
            return false;
        }
    }
    int from = 1, to = std::numeric_limits<int>::max();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        if (printer.toPage() > 0)
            to = printer.toPage();
    }
    printer.setFullPage(true);
    // The job's name in the printer's queue.
    if (printer.docName().isEmpty())
        printer.setDocName(m_template.title.isEmpty() ? PrinterMemory::templateName(m_path)
                                                      : m_template.title);
    // A real printer gets its calibration; a file printed to is the page as designed.
    const Calibration calibration = !native  ? Calibration{}
                                    : chosen ? *chosen
                                             : PrinterCalibration::load(printer.printerName());
    QPainter painter;
    TextCache texts;
    PageTurner pages(printer, painter,
                     [&](const PreparedPage &page) { printer.setPageLayout(printerLayoutOf(page)); });
    bool seen = false, failed = false;
    const bool ok = forEachPage([&](const PreparedPage &page) {
        seen = true;
        if (failed || page.number < from || page.number > to)
            return;
        if (!pages.turnTo(page)) {
            failed = true;
            return;
        }
        painter.save();
        const double scale = printer.resolution() / 25.4;
        painter.scale(scale, scale);
        paintPage(painter, calibration.isIdentity() ? page : calibrated(page, calibration), false, &texts);
        painter.restore();
    });
    const bool started = pages.started();
    if (started)
        painter.end();
    if (!ok)
        return false;
    if (failed || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        m_error = u"无法开始打印，请检查打印机。"_s;
        return false;
    }
    if (!seen) {
        m_error = u"报表没有内容，无法打印。"_s;
        return false;
    }
    if (!started) {
        m_error = u"打印范围内没有页面。"_s;
        return false;
    }
    if (native)
        PrinterMemory::remember(PrinterMemory::templateName(m_path), printer.printerName());
    return true;
}

bool Report::printDefault()
{
    const PrinterMemory::Choice choice = PrinterMemory::choose(PrinterMemory::templateName(m_path));
    // Stored before the printer is checked, so the notice is available even when printing then
    // fails.
    m_notice = choice.notice;
    const QPrinterInfo info = QPrinterInfo::printerInfo(choice.printerName);
    if (choice.printerName.isEmpty() || info.isNull()) {
        m_error = u"没有找到默认打印机，无法打印。"_s;
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return print(printer);
}

bool Report::exportPdf(const QString &path)
{
    // Written beside the target and put in place only when complete and on disk: a full disk or
    // a target that is no regular file is reported, and an older file of that name stays.
    std::optional<core::OutputFile> output;
    try {
        output.emplace(path);
        output->device();
    } catch (const core::UserError &e) {
        m_error = e.message();
        return false;
    }
    bool started = false, failed = false, ok = false;
    {
        QPdfWriter writer(&output->device());
        writer.setCreator(u"Velmora"_s);
        writer.setTitle(m_template.title.isEmpty() ? QFileInfo(m_path).completeBaseName() : m_template.title);
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF());
        const double scale = writer.resolution() / 25.4;
        QPainter painter;
        TextCache texts;
        PageTurner pages(writer, painter,
                         [&](const PreparedPage &page) { writer.setPageSize(pageSizeOf(page)); });
        ok = forEachPage([&](const PreparedPage &page) {
            if (failed)
                return;
            if (!pages.turnTo(page)) {
                failed = true;
                return;
            }
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, page, false, &texts);
            painter.restore();
        });
        started = pages.started();
        if (started)
            painter.end();
    }
    if (ok && !failed && started) {
        try {
            output->commit();
            return true;
        } catch (const core::UserError &e) {
            m_error = e.message();
            return false;
        }
    }
    // Nothing half-written takes the name asked for (the temporary file goes with `output`).
    if (failed)
        m_error = core::OutputFile::failure(path, u"PDF 文件没有写完"_s);
    else if (ok)
        m_error = u"报表没有内容，无法导出。"_s;
    return false;
}

QImage Report::renderPage(int index, int dpi, bool drawBackground) const
{
    const PreparedPage *shown = dpi > 0 && dpi <= 1200 ? this->page(index) : nullptr;
    if (!shown)
        return {};
    const PreparedPage &page = *shown;
    const double scale = dpi / 25.4;
    const double w = std::max(1.0, std::round(page.size.width() * scale));
    const double h = std::max(1.0, std::round(page.size.height() * scale));
    if (w * h > MaxRenderPixels)
        return {};
    QImage image(QSize(int(w), int(h)), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    paintPage(painter, page, drawBackground);
    return image;
}

void Report::preview(QWidget *parent)
{
    if (!ensurePrepared())
        ui::Dialogs::instance().warning(parent, core::texts::info(), m_error);
    ReportPreview dialog(*this, parent);
    dialog.exec();
}

} // namespace velmora::print
