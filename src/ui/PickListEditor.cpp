/*
 * Keeps the chosen text across a rebuild of the list, which showPopup asks for just before
 * opening.
 */
#include "ui/PickListEditor.h"

#include <QLineEdit>

namespace velmora::ui {

PickListEditor::PickListEditor(QWidget *parent) : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
}

void PickListEditor::setValues(const QStringList &values)
{
    // Read before clear, which drops it; filling an empty combo also selects its first entry,
    // which setText then corrects.
    const QString keep = currentText();
    clear();
    addItems(values);
    setText(keep);
}

void PickListEditor::setText(const QString &text)
{
    const int i = findText(text);
    if (i >= 0)
        setCurrentIndex(i);
    else if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(-1);
}

void PickListEditor::showPopup()
{
    if (m_opening)
        setValues(m_opening());
    QComboBox::showPopup();
}

} // namespace velmora::ui
