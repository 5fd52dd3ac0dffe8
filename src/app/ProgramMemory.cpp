/*
 * Keeps what the program remembers apart from the shop's own settings file. The first prepare()
 * copies three groups over, and once the memory file exists that copy is never repeated.
 */
#include "app/ProgramMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

QString ProgramMemory::fileIn(const QString &homeDir)
{
    return QDir(homeDir).filePath(u"velmora-memory.ini"_s);
}

QString ProgramMemory::prepare(const QString &homeDir)
{
    const QString memory = fileIn(homeDir);
    const QString shop = QDir(homeDir).filePath(u"velmora.ini"_s);
    // An existing memory file wins, so newer values are not overwritten by old ones.
    if (QFileInfo::exists(memory) || !QFileInfo(shop).isFile())
        return memory;
    const QSettings from(shop, QSettings::IniFormat); // only read: never synced back
    QSettings to(memory, QSettings::IniFormat);
    for (const QString &group : {u"printers"_s, u"calibration"_s, u"windows"_s}) {
        const QString prefix = group + u'/';
        for (const QString &key : from.allKeys())
            if (key.startsWith(prefix))
                to.setValue(key, from.value(key));
    }
    to.sync();
    return memory;
}

} // namespace velmora::app
