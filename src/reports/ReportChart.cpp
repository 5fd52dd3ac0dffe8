/*
 * Draws one set of figures at a time as a Qt chart and gives its picture to the clipboard or a PNG
 * file. setData stores the figures, has rebuild replace every series and axis, and then enables or
 * disables the two buttons. Both click handlers take their picture from image(), which renders the
 * view, so the copy shows what the view holds at that moment. Whether the stored data is empty
 * decides what is drawn, whether the buttons work and whether the handlers do anything.
 */
#include "reports/ReportChart.h"

#include "core/Texts.h"
#include "office/WorkbookExport.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/ImageFile.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

namespace {

QPushButton *chartButton(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *b = ui::makeButton(name, caption, parent);
    // There is nothing to copy or save until setData brings figures.
    b->setEnabled(false);
    return b;
}

} // namespace

ReportChart::ReportChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"reportChart"_s);
    setAccessibleName(u"图表"_s);
    setMinimumWidth(300);

    m_chart = new QChart;
    // Without animation a picture taken straight after setData shows the finished bars, not a
    // frame on the way.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_view = new QChartView(m_chart, this); // owns the chart
    m_view->setObjectName(u"chartView"_s);
    m_view->setAccessibleName(u"图表"_s);
    m_view->setRenderHint(QPainter::Antialiasing);

    m_copy = chartButton(u"copyChartBtn"_s, u"复制图表"_s, this);
    m_save = chartButton(u"saveChartBtn"_s, u"保存图表"_s, this);
    connect(m_copy, &QPushButton::clicked, this, &ReportChart::copyClick);
    connect(m_save, &QPushButton::clicked, this, &ReportChart::saveClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
}

ReportChart::~ReportChart() = default;

void ReportChart::setData(const ChartData &data)
{
    // Stored first, because rebuild and the button states read m_data and not the argument.
    m_data = data;
    rebuild();
    m_copy->setEnabled(!m_data.isEmpty());
    m_save->setEnabled(!m_data.isEmpty());
}

void ReportChart::rebuild()
{
    // removeAllSeries deletes the series, but removeAxis hands the axis back to the caller, hence
    // the delete. With the series gone first, no series is still attached to a deleted axis.
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_chart->setTitle(m_data.title);
    if (m_data.isEmpty())
        return;

    auto *values = new QValueAxis;
    values->setTitleText(m_data.valueName);
    values->setLabelFormat(u"%.0f"_s);
    auto *categories = new QBarCategoryAxis;
    // Both ends start at 0 so that the axis keeps the zero line: values from 50 to 80 give 0 to
    // 80, values from -30 to -10 give -30 to 0.
    double low = 0;
    double high = 0;
    for (const ChartData::Series &s : m_data.series)
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }

    if (m_data.kind == ChartData::Kind::Bars) {
        // A horizontal bar chart draws its first category at the bottom: the largest goes last.
        auto *series = new QHorizontalBarSeries;
        auto *set = new QBarSet(m_data.valueName);
        QStringList names;
        // Bars show the first series only. The data must hold a series, and a category for each of
        // its values, since names and values are paired by index.
        const ChartData::Series &bars = m_data.series.constFirst();
        for (qsizetype i = bars.values.size() - 1; i >= 0; --i) {
            *set << bars.values.at(i);
            names << m_data.categories.at(i);
        }
        series->append(set);
        m_chart->addSeries(series);
        categories->append(names);
        // Series and axes have to be in the chart before attachAxis can join them.
        m_chart->addAxis(categories, Qt::AlignLeft);
        m_chart->addAxis(values, Qt::AlignBottom);
        series->attachAxis(categories);
        series->attachAxis(values);
        // The legend would only repeat the value axis title. A later line chart sets its
        // visibility again.
        m_chart->legend()->hide();
    } else {
        categories->append(m_data.categories);
        m_chart->addAxis(categories, Qt::AlignBottom);
        m_chart->addAxis(values, Qt::AlignLeft);
        for (const ChartData::Series &s : m_data.series) {
            auto *line = new QLineSeries;
            line->setName(s.name);
            line->setPointsVisible(true); // one month alone is still seen
            // A category axis centres category i at x = i, so the index puts each value over its
            // month: the third one lies at x = 2.
            for (qsizetype i = 0; i < s.values.size(); ++i)
                line->append(double(i), s.values.at(i));
            m_chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(values);
        }
        m_chart->legend()->setVisible(m_data.series.size() > 1);
    }
    // The ends are equal only when every value is 0; the range then becomes 0 to 1 instead of
    // having no height. applyNiceNumbers afterwards moves the ends to round figures.
    values->setRange(low, high > low ? high : low + 1);
    values->applyNiceNumbers();
}

QImage ReportChart::image() const
{
    QSize size = m_view->size();
    // Each side is raised on its own: a view of 90 × 700 gives a picture of 480 × 700.
    if (!m_view->isVisible() || size.width() < 100 || size.height() < 100)
        size = size.expandedTo(QSize(480, 360));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The white also fills the borders left when the
    // picture's proportions differ from the view's, as render keeps the aspect ratio.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void ReportChart::copyClick()
{
    // The button is disabled then, but the slot is public and can be called directly.
    if (m_data.isEmpty())
        return;
    QApplication::clipboard()->setImage(image());
}

void ReportChart::saveClick()
{
    if (m_data.isEmpty())
        return;
    const QString start = QDir(office::WorkbookExport::defaultFolder()).filePath(m_data.title + u".png"_s);
    QString path = ui::Dialogs::instance().saveFileName(this, u"保存图表"_s, start, u"PNG 图片 (*.png)"_s);
    if (path.isEmpty())
        return;
    // "chart" becomes "chart.png", while "chart.PNG" stays as typed.
    if (!path.endsWith(u".png"_s, Qt::CaseInsensitive))
        path += u".png"_s;
    try {
        ui::writePngFile(image(), path);
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().warning(this, core::texts::info(),
                                        u"图表无法保存到 "_s + QDir::toNativeSeparators(path) + u"\n"_s +
                                            e.message());
    }
}

} // namespace velmora::reports
