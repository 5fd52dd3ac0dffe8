#pragma once

#include "legacy/ExactSum.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::legacy {

// What an import of an old database found and did: per table the rows read and written and
// the sums of its money fields in the old file and in the store, side by side, and every item
// skipped, repeated or refused. Plain data; text() is the report the shop reads.
struct ImportReport {
    struct Sum {
        QString field;
        ExactSum old;
        ExactSum stored;
        bool equal() const { return old == stored; }
    };
    struct Table {
        QString name;    // as this program names it
        QString oldName; // as the old file names it; empty when the file lacks the table
        qint64 rowsRead = 0;
        qint64 rowsWritten = -1; // counted in the store; -1 when not counted
        qint64 rowsReplaced = 0; // rows the store held before (its initial rows)
        QList<Sum> sums;
        QStringList skippedFields; // old fields this program does not know, with their type
        QStringList missingFields; // fields of this program the old table lacks (left empty)
        bool found() const { return !oldName.isEmpty(); }
    };
    struct Repeat {
        QString table;
        QString field;
        QStringList values; // the first ones, in order
        qint64 count = 0;   // how many values repeat
    };

    QString file;
    QString format;
    QString codePage; // empty for a Unicode file
    bool codePageChosen = false;
    QString store;
    QString started; // yyyy-MM-dd HH:mm:ss
    qint64 elapsedMs = 0;

    QList<Table> tables;
    QStringList unknownTables; // in the old file, not known here: skipped
    QList<Repeat> repeats;
    QStringList refused; // values that do not fit the store, named by table, row, key and field
    QStringList notes;   // everything else the shop should know (converted values, dates, pictures)

    bool succeeded = false;
    bool cancelled = false;
    QString failure; // the message when it did not succeed; the store is as it was

    // The table's entry, or nullptr.
    const Table *table(const QString &name) const;
    // Whether every count and sum agrees.
    bool figuresAgree() const;
    // The report as a text, lines ending in "\n".
    QString text() const;
};

} // namespace velmora::legacy
