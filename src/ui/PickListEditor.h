#pragma once

#include <QComboBox>
#include <functional>

namespace velmora::ui {

// The cell editor of a pick-list column: a combo box of the column's values,
// editable when the column takes free text. Before its list opens it calls the
// grid back, so a window can rebuild the list (and reset the row) first.
class PickListEditor : public QComboBox {
    Q_OBJECT
  public:
    explicit PickListEditor(QWidget *parent = nullptr);

    // Called before the list opens; returns the values to offer.
    void setOpening(std::function<QStringList()> opening) { m_opening = std::move(opening); }
    void setValues(const QStringList &values);
    void setText(const QString &text);
    QString text() const { return currentText(); }

    void showPopup() override;

  private:
    std::function<QStringList()> m_opening;
};

} // namespace velmora::ui
