#pragma once

#include "ui/FilterField.h"

#include <QList>
#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

namespace velmora::ui {

// The filter boxes of a panel, each a FilterField made and named alike, found again by the name
// of its box. Holds pointers only: the fields belong to the parent they are made on.
class FilterFields {
  public:
    // A field on `parent`, named editName + "Field", whose box is named editName (returned in
    // edit) and its drop-down button buttonName (returned in button); the label names both for
    // screen readers.
    FilterField *add(FilterField::Mode mode, const QString &editName, const QString &buttonName,
                     const QString &label, QWidget *parent, QLineEdit *&edit, QToolButton *&button);
    // The field whose box is named editName, or nullptr.
    FilterField *field(const QString &editName) const;
    // Every list field reads its values again when it next opens.
    void markListsStale() const;

  private:
    QList<FilterField *> m_fields;
};

} // namespace velmora::ui
