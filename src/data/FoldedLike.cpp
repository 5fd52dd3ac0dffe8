#include "data/FoldedLike.h"

#include <QChar>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVarLengthArray>
#include <QVariant>
#include <sqlite3.h>

namespace velmora::data {

namespace {

using CodePoints = QVarLengthArray<char32_t, 128>;

char32_t lower(char32_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? c + 0x20 : c;
    // CJK and its punctuation have no case: most of a shop's text skips the table.
    if (c >= 0x3000 && c < 0xA000)
        return c;
    return QChar::toLower(c);
}

// The code points of a UTF-16 text, folded when asked; an unpaired surrogate stands for itself.
void decode(QStringView text, CodePoints &out, bool fold)
{
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(u, text.at(++i).unicode());
        out.append(fold ? lower(c) : c);
    }
}

// The same for UTF-8 as SQLite stores it, read without a conversion; a byte that starts no
// well-formed sequence stands for itself.
void decode(const unsigned char *p, int n, CodePoints &out, bool fold)
{
    out.reserve(n);
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = b;
        bool ok = extra > 0 && b < 0xF8 && i + extra < n;
        for (int k = 1; ok && k <= extra; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok) {
            c = b & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k)
                c = (c << 6) | (p[i + k] & 0x3F);
            i += extra + 1;
        } else {
            ++i;
        }
        out.append(fold ? lower(c) : c);
    }
}

// One step of the pattern: a literal (folded), any one character, or any run.
struct Token {
    enum Kind { Literal, One, Run } kind;
    char32_t c = 0;
};
using Tokens = QVarLengthArray<Token, 64>;

void tokens(const CodePoints &p, char32_t escape, Tokens &out)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char32_t c = p.at(i);
        if (escape != 0 && c == escape && i + 1 < p.size()) {
            out.append({Token::Literal, lower(p.at(++i))});
        } else if (c == u'%') {
            if (out.isEmpty() || out.back().kind != Token::Run)
                out.append({Token::Run, 0});
        } else if (c == u'_') {
            out.append({Token::One, 0});
        } else {
            out.append({Token::Literal, lower(c)});
        }
    }
}

// Wildcard matching with the last run as the only backtracking point: a run that matched
// too little is widened one character at a time. The text is folded already.
bool match(const Tokens &pat, const CodePoints &s)
{
    qsizetype pi = 0;
    qsizetype si = 0;
    qsizetype runAt = -1;
    qsizetype runFrom = 0;
    while (si < s.size()) {
        if (pi < pat.size() && pat.at(pi).kind == Token::Run) {
            runAt = pi++;
            runFrom = si;
        } else if (pi < pat.size() && (pat.at(pi).kind == Token::One || pat.at(pi).c == s.at(si))) {
            ++pi;
            ++si;
        } else if (runAt >= 0) {
            pi = runAt + 1;
            si = ++runFrom;
        } else {
            return false;
        }
    }
    while (pi < pat.size() && pat.at(pi).kind == Token::Run)
        ++pi;
    return pi == pat.size();
}

void sqliteLike(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    // SQLITE_UTF8 hands over the stored text as it is; numbers come as their text.
    const auto codePoints = [&](int i, bool fold) {
        CodePoints out;
        const unsigned char *text = sqlite3_value_text(argv[i]);
        decode(text, sqlite3_value_bytes(argv[i]), out, fold);
        return out;
    };
    char32_t escape = 0;
    if (argc == 3) {
        const CodePoints e = codePoints(2, false);
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    Tokens pattern;
    tokens(codePoints(0, false), escape, pattern);
    sqlite3_result_int(context, match(pattern, codePoints(1, true)) ? 1 : 0);
}

} // namespace

bool FoldedLike::matches(QStringView pattern, QStringView text, char32_t escape)
{
    CodePoints p;
    decode(pattern, p, false);
    Tokens pat;
    tokens(p, escape, pat);
    CodePoints s;
    decode(text, s, true);
    return match(pat, s);
}

bool FoldedLike::install(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(connection, "like", 2, flags, nullptr, sqliteLike, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(connection, "like", 3, flags, nullptr, sqliteLike, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

} // namespace velmora::data
