#pragma once

#include <QString>

class QPrinter;

namespace velmora::print {

// The printer each template was last printed on, so that notes keep going to the dot-matrix
// printer and reports to the laser printer without the user choosing every time. Kept in the
// application folder's velmora.ini, group [printers], by template name (the file name without
// folder and extension). GUI thread only.
class PrinterMemory {
  public:
    // Where to keep the choices; an empty path (the default) remembers nothing.
    static void setSettingsFile(const QString &iniPath);
    static QString settingsFile();

    // The template name a report file is remembered under: "三联送货单" for ".../三联送货单.fr3".
    static QString templateName(const QString &templatePath);

    static QString remembered(const QString &templateName);
    // Does nothing for an empty template or printer name, or a printer that writes to a file.
    static void remember(const QString &templateName, const QString &printerName);

    struct Choice {
        QString printerName; // empty: no printer at all
        // Set once per run and template when the remembered printer no longer exists and the
        // default printer is used instead; the caller shows it.
        QString notice;
    };
    // The remembered printer when the system still knows it, else the default printer.
    static Choice choose(const QString &templateName);

    // Points `printer` at the remembered printer of the template when it still exists (the
    // print dialog then opens on it); leaves the printer as it is otherwise.
    static void preselect(QPrinter &printer, const QString &templateName);

    // Forgets which missing printers were already reported (tests).
    static void resetNotices();
};

} // namespace velmora::print
