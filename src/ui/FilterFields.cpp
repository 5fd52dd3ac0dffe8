/*
 * Builds filter fields and keeps them in creation order, so later calls can find one by its box's
 * object name or mark the lists stale.
 */
#include "ui/FilterFields.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

FilterField *FilterFields::add(FilterField::Mode mode, const QString &editName, const QString &buttonName,
                               const QString &label, QWidget *parent, QLineEdit *&edit, QToolButton *&button)
{
    auto *field = new FilterField(mode, parent);
    field->setObjectName(editName + u"Field"_s);
    field->setLabelText(label);
    edit = field->lineEdit();
    edit->setObjectName(editName);
    button = field->button();
    button->setObjectName(buttonName);
    m_fields << field;
    return field;
}

FilterField *FilterFields::field(const QString &editName) const
{
    // The name is read from the box itself, so renaming a box changes what is found; of two boxes
    // named alike, the one added first wins.
    for (FilterField *f : m_fields)
        if (f->lineEdit()->objectName() == editName)
            return f;
    return nullptr;
}

void FilterFields::markListsStale() const
{
    for (FilterField *f : m_fields)
        if (f->mode() == FilterField::Mode::List)
            f->markStale();
}

} // namespace velmora::ui
