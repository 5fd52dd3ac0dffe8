#pragma once

#include <QFrame>

class QListWidget;

namespace velmora::ui {

// A drop-down list of values under a box or button; a click or Enter on a value
// closes it and emits picked.
class ListPopup : public QFrame {
    Q_OBJECT
  public:
    explicit ListPopup(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const;
    QListWidget *list() const { return m_list; }

    // Shows the list under anchor, width pixels wide (0: the anchor's width), its
    // right edge on the anchor's right edge when alignRight, else its left edge.
    void popup(QWidget *anchor, int width, bool alignRight);

  Q_SIGNALS:
    void picked(const QString &value);

  private:
    QListWidget *m_list;
};

} // namespace velmora::ui
