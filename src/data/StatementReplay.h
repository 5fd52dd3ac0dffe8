#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>

namespace velmora::data {

class Database;

// A statement as the program sent it (Database::StatementObserver): its text and bound values.
struct RecordedStatement {
    QString text;
    QVariantMap bound;
};

// Runs recorded statements again on `db` as the engine alone would, reading every value of
// every row and building nothing of the program's: what the benchmarks set the program beside.
// Throws DbError when one fails.
void replayStatements(Database &db, const QVector<RecordedStatement> &statements);

} // namespace velmora::data
