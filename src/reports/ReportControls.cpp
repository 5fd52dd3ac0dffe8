/*
 * Turns report column descriptions into grid columns and arranges a report window's filters,
 * buttons, grid and chart. gridColumns makes the grid's specs, showSums later fills the footers
 * those specs leave empty, and shownColumns goes back from the grid to the report's columns; all
 * three match columns by field name. FilterPanel gathers label and box pairs between build and
 * finish. The chart's placing stays active after the window is built, through an event filter that
 * lives as long as the window.
 */
#include "reports/ReportControls.h"

#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FilterField.h"
#include "ui/NumberFormat.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports::controls {

namespace {

// Room for what the columns usually hold: a date, a note number, a name.
int widthOf(const ReportColumn &c)
{
    static const QHash<QString, int> widths = {
        {u"日期"_s, 86},      {u"日期2"_s, 86},    {u"送货单号"_s, 100}, {u"单据编号"_s, 120},
        {u"客户名称"_s, 150}, {u"供应商"_s, 150},  {u"名称"_s, 120},     {u"规格型号"_s, 110},
        {u"备注"_s, 120},     {u"送货车牌"_s, 90}, {u"仓库名称"_s, 80},  {u"工号"_s, 60},
    };
    // A field listed above keeps its width even when it is a number; otherwise numbers get 70
    // pixels and texts 90.
    return widths.value(c.field, c.number ? 70 : 90);
}

// Turns a window's result splitter with the window's width.
class ChartPlacer : public QObject {
  public:
    // The window is the QObject parent, so it deletes the placer with itself and nobody else has
    // to hold it.
    ChartPlacer(QWidget *window, QSplitter *split)
        : QObject(window), m_window(window), m_split(split), m_chart(split->widget(1))
    {
        window->installEventFilter(this);
        if (m_chart)
            m_chart->installEventFilter(this);
        // Places once straight away, so the orientation is right before the first event arrives.
        place();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a resize or a showing asks for a look at the splitter: while the window is being
        // taken down (other events), the splitter may be half gone already.
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show) {
            // The chart counts only when it is shown, not when it is resized: dragging the
            // splitter handle resizes the chart, and answering that would work against the user's
            // drag.
            if ((watched == m_window && m_window) || (watched == m_chart && m_chart && type == QEvent::Show))
                place();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void place()
    {
        if (!m_split || !m_window)
            return;
        // A width of exactly 1400 is already wide; 1399 puts the chart below.
        const Qt::Orientation wanted = m_window->width() >= WideWindow ? Qt::Horizontal : Qt::Vertical;
        if (m_split->orientation() != wanted)
            m_split->setOrientation(wanted);
        // A chart shown again, or turned, gets its share back: a splitter leaves a widget that
        // was hidden at nothing.
        QWidget *chart = m_split->widget(1);
        // A hidden chart has no share to restore. The orientation is already set by now, so it is
        // right when the chart is shown again.
        if (!chart || chart->isHidden())
            return;
        const QList<int> sizes = m_split->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // The least share is measured along the splitter: the chart's own minimum width when
        // beside the grid, 160 pixels of height when below it.
        const int least = wanted == Qt::Horizontal ? chart->minimumSizeHint().width() : 160;
        // Sizes that leave the chart enough are kept, so the user's own division survives a
        // resize. Otherwise the grid gets three fifths: 1001 pixels become 600 and 401, the
        // subtraction giving the rounding rest to the chart. A total of 0 leaves nothing to
        // divide.
        if (total > 0 && sizes.value(1) < least)
            m_split->setSizes({total * 3 / 5, total - total * 3 / 5});
    }

    // QPointers turn null when their widget is destroyed, which the checks in place() and
    // eventFilter() rely on.
    QPointer<QWidget> m_window;
    QPointer<QSplitter> m_split;
    QPointer<QWidget> m_chart;
};

} // namespace

void fitToWindow(ui::DataGrid *grid)
{
    grid->setColumnsFitView(true);
}

void placeChart(QWidget *window, QSplitter *split)
{
    new ChartPlacer(window, split);
}

void layOutWindow(QWidget *window, const QList<QWidget *> &top, const QList<QWidget *> &commands,
                  QWidget *close, QWidget *body)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QWidget *w : commands)
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    for (QWidget *w : top)
        layout->addWidget(w);
    layout->addLayout(buttons);
    layout->addWidget(body, 1);
}

void fillOnDemand(ui::FilterField *field, QWidget *window, std::function<QStringList()> values)
{
    // Runs when the list is read, not here, so window and whatever values refers to must still
    // exist then. The nullopt tells a failed read from a successful one that found no values.
    field->setItemSource([window, values]() -> std::optional<QStringList> {
        QStringList items;
        if (!ui::Dialogs::guarded(window, [&] { items = values(); }))
            return std::nullopt;
        return items;
    });
}

QVector<ui::ColumnSpec> gridColumns(const QVector<ReportColumn> &columns)
{
    const QColor red(Qt::red);
    QVector<ui::ColumnSpec> specs;
    for (const ReportColumn &c : columns) {
        ui::ColumnSpec s;
        s.field = c.field;
        s.title = c.title;
        s.width = widthOf(c);
        s.readOnly = true;
        s.numeric = c.number;
        if (c.footer != ReportColumn::Footer::None) {
            s.footer = ui::ColumnSpec::Footer::Text;
            // A sum column starts with an empty footer, which showSums fills once the sums are
            // known.
            s.footerText = c.footer == ReportColumn::Footer::Text ? c.footerText : QString();
            s.footerColor = red;
            s.footerAlign = Qt::AlignRight | Qt::AlignVCenter;
        }
        specs.append(s);
    }
    return specs;
}

void showSums(ui::DataGrid *grid, const QVector<ReportColumn> &columns, const ReportSums &sums)
{
    for (const ReportColumn &c : columns) {
        if (c.footer != ReportColumn::Footer::Sum)
            continue;
        const ui::ColumnSpec *spec = grid->column(c.field);
        // A field missing from sums gives an invalid QVariant, so its footer is emptied rather
        // than showing 0 or the sum of an earlier result.
        const QVariant sum = sums.value(c.field);
        grid->setFooterText(c.field, spec && sum.isValid() && !sum.isNull()
                                         ? ui::NumberFormat::display(sum.toDouble(), *spec)
                                         : QString());
    }
}

QVector<ReportColumn> shownColumns(const ui::DataGrid *grid, const QVector<ReportColumn> &columns)
{
    QVector<ReportColumn> shown;
    // The outer loop runs over the grid's columns, which gives the result their order; a grid
    // column with no matching report column is left out.
    for (const ui::ColumnSpec &spec : grid->columns()) {
        if (!grid->isColumnVisible(spec.field))
            continue;
        for (const ReportColumn &c : columns)
            if (c.field == spec.field) {
                ReportColumn column = c;
                column.title = spec.shownTitle();
                shown.append(column);
                break;
            }
    }
    return shown;
}

// Must run before place and finish, which use the grid layout and panel set here.
void FilterPanel::build(QWidget *panel, int nameWidth)
{
    m_panel = panel;
    m_nameWidth = nameWidth;
    m_grid = new QGridLayout(panel);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(4);
}

ui::FilterField *FilterPanel::place(int row, int col, bool date, const QString &editName,
                                    const QString &buttonName, const QString &label, QLineEdit *&edit,
                                    QToolButton *&button)
{
    // add sets edit and button, so it has to come before the lines that use them.
    ui::FilterField *field = m_fields.add(date ? ui::FilterField::Mode::Date : ui::FilterField::Mode::List,
                                          editName, buttonName, label, m_panel, edit, button);
    if (date) {
        // Dates are typed in figures: no Chinese input method in the way.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    }
    field->setMinimumWidth(date ? 120 : m_nameWidth);
    auto *l = new QLabel(label, m_panel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(edit);
    // Each pair takes two layout columns: the pair at col 1 has its label in column 2 and its box
    // in column 3.
    m_grid->addWidget(l, row, col * 2);
    m_grid->addWidget(field, row, col * 2 + 1);
    // Keeps the highest column count seen, so pairs may be placed in any order.
    m_columns = std::max(m_columns, col + 1);
    return field;
}

void FilterPanel::finish()
{
    // This is the empty layout column after the last pair: with three pairs across, boxes end in
    // column 5 and column 6 stretches, keeping the pairs together at the left.
    m_grid->setColumnStretch(m_columns * 2, 1);
}

ui::FilterField *FilterPanel::field(const QString &editName) const
{
    return m_fields.field(editName);
}

void FilterPanel::markListsStale() const
{
    m_fields.markListsStale();
}

} // namespace velmora::reports::controls
