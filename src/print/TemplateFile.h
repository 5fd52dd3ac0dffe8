#pragma once

#include <QString>
#include <optional>

namespace velmora::print {

// The file of the template `name` (".fr3" appended) in `templatesDir`; none when the name
// cannot name a file there: empty, beginning with a dot, or holding a separator, a drive
// colon, one of *?"<>| or a control character.
std::optional<QString> templateFile(const QString &templatesDir, const QString &name);

} // namespace velmora::print
