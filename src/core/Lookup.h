#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <utility>

// The small closed maps of the program (an enum's names in a file format, the words of an error
// code, the captions of a set of choices) as constant tables of pairs rather than one switch
// each. One table serves both ways: what a key stands for, and which key a text names, so a
// reader and a writer of the same names cannot drift apart. Searched from the top: the first
// matching pair wins.
namespace velmora::core {

// The value paired with `key`; `fallback` when the table has no such key.
template <typename Key, typename Value, std::size_t N>
constexpr Value lookup(const std::pair<Key, Value> (&table)[N], const Key &key, const Value &fallback)
{
    for (const auto &[k, v] : table)
        if (k == key)
            return v;
    return fallback;
}

// The text paired with `key`, or `fallback` (empty unless given).
template <typename Key, std::size_t N>
QString textOf(const std::pair<Key, QStringView> (&table)[N], const Key &key, QStringView fallback = {})
{
    return lookup(table, key, fallback).toString();
}

// The key of the first pair whose text equals `text` as `cs` compares; nullopt when none does.
template <typename Key, std::size_t N>
std::optional<Key> keyOf(const std::pair<Key, QStringView> (&table)[N], QStringView text,
                         Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (const auto &[k, v] : table)
        if (text.compare(v, cs) == 0)
            return k;
    return std::nullopt;
}

} // namespace velmora::core
