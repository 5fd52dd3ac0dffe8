#pragma once

// Old tables made up in memory, for the cases no test file holds (a text 日期, an extra field,
// values too long): the importer reads them as it reads an Access file.

#include "legacy/LegacySource.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

namespace legacytest {

struct MemoryTableData {
    QString name;
    QList<velmora::legacy::LegacyTable::Column> columns;
    QList<QVariantList> rows;
    qint64 lastAutoNumber = 0;
};

class MemoryTable : public velmora::legacy::LegacyTable {
  public:
    explicit MemoryTable(const MemoryTableData &data) : m_data(data) {}
    const QString &name() const override { return m_data.name; }
    const QList<Column> &columns() const override { return m_data.columns; }
    qint64 rowCount() const override { return m_data.rows.size(); }
    qint64 lastAutoNumber() const override { return m_data.lastAutoNumber; }
    void setWanted(const QList<bool> &) override {}
    bool next(QVariantList &values) override
    {
        if (m_next >= m_data.rows.size())
            return false;
        values = m_data.rows.at(m_next++);
        values.resize(m_data.columns.size());
        return true;
    }

  private:
    const MemoryTableData &m_data;
    qsizetype m_next = 0;
};

class MemorySource : public velmora::legacy::LegacySource {
  public:
    QList<MemoryTableData> tables;

    QString path() const override { return QStringLiteral("/old/trfp.mdb"); }
    QString formatName() const override { return QStringLiteral("内存中的表"); }
    QString codePage() const override { return {}; }
    QStringList tableNames() const override
    {
        QStringList names;
        for (const MemoryTableData &t : tables)
            names << t.name;
        return names;
    }
    std::unique_ptr<velmora::legacy::LegacyTable> table(const QString &name) override
    {
        for (const MemoryTableData &t : tables)
            if (t.name == name)
                return std::make_unique<MemoryTable>(t);
        return nullptr;
    }
    MemoryTableData &add(const QString &name, const QList<velmora::legacy::LegacyTable::Column> &columns)
    {
        tables.append({name, columns, {}, 0});
        return tables.last();
    }
};

} // namespace legacytest
