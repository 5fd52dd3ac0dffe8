/*
 * Shows a report's pages one at a time in a modal dialog, with paging, zoom, printing and PDF
 * export. Buttons, page box, keys and zoom list end in setPage or setZoom, which store the new
 * state, pass page and zoom to the page view and then call updateControls to bring the widgets in
 * line. The view keeps only a page index and a zoom, and asks the report for the page each time it
 * measures or paints. Dialog and view hold the report by reference, so it must outlive both.
 */
#include "print/ReportPreview.h"

#include "core/Texts.h"
#include "print/PrinterMemory.h"

#include "print/Report.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

// The sheet being shown: white paper on grey, drawn to scale.
class PreviewPageView : public QWidget {
  public:
    explicit PreviewPageView(const Report &report, QWidget *parent) : QWidget(parent), m_report(report)
    {
        setObjectName(u"pageView"_s);
        setAccessibleName(u"预览页面"_s);
    }

    // Hides QWidget::show() and does not change visibility. The widget sizes itself to the scaled
    // sheet plus margins: A4 at zoom 1.0 and 96 dpi has 3.78 pixels per mm, which gives 793 + 24
    // by 1122 + 24 pixels.
    void show(int page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        const QSizeF mm = sheet();
        resize(int(mm.width() * pixelsPerMm()) + 2 * Margin, int(mm.height() * pixelsPerMm()) + 2 * Margin);
        // Pages of equal size leave resize() without effect, so the repaint has to be asked for.
        update();
    }

    double pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }
    QSizeF sheet() const
    {
        if (const PreparedPage *page = m_report.page(m_page))
            return page->size;
        // A4 portrait in mm, so the view still has a size when there is no page.
        return {210, 297};
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const double s = pixelsPerMm();
        const QSizeF mm = sheet();
        const QRectF paper(Margin, Margin, mm.width() * s, mm.height() * s);
        // The shadow goes first, shifted by 3 pixels; the paper then covers all of it but the
        // right and bottom edges.
        painter.fillRect(paper.translated(3, 3), QColor(60, 60, 60));
        painter.fillRect(paper, Qt::white);
        // A long report lays the page out again when it is not among those kept.
        const PreparedPage *page = m_report.page(m_page);
        // Without a page the sheet stays blank.
        if (!page)
            return;
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        // The clip is set while coordinates are still pixels and keeps objects that overhang the
        // sheet off the grey.
        painter.setClipRect(paper);
        // Must come before scale(), or the margin offset would be multiplied too. From here on the
        // page is drawn in mm from the paper's corner.
        painter.translate(paper.topLeft());
        painter.scale(s, s);
        Report::paintPage(painter, *page, true);
    }

  private:
    // Pixels of grey on each side, the same at every zoom.
    static constexpr int Margin = 12;
    const Report &m_report;
    int m_page = 0;
    double m_zoom = 1.0;
};

namespace {

struct ZoomChoice {
    const char16_t *text;
    double zoom; // 0 = fit width, -1 = whole page
};

// The constructor picks 100% by its index, 2, so a new entry before it means changing that index
// as well.
constexpr ZoomChoice zoomChoices[] = {{u"50%", 0.5},  {u"75%", 0.75}, {u"100%", 1.0}, {u"150%", 1.5},
                                      {u"200%", 2.0}, {u"页宽", 0.0}, {u"整页", -1.0}};

QToolButton *navButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAccessibleName(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

ReportPreview::ReportPreview(Report &report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(u"ReportPreview"_s);
    setWindowTitle(u"打印预览"_s);
    setModal(true);
    // No larger than the screen leaves room for: a 1024 × 768 screen shows it whole.
    QSize size(1000, 760);
    // Each dimension is limited on its own: 1024 × 768 with nothing reserved leaves 1008 × 728, so
    // the dialog becomes 1000 × 728.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
    resize(size);

    auto *bar = new QHBoxLayout;
    m_print = new QPushButton(u"打印(&P)"_s, this);
    m_print->setObjectName(u"printButton"_s);
    m_pdf = new QPushButton(u"导出PDF(&E)"_s, this);
    m_pdf->setObjectName(u"pdfButton"_s);
    m_first = navButton(u"firstButton"_s, u"首页"_s, this);
    m_prev = navButton(u"prevButton"_s, u"上一页"_s, this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(u"pageBox"_s);
    m_pageBox->setAccessibleName(u"页码"_s);
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(u"pageCount"_s);
    m_next = navButton(u"nextButton"_s, u"下一页"_s, this);
    m_last = navButton(u"lastButton"_s, u"末页"_s, this);
    auto *zoomLabel = new QLabel(u"缩放："_s, this);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(u"zoomBox"_s);
    m_zoomBox->setAccessibleName(u"缩放"_s);
    for (const ZoomChoice &z : zoomChoices)
        m_zoomBox->addItem(QString::fromUtf16(z.text), z.zoom);
    zoomLabel->setBuddy(m_zoomBox);
    m_close = new QPushButton(u"关闭(&X)"_s, this);
    m_close->setObjectName(u"closeButton"_s);
    m_print->setAccessibleName(u"打印"_s);
    m_pdf->setAccessibleName(u"导出PDF"_s);
    m_close->setAccessibleName(u"关闭"_s);
    // Push buttons in a dialog are auto-default, so Enter in the page box would otherwise press
    // one of them.
    for (QPushButton *b : {m_print, m_pdf, m_close})
        b->setAutoDefault(false);
    bar->addWidget(m_print);
    bar->addWidget(m_pdf);
    bar->addSpacing(16);
    bar->addWidget(m_first);
    bar->addWidget(m_prev);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCount);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);
    bar->addWidget(m_close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"pageScroll"_s);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PreviewPageView(m_report, m_scroll);
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { setPage(0); });
    connect(m_prev, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setPage(pageCount() - 1); });
    // The box counts from 1, the pages from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    // activated comes only from the user's choice, so setting the index in code does not run
    // zoomChosen and needs its own setZoom call.
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    connect(m_print, &QPushButton::clicked, this, &ReportPreview::printClick);
    connect(m_pdf, &QPushButton::clicked, this, &ReportPreview::pdfClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    m_zoomBox->setCurrentIndex(2);
    setZoom(1.0);
    updateControls();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return m_report.pageCount();
}

// Clamps the index, so callers may pass one page too far: with 5 pages, 5 becomes 4. An empty
// report gives 0. Asking for the page already visible keeps the scroll position and only refreshes
// the controls.
void ReportPreview::setPage(int index)
{
    const int n = pageCount();
    index = n == 0 ? 0 : std::clamp(index, 0, n - 1);
    if (index == m_page && m_view->isVisible())
        return updateControls();
    m_page = index;
    m_view->show(m_page, m_zoom);
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

void ReportPreview::setZoom(double zoom)
{
    // Also catches a zero or negative fit, which a very small window can produce.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_view->show(m_page, m_zoom);
    updateControls();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, such as after minimizing. Together with
    // m_opened this fits the page once and leaves a zoom chosen later alone.
    if (!event->spontaneous() && !m_opened) {
        m_opened = true;
        // A page wider than the window (A4 landscape at 100 %) opens at page width, whole across.
        if (QLayout *l = layout())
            l->activate();
        // Reads the scroll area's size, which is right only because the layout was activated just
        // before. The fit is used only to shrink; a narrower page stays at 100%.
        const double fit = fitZoom(0.0);
        if (fit < m_zoom) {
            m_zoomBox->setCurrentIndex(m_zoomBox->findData(0.0));
            setZoom(fit);
        }
    }
    QDialog::showEvent(event);
}

// Returns the zoom for page width (choice 0) or for the whole page, the smaller of both ratios.
// With a 1000 × 700 scroll area, a 16 pixel bar and 96 dpi, room is 950 × 650; A4 portrait then
// gives 1.20 for the width and 0.58 for the page.
double ReportPreview::fitZoom(double choice) const
{
    const QSizeF mm = m_view->sheet();
    // Avoids dividing by zero and keeps the current zoom.
    if (mm.isEmpty())
        return m_zoom;
    // The view's scale at zoom 1.0, so the quotients below are zoom factors.
    const double perMm = logicalDpiX() / 25.4;
    // Leave room for the scroll bars that a tall page brings, and for the grey margin.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize room = m_scroll->size() - QSize(bar + 34, bar + 34);
    const double fitWidth = room.width() / (mm.width() * perMm);
    const double fitPage = std::min(fitWidth, room.height() / (mm.height() * perMm));
    return choice == 0 ? fitWidth : fitPage;
}

void ReportPreview::zoomChosen(int index)
{
    const double z = m_zoomBox->itemData(index).toDouble();
    if (z > 0)
        return setZoom(z);
    setZoom(fitZoom(z));
}

void ReportPreview::updateControls()
{
    const int n = pageCount();
    // Changing range or value would emit valueChanged and call setPage again from inside the
    // update.
    const QSignalBlocker block(m_pageBox);
    // An empty report shows 0 with nothing to choose.
    m_pageBox->setRange(n == 0 ? 0 : 1, std::max(n, 0));
    m_pageBox->setValue(n == 0 ? 0 : m_page + 1);
    m_pageCount->setText(u"/ %1"_s.arg(n));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    // Also false for an empty report, where m_page is 0 and n is 0.
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
    m_print->setEnabled(n > 0);
    m_pdf->setEnabled(n > 0);
}

void ReportPreview::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // Range and remembered printer go in before the setup dialog opens, so it starts from them.
    printer.setFromTo(1, pageCount());
    PrinterMemory::preselect(printer, PrinterMemory::templateName(m_report.fileName()));
    if (!ui::Dialogs::instance().printSetup(this, printer))
        return;
    if (!m_report.print(printer))
        ui::Dialogs::instance().warning(this, core::texts::info(), m_report.errorString());
}

void ReportPreview::pdfClick()
{
    const QString base = QFileInfo(m_report.fileName()).completeBaseName();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A report file "list.x" suggests "list.pdf" in the documents folder; a report without a file
    // name falls back to a fixed one.
    const QString suggested = QDir(dir).filePath((base.isEmpty() ? u"报表"_s : base) + u".pdf"_s);
    QString path = ui::Dialogs::instance().saveFileName(this, u"导出PDF"_s, suggested, u"PDF 文件 (*.pdf)"_s);
    if (path.isEmpty())
        return;
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    if (!m_report.exportPdf(path))
        ui::Dialogs::instance().warning(this, core::texts::info(), m_report.errorString());
    else
        ui::Dialogs::instance().information(this, core::texts::info(),
                                            u"已导出到 %1"_s.arg(QDir::toNativeSeparators(path)));
}

// Gets only the keys that the focused child left unhandled. Paging needs no bounds check because
// setPage clamps, and Home and End without Ctrl go on to QDialog, as does Escape, which closes the
// dialog.
void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            return setPage(0);
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            return setPage(pageCount() - 1);
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora::print
