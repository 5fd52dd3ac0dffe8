#pragma once

#include <QHash>
#include <QHeaderView>

namespace velmora::ui {

// The title row of a DataGrid: titles of one or two lines, and the sort marker
// the caller sets (Ascending draws the "down" marker, Descending the "up" one).
class GridHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit GridHeader(QWidget *parent = nullptr);

    void setMarker(int section, Qt::SortOrder order);
    void clearMarker(int section);
    void clearMarkers();
    bool hasMarker(int section) const { return m_markers.contains(section); }
    Qt::SortOrder marker(int section) const { return m_markers.value(section, Qt::AscendingOrder); }

    QSize sizeHint() const override;

  protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

  private:
    QHash<int, Qt::SortOrder> m_markers;
};

} // namespace velmora::ui
