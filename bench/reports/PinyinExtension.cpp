// A loadable extension for the sqlite3 shell: the collation "pinyin" the program registers on
// its own connections, so the shell runs the program's statements unchanged.
#include "core/NameOrder.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int compare(void *, int lenA, const void *a, int lenB, const void *b)
{
    return velmora::core::compareNames(QStringView(static_cast<const QChar *>(a), lenA / 2),
                                       QStringView(static_cast<const QChar *>(b), lenB / 2));
}

} // namespace

extern "C" int sqlite3_pinyin_init(sqlite3 *db, char **, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api)
    return sqlite3_create_collation_v2(db, "pinyin", SQLITE_UTF16, nullptr, compare, nullptr);
}
