#pragma once

#include "legacy/LegacyTable.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace velmora::legacy {

// Where the old tables come from: an Access file (MdbFile), or rows made up for a test or a
// benchmark.
class LegacySource {
  public:
    virtual ~LegacySource() = default;

    // The file, as the report names it.
    virtual QString path() const = 0;
    // The file format ("Access 2000–2003（Jet 4）").
    virtual QString formatName() const = 0;
    // The code page its texts were read in; empty for a Unicode file.
    virtual QString codePage() const = 0;
    // The user tables, in the file's order.
    virtual QStringList tableNames() const = 0;
    // A table by its name as tableNames() gives it; nullptr for another name. The table must
    // not outlive its source. Throws core::UserError when it cannot be read.
    virtual std::unique_ptr<LegacyTable> table(const QString &name) = 0;
};

} // namespace velmora::legacy
