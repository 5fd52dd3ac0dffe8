// velmora-admin: set-up and maintenance from the command line, no display needed.
#include "app/AdminCommands.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    // Rendering reports needs fonts and painting, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The same name as the desktop program, so both find the same user data folder.
    QCoreApplication::setApplicationName(u"Velmora"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);
    velmora::app::AdminCommands admin(out, err);
    return admin.run(QCoreApplication::arguments().mid(1));
}
