#pragma once

#include "data/Dialect.h"

#include <QString>

namespace velmora::data {

class Database;

// Whether a search for `text` over the index's columns should name the search index to find
// the first page of rows soonest. Always for the engine that plans it by itself; on SQLite
// only when fewer than `few` rows hold the text (counted through the index, which stops at
// `few`): for a text many rows hold, walking the list's own order meets a page of them sooner.
// Never for a text too short for trigrams.
bool narrowSearch(Database &db, const Dialect::SearchIndex &index, const QString &text, int few);

} // namespace velmora::data
