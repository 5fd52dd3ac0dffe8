/*
 * Sets a frameless text box and a narrow button side by side without gaps, to look like one cell
 * editor. Text passes straight to and from the box, while a click is only forwarded as
 * buttonClicked.
 */
#include "ui/EllipsisEditor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

EllipsisEditor::EllipsisEditor(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setFrame(false);
    m_button->setText(u"..."_s);
    m_button->setObjectName(u"ellipsisButton"_s);
    m_button->setAccessibleName(u"选择"_s);
    // Clicking must not pull the focus out of the text box while the cell is being edited.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setFixedWidth(18);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the editor as a whole lands in the text.
    setFocusProxy(m_edit);
    setAutoFillBackground(true);
    connect(m_button, &QToolButton::clicked, this, &EllipsisEditor::buttonClicked);
}

void EllipsisEditor::setFieldName(const QString &name)
{
    setAccessibleName(name);
    m_edit->setAccessibleName(name);
    m_button->setAccessibleName(name + u"选择"_s);
}

QString EllipsisEditor::text() const
{
    return m_edit->text();
}

void EllipsisEditor::setText(const QString &text)
{
    m_edit->setText(text);
}

} // namespace velmora::ui
