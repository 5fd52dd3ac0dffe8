#pragma once

#include "legacy/LegacyTable.h"

namespace velmora::legacy {

class MdbFile;

// One table of an MdbFile, read row by row in the file's order; deleted rows are skipped.
// Only the current row is held, so memory stays at the size of the largest row. next() also
// refuses a table that ends before the rows its definition counts (a cut or damaged file).
class MdbTable : public LegacyTable {
  public:
    MdbTable(MdbFile &file, void *tableDef);
    ~MdbTable() override;
    MdbTable(const MdbTable &) = delete;
    MdbTable &operator=(const MdbTable &) = delete;

    const QString &name() const override { return m_name; }
    const QList<Column> &columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_rowCount; }
    qint64 lastAutoNumber() const override { return m_lastAutoNumber; }
    void setWanted(const QList<bool> &wanted) override;
    bool next(QVariantList &values) override;

  private:
    QVariant value(int index);
    QByteArray longValue(int index, const char *header, int size);

    MdbFile &m_file;
    void *m_table; // MdbTableDef
    QString m_name;
    QList<Column> m_columns;
    QList<bool> m_wanted;
    qint64 m_rowCount = 0;
    qint64 m_lastAutoNumber = 0;
    qint64 m_rowsRead = 0;
};

} // namespace velmora::legacy
