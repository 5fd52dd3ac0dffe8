#pragma once

#include <QPointer>
#include <QToolButton>

class QLineEdit;

namespace velmora::ui {

class ListPopup;

// A narrow drop-down button listing values, as sits at the right end of a header
// box or of the login name box. Its list opens right-aligned to the button, at a
// given width; picking a value emits picked. When attached to a box, the button
// sits inside the box's right end and a pick writes the box first.
class LookupButton : public QToolButton {
    Q_OBJECT
  public:
    explicit LookupButton(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const;
    void setPopupWidth(int pixels) { m_popupWidth = pixels; } // 0: the box's width
    int popupWidth() const { return m_popupWidth; }

    // Places the button inside box's right end (reparenting it into the box).
    void attachTo(QLineEdit *box);
    QLineEdit *box() const { return m_box; }

    ListPopup *listPopup() const { return m_popup; }
    void showList();

  Q_SIGNALS:
    void picked(const QString &value);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void place();

    ListPopup *m_popup;
    QPointer<QLineEdit> m_box;
    int m_popupWidth = 0;
};

} // namespace velmora::ui
