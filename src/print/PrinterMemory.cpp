/*
 * Stores the last printer per template in an ini file and picks a printer from it for the next
 * print. The file path and the set of templates already reported are process-wide and have no
 * locking. Until setSettingsFile() gives a path, lookups come back empty and nothing is stored.
 */
#include "print/PrinterMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

QString &iniPath()
{
    static QString path;
    return path;
}

QSet<QString> &reported()
{
    static QSet<QString> names;
    return names;
}

bool printerExists(const QString &name)
{
    return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
}

} // namespace

void PrinterMemory::setSettingsFile(const QString &path)
{
    iniPath() = path;
}

QString PrinterMemory::settingsFile()
{
    return iniPath();
}

QString PrinterMemory::templateName(const QString &templatePath)
{
    // Strips just the last extension: "a.b.fr3" gives "a.b".
    return QFileInfo(templatePath).completeBaseName();
}

QString PrinterMemory::remembered(const QString &templateName)
{
    if (iniPath().isEmpty() || templateName.isEmpty())
        return {};
    QSettings ini(iniPath(), QSettings::IniFormat);
    return ini.value(u"printers/"_s + templateName).toString();
}

void PrinterMemory::remember(const QString &templateName, const QString &printerName)
{
    if (iniPath().isEmpty() || templateName.isEmpty() || printerName.isEmpty())
        return;
    QSettings ini(iniPath(), QSettings::IniFormat);
    const QString key = u"printers/"_s + templateName;
    // An unchanged choice is not set again, which spares the file a rewrite.
    if (ini.value(key).toString() != printerName)
        ini.setValue(key, printerName);
}

// The fallback is not stored, so the remembered printer is chosen again once the system lists it.
PrinterMemory::Choice PrinterMemory::choose(const QString &templateName)
{
    Choice choice;
    const QString wanted = remembered(templateName);
    if (printerExists(wanted)) {
        choice.printerName = wanted;
        return choice;
    }
    choice.printerName = QPrinterInfo::defaultPrinter().printerName();
    // Reports are tracked by template, not by printer: after the first notice, later calls return
    // the default printer silently until resetNotices().
    if (!wanted.isEmpty() && !reported().contains(templateName)) {
        reported().insert(templateName);
        choice.notice = choice.printerName.isEmpty()
                            ? u"“%1”上次使用的打印机“%2”已不存在。"_s.arg(templateName, wanted)
                            : u"“%1”上次使用的打印机“%2”已不存在，改用默认打印机“%3”。"_s.arg(
                                  templateName, wanted, choice.printerName);
    }
    return choice;
}

void PrinterMemory::preselect(QPrinter &printer, const QString &templateName)
{
    const QString wanted = remembered(templateName);
    // Unlike choose(), this neither falls back to the default printer nor uses up the notice.
    if (printerExists(wanted))
        printer.setPrinterName(wanted);
}

void PrinterMemory::resetNotices()
{
    reported().clear();
}

} // namespace velmora::print
