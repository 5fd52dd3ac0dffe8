#pragma once

#include "legacy/LegacySource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace velmora::legacy {

class CodePage;
class MdbTable;

// An Access database file (.mdb) opened for reading through libmdb; nothing is ever written
// to it. Not copyable; its tables (MdbTable) must not outlive it. Use from one thread.
class MdbFile : public LegacySource {
  public:
    enum class Format { Jet3, Jet4, Ace };

    // Checks the file (a regular file of a size Jet allows, an Access header, whole pages) and
    // reads its catalogue. `charset` is "auto" or one of codePageChoices(); it matters only
    // for a Jet 3 file, whose texts are in a code page: with "auto" the one is taken under
    // which the most table and field names read as `knownNames`.
    // Throws core::UserError naming the file when it is missing, not an Access file, encrypted,
    // truncated or damaged.
    MdbFile(const QString &path, const QString &charset, const QSet<QString> &knownNames);
    ~MdbFile() override;
    MdbFile(const MdbFile &) = delete;
    MdbFile &operator=(const MdbFile &) = delete;

    QString path() const override { return m_path; }
    Format format() const { return m_format; }
    // "Access 97（Jet 3）", "Access 2000–2003（Jet 4）", "Access 2007 及以后（ACE）"
    QString formatName() const override;
    // The code page the texts are read in; empty for a Unicode file (Jet 4 and later).
    QString codePage() const override;

    // The user tables in the order of the catalogue (the system tables left out).
    QStringList tableNames() const override { return m_tableNames; }
    // Opens a table by its name as tableNames() gives it. Throws core::UserError when its
    // definition cannot be read (a damaged file).
    std::unique_ptr<LegacyTable> table(const QString &name) override;

    // The refusal of a damaged file, naming it and what could not be read.
    QString damagedMessage(const QString &what) const;

    // For MdbTable: libmdb's handle (MdbHandle), a text value's bytes, a name as libmdb gives it.
    void *handle() const { return m_mdb.get(); }
    QString decodeText(const char *data, int size);
    QString decodeName(const char *name);

  private:
    struct Closer {
        void operator()(void *handle) const;
    };

    QString m_path;
    Format m_format = Format::Jet4;
    std::unique_ptr<void, Closer> m_mdb; // MdbHandle
    std::unique_ptr<CodePage> m_codePage;
    QStringList m_tableNames;
    QList<void *> m_entries; // MdbCatalogEntry, parallel to m_tableNames
};

} // namespace velmora::legacy
