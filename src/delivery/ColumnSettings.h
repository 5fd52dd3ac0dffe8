#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::data {
class Database;
}

namespace velmora::delivery {

// Which line fields the delivery grids show: the one row of `setlm`, one flag per field.
// The database must outlive the service; database failures are data::DbError.
class ColumnSettings {
  public:
    using Flags = QHash<QString, bool>; // field -> shown

    explicit ColumnSettings(data::Database &db);

    // The 17 fields, in the order the settings dialog lists them.
    static const QStringList &fields();

    // The stored flags. A missing row shows everything; an empty flag hides its field.
    Flags load();
    // Writes the flags into the row (the row is created again when it was deleted).
    // Fields absent from flags keep their stored value.
    void store(const Flags &flags);

  private:
    data::Database &m_db;
};

} // namespace velmora::delivery
