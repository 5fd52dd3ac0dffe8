#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace velmora::ui {

// The cell editor of an ellipsis column: the typed text with a small "..."
// button at its right end.
class EllipsisEditor : public QWidget {
    Q_OBJECT
  public:
    explicit EllipsisEditor(QWidget *parent = nullptr);

    // The column's name for screen readers: the editor and its text carry it, the
    // button reads "<name>选择".
    void setFieldName(const QString &name);
    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

  Q_SIGNALS:
    void buttonClicked();

  private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};

} // namespace velmora::ui
