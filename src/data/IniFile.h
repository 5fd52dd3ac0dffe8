#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velmora::data {

// velmora.ini as the shop writes it by hand, read only (the program never rewrites it): groups
// in [brackets], key=value lines, comment lines starting with ';' or '#'. A value is the whole
// rest of its line; only a " ;" or " #" outside quotes ends it early (a comment after a value),
// and the values that may hold ';' themselves (`options`) are always read whole. A value in
// double quotes keeps its blanks.
class IniFile {
  public:
    // Reads `path` (a regular UTF-8 text file of at most 1 MB). A missing file is an empty one.
    // Throws DbError naming the file when it cannot be read.
    static IniFile load(const QString &path);

    bool contains(const QString &group, const QString &key) const;
    QString value(const QString &group, const QString &key, const QString &fallback = {}) const;
    QStringList keys(const QString &group) const;
    QStringList groups() const;
    // true/false, 1/0, yes/no, on/off (any case); `fallback` when missing or none of these.
    bool flag(const QString &group, const QString &key, bool fallback) const;

    // Parses a text (for tests and for load()).
    static IniFile parse(const QString &text);

  private:
    struct Entry {
        QString group;
        QString key;
        QString value;
    };
    QList<Entry> m_entries;
};

} // namespace velmora::data
