/*
 * Sends each recorded statement through QtSql in the order given and reads its whole result,
 * stopping with an exception at the first failure. Statements that ran before the failure are not
 * undone here.
 */
#include "data/StatementReplay.h"

#include "data/Database.h"
#include "data/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace velmora::data {

void replayStatements(Database &db, const QVector<RecordedStatement> &statements)
{
    for (const RecordedStatement &s : statements) {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        bool ok = false;
        // A statement without values is executed directly and skips the prepare step.
        if (s.bound.isEmpty()) {
            ok = q.exec(s.text);
        } else if (q.prepare(s.text)) {
            for (auto it = s.bound.cbegin(); it != s.bound.cend(); ++it)
                q.bindValue(it.key(), it.value());
            ok = q.exec();
        }
        if (!ok)
            throw DbError(u"重放语句失败：%1\n%2"_s.arg(q.lastError().text(), s.text));
        if (q.isSelect()) {
            const int columns = q.record().count();
            // The values are fetched and discarded, so the replay includes the cost of reading
            // each column.
            while (q.next())
                for (int c = 0; c < columns; ++c)
                    q.value(c);
        }
    }
}

} // namespace velmora::data
