#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace velmora::legacy {

// One table of an old shop's database, read row by row in the file's order.
class LegacyTable {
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

    virtual ~LegacyTable() = default;

    virtual const QString &name() const = 0;
    virtual const QList<Column> &columns() const = 0;
    // The live rows the table holds (for the progress; next() checks it).
    virtual qint64 rowCount() const = 0;
    // The last AutoNumber value the file handed out (deleted rows included); 0 when none.
    virtual qint64 lastAutoNumber() const = 0;
    // Which columns next() decodes (all by default); the others come back null.
    virtual void setWanted(const QList<bool> &wanted) = 0;
    // Reads the next row into `values`, one per column: null for Null (and for an empty text:
    // the file does not tell them apart reliably); Yes/No as bool; Byte, Integer and Long as
    // qint64; Single and Double as double; Currency as qint64 ten-thousandths; Date/Time as
    // the stored double (days since 1899-12-30, see jetDateTime); Text and Memo as QString,
    // whole; Picture and Binary as QByteArray, as stored; Decimal and Guid as their text.
    // False at the end. Throws core::UserError when a value cannot be read (a damaged file).
    virtual bool next(QVariantList &values) = 0;
};

} // namespace velmora::legacy
