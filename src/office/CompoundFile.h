#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace velmora::office {

// A minimal reader of the compound file container that holds an .xls workbook:
// enough to take one stream out of it (the "Workbook" stream) and look at it before
// the real reader runs. Every sector chain is followed with a step bound, so loops,
// stray sector numbers and short files end as WorkbookError, never as a hang.
class CompoundFile {
  public:
    // data: the whole file. Throws WorkbookError when the header or the sector
    // tables are damaged.
    explicit CompoundFile(const QByteArray &data);

    // The bytes of the first stream whose name matches, ignoring case; an empty
    // array with found == false when there is none.
    QByteArray stream(const QString &name, bool *found = nullptr) const;

  private:
    std::vector<quint32> chain(const std::vector<quint32> &table, quint32 start, quint64 maxSteps) const;
    QByteArray readSectors(quint32 start, quint64 size) const;

    const QByteArray &m_data;
    quint32 m_sectorShift = 9;
    quint32 m_miniShift = 6;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

} // namespace velmora::office
