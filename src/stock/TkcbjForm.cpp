/*
 * Lists the products that have crossed a stock limit in a grid whose cells can be edited. An edit
 * goes first to m_pending, filed by product key, and storePending() carries it from there through
 * StockAlarm to the database. Leaving a row, choosing a list, exporting and closing call
 * storePending(), and the last three give up when it returns false, so new rows or a closed window
 * do not discard a refused value. openList() reads the products; m_kind keeps its choice for the
 * next showing and for the export.
 */
#include "stock/TkcbjForm.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "stock/CatalogueGridColumn.h"
#include "stock/StockTexts.h"
#include "ui/AccessibleNames.h"
#include "ui/ColumnSpec.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenCentre.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

TkcbjForm::TkcbjForm(data::Database &db, QWidget *parent) : QDialog(parent), m_alarm(db)
{
    setObjectName(u"kcbjForm"_s);
    setWindowTitle(u"库存报警查询"_s);
    setModal(true);
    resize(960, 560);

    bjgrid = new ui::DataGrid(this);
    bjgrid->setObjectName(u"bjgrid"_s);
    bjgrid->setAccessibleName(u"库存报警产品"_s);
    QVector<ui::ColumnSpec> specs;
    for (const CatalogueColumn &c : StockAlarm::columns()) {
        ui::ColumnSpec s = gridColumn(c);
        // Number cells refuse text inside their editor; codes and figures are typed with
        // the input method off.
        s.numeric = StockAlarm::isNumberField(c.field);
        s.code = c.field == Catalogue::Code;
        specs.append(s);
    }
    bjgrid->setColumns(specs);
    connect(bjgrid, &ui::DataGrid::cellEdited, this,
            [this](int row, const QString &field, const QVariant &, const QVariant &value) {
                // The edit is filed under the product's key, not its row number, which may mean
                // another product once the rows are replaced. A second edit of the same field
                // overwrites the first, and two fields of one product go out in one store() call.
                const QVariant key = bjgrid->value(row, Catalogue::Key);
                if (!key.isNull())
                    m_pending[key.toLongLong()].insert(field, value);
            });
    connect(bjgrid, &ui::DataGrid::editRefused, this,
            [this](int row, const QString &field, const QString &) { bjgridEditRefused(row, field); });
    connect(bjgrid, &ui::DataGrid::currentRowChanged, this, &TkcbjForm::bjgridCurrentRowChanged);

    // Hidden and left out of the layout; openList() writes the title of the current list into it.
    ptype = new QLabel(this);
    ptype->setObjectName(u"ptype"_s);
    ptype->setAccessibleName(u"报警类型"_s);
    ptype->hide();

    dxbtn = ui::makeButton(u"dxbtn"_s, u"低于下限&D"_s, this);
    gsbtn = ui::makeButton(u"gsbtn"_s, u"高于上限&C"_s, this);
    outbtn = ui::makeButton(u"outbtn"_s, u"导出&Excel "_s, this);
    closebtn = ui::makeButton(u"closebtn"_s, u"关闭 &X"_s, this);
    connect(dxbtn, &QPushButton::clicked, this, &TkcbjForm::dxbtnClick);
    connect(gsbtn, &QPushButton::clicked, this, &TkcbjForm::gsbtnClick);
    connect(outbtn, &QPushButton::clicked, this, &TkcbjForm::outbtnClick);
    connect(closebtn, &QPushButton::clicked, this, &TkcbjForm::closebtnClick);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {dxbtn, gsbtn, outbtn, closebtn})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(bjgrid, 1);
}

TkcbjForm::~TkcbjForm() = default;

void TkcbjForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, such as a restore after minimising; it
    // neither moves the window nor reads the list again.
    if (!event->spontaneous())
        ui::centreOnScreen(this, QGuiApplication::primaryScreen());
    QDialog::showEvent(event);
    // The list chosen last time stays chosen; its products are read again as stock now stands.
    if (!event->spontaneous() && m_kind != StockAlarm::Kind::None)
        openList(m_kind);
}

bool TkcbjForm::storePending()
{
    if (!bjgrid->commitEdit())
        return false;
    // Each product on its own: one refused value keeps only its own product pending.
    while (!m_pending.isEmpty()) {
        // An entry is erased only after its store went through. A refusal ends the loop, leaving
        // that product and the ones not yet reached in m_pending for the next call.
        const auto it = m_pending.cbegin();
        if (!ui::Dialogs::guarded(this, [&] { m_alarm.store(it.key(), it.value()); }))
            return false;
        m_pending.erase(it);
    }
    return true;
}

void TkcbjForm::bjgridCurrentRowChanged(int)
{
    // The result is not needed here: a refused value stays in m_pending and is tried again at the
    // next row change or command.
    if (!m_pending.isEmpty())
        storePending();
}

void TkcbjForm::bjgridEditRefused(int, const QString &field)
{
    // Shown once the editor is closed (the grid holds the signal until then).
    const ui::ColumnSpec *column = bjgrid->column(field);
    ui::Dialogs::instance().warning(this, texts::info(),
                                    texts::notANumber(column ? column->shownTitle() : field));
}

void TkcbjForm::openList(StockAlarm::Kind kind)
{
    if (!storePending())
        return;
    QVector<Product> rows;
    if (!ui::Dialogs::guarded(this, [&] { rows = m_alarm.list(kind); }))
        return;
    // Set only after a successful read, so a failed one leaves the old rows, columns and kind
    // matching each other.
    m_kind = kind;
    const bool below = kind == StockAlarm::Kind::BelowLower;
    bjgrid->setColumnVisible(u"库存下限"_s, below);
    bjgrid->setColumnVisible(u"库存上限"_s, !below);
    ptype->setText(StockAlarm::title(kind));
    bjgrid->setRows(QVector<QVariantMap>(rows.cbegin(), rows.cend()));
}

void TkcbjForm::dxbtnClick()
{
    openList(StockAlarm::Kind::BelowLower);
}

void TkcbjForm::gsbtnClick()
{
    openList(StockAlarm::Kind::AboveUpper);
}

void TkcbjForm::outbtnClick()
{
    if (!storePending())
        return;
    ui::Dialogs::guarded(this, [&] {
        const office::ExportResult result = StockAlarm::exportList(m_kind, bjgrid->rows(), m_exportOptions);
        ui::Dialogs::instance().show(this, result.notice());
    });
}

void TkcbjForm::closebtnClick()
{
    reject();
}

void TkcbjForm::done(int result)
{
    // The close button, Esc and the window's close box all end here; returning before
    // QDialog::done() keeps the window open.
    if (!storePending())
        return;
    QDialog::done(result);
}

} // namespace velmora::stock
