#pragma once

#include <QString>

namespace velmora::app {

// The application folder: where the database (trfp.db), velmora.ini, the report
// templates (templates/) and the help document live.
//
// Chosen in this order: the --home option; the VELMORA_HOME environment variable;
// the executable's own folder when it already holds trfp.db or is writable (a
// portable install, as the build folder is); otherwise the user's data folder.
// A folder other than the executable's own is created when missing and receives
// a copy of the shipped templates the first time it has none.
//
// The shipped templates and help are beside the executable (templates/, the portable
// install) or, for a program installed the standard way, in the installed data folder
// (../share/velmora/templates from the executable). An installed program's folder is
// never the application folder: each user's shop is in the user's data folder.
class AppHome {
  public:
    // Pure resolution, for tests and for both executables. exeDir is the
    // executable's folder, dataDir the user's data folder. Throws core::UserError
    // when the chosen folder cannot be created.
    static QString resolve(const QString &option, const QString &envValue, const QString &exeDir,
                           const QString &dataDir);
    // The same with the environment, the running executable and the platform's data folder.
    // Needs a Q(Core)Application.
    static QString resolve(const QString &option);

    // Copies every file of shippedTemplates that home/templates lacks; never overwrites
    // (the shop edits its templates). Does nothing when both are the same folder.
    static void seedTemplates(const QString &shippedTemplates, const QString &home);

    // Whether exeDir is the folder of an installed program: no templates/ beside it, and
    // the installed data folder holds them.
    static bool isInstalled(const QString &exeDir);
    // The folder of the shipped templates and help for the executable in exeDir.
    static QString shippedTemplates(const QString &exeDir);

    static QString templatesDir(const QString &home);
    static QString databaseFile(const QString &home);
    static QString helpDocument(const QString &home);
};

} // namespace velmora::app
