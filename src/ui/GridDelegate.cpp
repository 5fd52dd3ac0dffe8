/*
 * Draws grid cells and runs their editors, taking the column rules from the model. An edited cell
 * goes through createEditor and setEditorData, and its text comes back through setModelData once a
 * commit is signalled. Plain Enter is passed out as enterPressed instead of being committed here;
 * list openings, picks and "..." presses reach the window through callbacks and signals. Painting
 * and mouse handling share ellipsisRect and showsEllipsis, so the drawn button and the area that
 * reacts to a click agree.
 */
#include "ui/GridDelegate.h"

#include "ui/EllipsisEditor.h"
#include "ui/NumberFormat.h"
#include "ui/PickListEditor.h"
#include "ui/RowTableModel.h"
#include "ui/WidthValidator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

// Either callback may be empty, as it is tested before each call. The model is not owned and is
// used without a null check, so it must outlive the delegate.
GridDelegate::GridDelegate(RowTableModel *model, std::function<void(int, int)> opening,
                           std::function<void(int, int)> ellipsis, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_opening(std::move(opening)),
      m_ellipsis(std::move(ellipsis))
{
}

// Qt declares this const, which is why m_openEditor is mutable and the lambdas cast const away to
// emit signals. The pick list is tested first: a column with both a pick list and an ellipsis gets
// the combo box.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    const ColumnSpec &col = m_model->column(index.column());
    const int row = index.row();
    const int column = index.column();
    // A screen reader names the open editor by its column.
    const QString name = col.shownTitle().remove(u'|').simplified().remove(u' ');
    if (col.hasPickList()) {
        auto *combo = new PickListEditor(parent);
        combo->setObjectName(u"pickListEditor"_s);
        combo->setAccessibleName(name);
        combo->setEditable(col.freeText);
        // A combo box has an inner line edit only while it is editable, so a column without free
        // text gives null here.
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
        combo->addItems(col.pickList);
        m_openEditor = combo;
        // A value picked from the list counts at once, so the window can fill the row
        // (fees for a size) while the editor is still open.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { Q_EMIT const_cast<GridDelegate *>(this)->picked(combo); });
        // Must follow setEditable: the inner line edit exists only from then on, and setLatinInput
        // looks for it among the children.
        setLatinInput(combo, col.latinInput());
        // The column is read again after m_opening has run, so a list the callback has just
        // changed is the one returned. Row and column are captured by value and stay those of the
        // cell the editor was made for.
        combo->setOpening([this, row, column] {
            if (m_opening)
                m_opening(row, column);
            return m_model->column(column).pickList;
        });
        return combo;
    }
    if (col.ellipsis) {
        auto *editor = new EllipsisEditor(parent);
        editor->setObjectName(u"ellipsisEditor"_s);
        setLatinInput(editor, col.latinInput());
        editor->setFieldName(name);
        m_openEditor = editor;
        connect(editor, &EllipsisEditor::buttonClicked, this, [this, editor, row, column] {
            // Close the editor first: the window fills the row, and an editor closing
            // afterwards would write its stale text over the picked value.
            Q_EMIT const_cast<GridDelegate *>(this)->commitData(editor);
            // NoHint keeps the view from opening a neighbouring editor. After this only row and
            // column are used, because a closed editor is up for deletion.
            Q_EMIT const_cast<GridDelegate *>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (m_ellipsis)
                m_ellipsis(row, column);
        });
        return editor;
    }
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(u"cellEditor"_s);
    edit->setAccessibleName(name);
    edit->setFrame(false);
    // The cell's own value goes into the numeric test along with the column, so the input mode is
    // settled anew for each editor opened.
    setLatinInput(edit, m_model->isNumericColumn(column, index.data(Qt::EditRole)) || col.code);
    WidthValidator::install(edit, col.field, col.maxLength);
    m_openEditor = edit;
    return edit;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The edit role is used both here and in setModelData, so the editor is filled from the value
    // meant for editing and not from the display text.
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<PickListEditor *>(editor))
        combo->setText(text);
    else if (auto *ellipsis = qobject_cast<EllipsisEditor *>(editor))
        ellipsis->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
}

// An editor of an unknown type leaves the model untouched; going on would overwrite the cell with
// an empty text.
void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QString text;
    if (auto *combo = qobject_cast<PickListEditor *>(editor))
        text = combo->text();
    else if (auto *ellipsis = qobject_cast<EllipsisEditor *>(editor))
        text = ellipsis->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        text = edit->text();
    else
        return;
    model->setData(index, text, Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    // The whole cell is covered, including the painted "..." button, since the ellipsis editor
    // brings a button of its own.
    editor->setGeometry(option.rect);
}

void GridDelegate::setLatinInput(QWidget *editor, bool latin)
{
    // Sets both states, so a call with latin = false turns the input method back on and clears the
    // hints. The inner line edits need it too, because they hold the keyboard focus, not the
    // widget around them.
    const auto apply = [latin](QWidget *w) {
        w->setAttribute(Qt::WA_InputMethodEnabled, !latin);
        w->setInputMethodHints(latin ? Qt::ImhPreferLatin | Qt::ImhNoPredictiveText : Qt::ImhNone);
    };
    apply(editor);
    for (QLineEdit *inner : editor->findChildren<QLineEdit *>())
        apply(inner);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Qt's own Enter handling commits later through a queued call, after the key has
    // already moved the grid on: the cell moved two columns, and a message shown for the
    // value found its editor gone. The grid does it once, in order.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        // Both the main and the keypad Enter count, also with Shift. With Ctrl or Alt the key goes
        // on to Qt's handling.
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Returning true keeps the key from the editor and from Qt, so nothing is committed or
            // closed unless the receiver of this signal does it.
            Q_EMIT enterPressed(editor);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Qt commits and closes the editor in here; the grid asks why the focus went.
        const QScopedValueRollback<std::optional<Qt::FocusReason>> leaving(
            m_focusOutReason, static_cast<QFocusEvent *>(event)->reason());
        // The return stays inside this block so that the reason is still set while the base class
        // works. On leaving, the former value comes back, so focusOutReason() is empty again
        // outside a focus change.
        return QStyledItemDelegate::eventFilter(object, event);
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Takes 18 pixels at the right end, or half of a narrower cell, and leaves one pixel free at the
// top, right and bottom. QRect::right() is left + width - 1: a cell at 0,0 of 100 x 20 gives x =
// 99 - 18 + 1 = 82 and width 17, so columns 82 to 98 and rows 1 to 18.
QRect GridDelegate::ellipsisRect(const QRect &cell)
{
    const int w = std::min(18, cell.width() / 2);
    return {cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2};
}

// A read-only cell in an ellipsis column has no button: its text gets the full width and clicks on
// it are handled as in other cells.
bool GridDelegate::showsEllipsis(const QModelIndex &index) const
{
    return m_model->column(index.column()).ellipsis && (index.flags() & Qt::ItemIsEditable);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // Work on a copy: opt is narrowed and recoloured for the style, while option.rect is still
    // needed as the full cell for the background, frame and button.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QColor rowColour = m_model->rowBackground(index.row());
    const bool selected = opt.state & QStyle::State_Selected;
    const bool ellipsis = showsEllipsis(index);
    // The text area ends just before the button: with the button starting at 82, its last column
    // is 81. This has to come before the figure is fitted below, which measures the narrowed area.
    if (ellipsis)
        opt.rect.setRight(ellipsisRect(option.rect).left() - 1);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Texts may be elided; a figure shows whole or as "###", never with digits missing.
    if (!opt.text.isEmpty() && m_model->isNumericColumn(index.column(), index.data(Qt::EditRole))) {
        opt.textElideMode = Qt::ElideNone;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // The style keeps this margin free on both sides of the text, so it is taken off twice: a
        // text area of 60 with a focus margin of 2 gives 60 - 2 * 3 = 54 pixels for the figure.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        opt.text = NumberFormat::fitted(opt.text, opt.fontMetrics, text.width() - 2 * margin);
    }

    // A coloured row keeps its colour when selected; a frame marks the selection.
    if (selected && rowColour.isValid()) {
        // With the selected state left on, the style would paint its highlight over the row
        // colour.
        opt.state &= ~QStyle::State_Selected;
        opt.backgroundBrush = rowColour;
    }
    // The style fills only the narrowed rectangle, so the strip around the button is filled here
    // first, with the palette's base colour when the cell has no brush.
    if (ellipsis)
        painter->fillRect(option.rect, opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush
                                                                                  : option.palette.base());
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    if (selected && rowColour.isValid()) {
        painter->save();
        const QColor mark = option.palette.color(QPalette::Highlight);
        const QRect r = option.rect;
        const auto *view = qobject_cast<const QAbstractItemView *>(widget);
        // With whole rows selected, two-pixel bars at top and bottom join from cell to cell into
        // one band; in a cell 20 high they take rows 0-1 and 18-19. Otherwise the cell gets a full
        // frame, inset by one so that the two-pixel pen stays inside it.
        if (view && view->selectionBehavior() == QAbstractItemView::SelectRows) {
            painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), mark);
            painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), mark);
        } else {
            painter->setPen(QPen(mark, 2));
            painter->drawRect(r.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

    // Drawn last so that the selection frame does not run across the button. Its place comes from
    // option.rect, as opt.rect has already been shortened.
    if (ellipsis) {
        QStyleOptionButton button;
        button.rect = ellipsisRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.text = u"..."_s;
        button.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    // Press and double click on the button are swallowed as well, but the callback waits for the
    // release, so pressing and letting go runs it once. Other mouse buttons, and clicks beside it,
    // go on to Qt.
    if (showsEllipsis(index) &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            ellipsisRect(option.rect).contains(mouse->position().toPoint())) {
            if (event->type() == QEvent::MouseButtonRelease && m_ellipsis)
                m_ellipsis(index.row(), index.column());
            return true; // the button takes the click; no editor opens under it
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace velmora::ui
