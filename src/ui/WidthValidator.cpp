#include "ui/WidthValidator.h"

#include "core/TextWidth.h"
#include "core/Texts.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

WidthValidator::WidthValidator(QLineEdit *box, const QString &field, int width)
    : QValidator(box), m_box(box), m_field(field), m_width(width), m_shownLength(box->text().size())
{
    connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_shownLength = text.size(); });
}

QValidator::State WidthValidator::validate(QString &input, int &) const
{
    if (input.size() <= m_width || input.size() <= m_shownLength)
        return Acceptable;
    tellRefused(input.size());
    return Invalid;
}

void WidthValidator::tellRefused(qsizetype refusedLength) const
{
    // Said after the edit: a text the program set is kept even when it is this long, and
    // a message box inside the line edit's own change would run in the middle of it.
    QPointer<QLineEdit> box = m_box;
    const QString message = core::tooLongMessage(m_field, m_width, refusedLength);
    QTimer::singleShot(0, m_box, [box, message, refusedLength] {
        if (box && box->text().size() < refusedLength)
            Dialogs::instance().warning(box->window(), core::texts::info(), message);
    });
}

void WidthValidator::install(QLineEdit *box, const QString &field, int width)
{
    if (width <= 0)
        return;
    box->setMaxLength(32767);
    box->setValidator(new WidthValidator(box, field, width));
}

} // namespace velmora::ui
