#pragma once

#include "data/Database.h"

#include <type_traits>

namespace velmora::data {

// How often a transaction the server aborted for a conflict is run in all.
inline constexpr int ConflictAttempts = 5;

// A short pause before attempt `attempt` (2, 3 …), growing and a little random, so that two
// workstations that met once do not meet again at once.
void pauseBeforeRetry(int attempt);

// Runs fn, a whole transaction (it opens and commits its own Database::Transaction), and runs
// it again when the server aborted it for a deadlock or a serialization failure
// (DbError::isConflict), up to ConflictAttempts times in all; the last conflict is thrown.
// Inside an open transaction fn runs once and a conflict goes up to the outermost caller:
// only the whole transaction can be run again. Any other error goes up at once. fn must
// keep its effects in the database until it returns, since a retried attempt runs it anew.
template <typename Fn> std::invoke_result_t<Fn &> retryOnConflict(Database &db, Fn &&fn)
{
    if (db.inTransaction())
        return fn();
    for (int attempt = 1;; ++attempt) {
        try {
            return fn();
        } catch (const DbError &e) {
            if (!e.isConflict() || attempt >= ConflictAttempts)
                throw;
        }
        pauseBeforeRetry(attempt + 1);
    }
}

} // namespace velmora::data
