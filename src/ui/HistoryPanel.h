#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

class QTabWidget;

namespace velmora::ui {

class DataGrid;

// A window's tab widget holding a document's details and its 历史: the tab bar and the scroll
// buttons Qt gives it are named for a screen reader.
void nameDocumentTabs(QTabWidget *tabs, const QString &name);

// "历史": the change history of the document a window shows, newest first (时间, 用户, 电脑,
// 项目, 原值, 新值), read-only, narrow enough for a 1024-pixel screen, with the grid's Excel
// export ("导出Excel"). It holds no SQL: the window hands it the rows (data::History::of).
class HistoryPanel : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryPanel(QWidget *parent = nullptr);

    // The document shown ("送货单 2024050001"), and its rows as maps with the fields above.
    void show(const QString &document, const QVector<QVariantMap> &rows);
    void clear();

    DataGrid *grid() const { return m_grid; }
    QPushButton *exportButton() const { return m_export; }

  private:
    void exportClick();

    QLabel *m_title = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_export = nullptr;
    QString m_document;
};

} // namespace velmora::ui
