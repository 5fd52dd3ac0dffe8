#pragma once

#include <QStringView>

class QSqlDatabase;

namespace velmora::data {

// LIKE folds case alike on both engines. PostgreSQL's ILIKE lowers every character (by the
// server's locale, Unicode for the UTF-8 locales a shop's server runs); SQLite's own LIKE
// folds ASCII letters only, so a full-width or accented name (ａｂｃ广告, 浙ｄ, élodie) was
// found on one engine and not on the other. On SQLite the connection's like() is replaced
// by this one: "%" any run, "_" one character, an optional one-character escape, every
// character compared by its lower case.
class FoldedLike {
  public:
    // Registers like(pattern, text) and like(pattern, text, escape) on an open SQLite
    // connection; false when the connection is not SQLite's or refuses it.
    static bool install(QSqlDatabase &db);

    // The match itself (escape 0: none), for the function and for tests.
    static bool matches(QStringView pattern, QStringView text, char32_t escape);
};

} // namespace velmora::data
