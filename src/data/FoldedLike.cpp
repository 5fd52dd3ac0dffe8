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
    return QChar::toLower(c);
}

// The code points of a UTF-16 text; an unpaired surrogate stands for itself.
void decode(QStringView text, CodePoints &out)
{
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else {
            out.append(u);
        }
    }
}

// One step of the pattern: a literal (folded), any one character, or any run.
struct Token {
    enum Kind { Literal, One, Run } kind;
    char32_t c = 0;
};

void tokens(QStringView pattern, char32_t escape, QVarLengthArray<Token, 64> &out)
{
    CodePoints p;
    decode(pattern, p);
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

void sqliteLike(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    char32_t escape = 0;
    if (argc == 3) {
        const auto *e = static_cast<const QChar *>(sqlite3_value_text16(argv[2]));
        CodePoints ec;
        decode(QStringView(e, sqlite3_value_bytes16(argv[2]) / 2), ec);
        if (ec.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = ec.at(0);
    }
    // SQLITE_UTF16 hands over native-order UTF-16, lengths in bytes; numbers come as their text.
    const auto *p = static_cast<const QChar *>(sqlite3_value_text16(argv[0]));
    const qsizetype pn = sqlite3_value_bytes16(argv[0]) / 2;
    const auto *t = static_cast<const QChar *>(sqlite3_value_text16(argv[1]));
    const qsizetype tn = sqlite3_value_bytes16(argv[1]) / 2;
    sqlite3_result_int(context, FoldedLike::matches(QStringView(p, pn), QStringView(t, tn), escape) ? 1 : 0);
}

} // namespace

bool FoldedLike::matches(QStringView pattern, QStringView text, char32_t escape)
{
    QVarLengthArray<Token, 64> pat;
    tokens(pattern, escape, pat);
    CodePoints s;
    decode(text, s);
    // Wildcard matching with the last run as the only backtracking point: a run that
    // matched too little is widened one character at a time.
    qsizetype pi = 0;
    qsizetype si = 0;
    qsizetype runAt = -1;
    qsizetype runFrom = 0;
    while (si < s.size()) {
        if (pi < pat.size() && pat.at(pi).kind == Token::Run) {
            runAt = pi++;
            runFrom = si;
        } else if (pi < pat.size() && (pat.at(pi).kind == Token::One || pat.at(pi).c == lower(s.at(si)))) {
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

bool FoldedLike::install(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return false;
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(connection, "like", 2, flags, nullptr, sqliteLike, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(connection, "like", 3, flags, nullptr, sqliteLike, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

} // namespace velmora::data
