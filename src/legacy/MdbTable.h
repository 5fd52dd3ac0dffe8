#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace velmora::legacy {

class MdbFile;

// One table of an MdbFile, read row by row in the file's order; deleted rows are skipped.
// Only the current row is held, so memory stays at the size of the largest row.
class MdbTable {
  public:
    // The field types of Access.
    enum class Type {
        YesNo,
        Byte,
        Integer,
        Long,
        Currency,
        Single,
        Double,
        DateTime,
        Binary,
        Text,
        Picture,
        Memo,
        Guid,
        Decimal,
        Other
    };
    struct Column {
        QString name;
        Type type = Type::Other;
        int width = 0; // Text: characters
        bool autoNumber = false;
    };

    MdbTable(MdbFile &file, void *tableDef);
    ~MdbTable();
    MdbTable(const MdbTable &) = delete;
    MdbTable &operator=(const MdbTable &) = delete;

    const QString &name() const { return m_name; }
    const QList<Column> &columns() const { return m_columns; }
    // The live rows the table definition counts.
    qint64 rowCount() const { return m_rowCount; }
    // The last AutoNumber value the file handed out (deleted rows included); 0 when none.
    qint64 lastAutoNumber() const { return m_lastAutoNumber; }

    // Which columns next() decodes (all by default); the others come back null.
    void setWanted(const QList<bool> &wanted);

    // Reads the next row into `values`, one per column: null for Null (and for an empty text:
    // the file does not tell them apart reliably); Yes/No as bool; Byte, Integer and Long as
    // qint64; Single and Double as double; Currency as qint64 ten-thousandths; Date/Time as
    // the stored double (days since 1899-12-30, see jetDateTime); Text and Memo as QString,
    // whole; Picture and Binary as QByteArray, as stored; Decimal and Guid as their text.
    // False at the end. Throws core::UserError (a damaged file) when a value cannot be read
    // or the table ends before the rows its definition counts.
    bool next(QVariantList &values);
    qint64 rowsRead() const { return m_rowsRead; }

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
