#include "print/TemplateFile.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

std::optional<QString> templateFile(const QString &templatesDir, const QString &name)
{
    // With ".fr3" appended, only a separator or a drive colon could lead out of the folder.
    static const QString forbidden = u"\\/:*?\"<>|"_s;
    if (name.trimmed().isEmpty() || name.startsWith(u'.'))
        return std::nullopt;
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            return std::nullopt;
    return QDir(templatesDir).filePath(name + u".fr3"_s);
}

} // namespace velmora::print
