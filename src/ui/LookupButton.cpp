/*
 * A drop-down button that sits inside a line edit and fills it from a popup list. attachTo makes
 * the box its parent and watches the box's resizes to stay at the right edge. A picked value goes
 * into the box first and is then emitted, so receivers can already read it there.
 */
#include "ui/LookupButton.h"

#include "ui/ListPopup.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

LookupButton::LookupButton(QWidget *parent) : QToolButton(parent), m_popup(new ListPopup(this))
{
    setArrowType(Qt::DownArrow);
    setFixedWidth(23);
    // A click on the button leaves the keyboard focus where it is.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(u"列表"_s);
    connect(this, &QToolButton::clicked, this, &LookupButton::showList);
    connect(m_popup, &ListPopup::picked, this, [this](const QString &value) {
        if (m_box) {
            m_box->setText(value);
            m_box->setFocus(Qt::PopupFocusReason);
        }
        Q_EMIT picked(value);
    });
}

void LookupButton::setItems(const QStringList &items)
{
    m_popup->setItems(items);
}

QStringList LookupButton::items() const
{
    return m_popup->items();
}

void LookupButton::attachTo(QLineEdit *box)
{
    // Stops following the resizes of the box attached before.
    if (m_box)
        m_box->removeEventFilter(this);
    m_box = box;
    if (!box)
        return;
    // setParent hides a widget, hence the show() at the end.
    setParent(box);
    box->installEventFilter(this);
    // Keep typed text clear of the button.
    QMargins margins = box->textMargins();
    margins.setRight(width());
    box->setTextMargins(margins);
    if (!box->accessibleName().isEmpty())
        setAccessibleName(box->accessibleName() + u" 列表"_s);
    place();
    show();
}

void LookupButton::place()
{
    if (!m_box)
        return;
    const int frame = 1;
    // A 200 x 24 box puts the 23 pixel button at x = 200 - 23 - 1 = 176, 22 high.
    setGeometry(m_box->width() - width() - frame, frame, width(), m_box->height() - 2 * frame);
}

bool LookupButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::Resize)
        place();
    return QToolButton::eventFilter(watched, event);
}

void LookupButton::showList()
{
    // The anchor only supplies the width when none is set.
    QWidget *anchor = m_box ? static_cast<QWidget *>(m_box) : this;
    const int width = m_popupWidth > 0 ? m_popupWidth : anchor->width();
    // Right-aligned to the button: the list's right edge is the button's right edge.
    m_popup->popup(this, width, true);
    // Done after popup(), which may have chosen the first row: an exact match with the box's text
    // takes over as the current item.
    if (m_box) {
        const auto same = m_popup->list()->findItems(m_box->text(), Qt::MatchExactly);
        if (!same.isEmpty())
            m_popup->list()->setCurrentItem(same.first());
    }
}

} // namespace velmora::ui
