#pragma once

#include <QString>
#include <QVector>

namespace velmora::data {
class Database;
}

namespace velmora::delivery {

// The named delivery-note layouts of bbmc. Removing a name keeps its template file, so
// adding the same name again finds the old layout.
class NoteFormats {
  public:
    struct Format {
        qint64 key = 0; // 编号
        QString name;   // 报表名称
    };

    explicit NoteFormats(data::Database &db);

    // Every format, in the order of 编号.
    QVector<Format> list();
    // Appends a format and returns its key. The name is trimmed; refuses (UserError) an
    // empty name, one longer than the column and one that cannot be a file name.
    qint64 add(const QString &name);
    void remove(qint64 key);

  private:
    data::Database &m_db;
};

} // namespace velmora::delivery
