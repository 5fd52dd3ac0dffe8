/*
 * Builds a code box with its label and focus sink, and turns the box's key and focus events into
 * the signals entered, left and focusEntered. An event filter on sp does this work; m_entering
 * tells it that a focus loss comes from Enter.
 */
#include "ui/CodeEntry.h"

#include "ui/GridDelegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

CodeEntry::CodeEntry(const QString &labelText, const QString &accessibleName, int pixelSize, QWidget *parent)
    : QObject(parent)
{
    setObjectName(u"codeEntry"_s);
    label = new QLabel(labelText, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    sp = new QLineEdit(parent);
    sp->setObjectName(u"sp"_s);
    sp->setAccessibleName(accessibleName);
    QFont large = sp->font();
    large.setPixelSize(pixelSize);
    large.setBold(true);
    sp->setFont(large);
    GridDelegate::setLatinInput(sp);
    sp->installEventFilter(this);
    label->setBuddy(sp);

    tempedit = new QLineEdit(parent);
    tempedit->setObjectName(u"tempedit"_s);
    tempedit->setAccessibleName(u"编号/条码 已输入"_s); // where the focus rests while a code is taken
    tempedit->setFixedSize(3, 3);
    tempedit->setFrame(false);
    tempedit->setReadOnly(true);
}

bool CodeEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != sp)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        // setFocus() delivers FocusOut to sp before it returns, so the flag must be up around it,
        // or left would be emitted as well as entered.
        m_entering = true;
        tempedit->setFocus(Qt::OtherFocusReason);
        m_entering = false;
        Q_EMIT entered();
        // Consumed: the line edit does not see this Enter, and it does not travel on to the
        // window.
        return true;
    }
    case QEvent::FocusIn:
        Q_EMIT focusEntered();
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<const QFocusEvent *>(event)->reason();
        // A box holding just spaces counts as empty. The filter runs before sp handles the event
        // itself, so at this moment sp has not yet finished its own focus-out work.
        if (!m_entering && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !sp->text().trimmed().isEmpty())
            Q_EMIT left();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::ui
