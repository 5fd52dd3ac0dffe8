// velmora: the desktop program. Start-up order: the application folder, the look
// and Qt's Chinese texts, the database, the windows, the login, the main window.
#include "app/AppHome.h"
#include "app/AppInfo.h"
#include "app/Log.h"
#include "app/ProgramMemory.h"
#include "app/TForm1.h"
#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "print/PrinterMemory.h"
#include "ui/AcceleratorArbiter.h"
#include "ui/DialogPlacement.h"
#include "ui/Dialogs.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QScreen>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

QString usage()
{
    return u"用法：velmora [--home 文件夹] [--help] [--version]\n"
           "\n"
           "%1\n"
           "\n"
           "选项：\n"
           "  --home 文件夹   使用该文件夹作为程序文件夹（数据库 trfp.db、设置 velmora.ini、\n"
           "                  模板 templates/ 和帮助文档都在这里）；也可以用环境变量 VELMORA_HOME\n"
           "  --help          显示本说明\n"
           "  --version       显示版本\n"
           "\n"
           "不指定时，程序文件夹是程序所在的文件夹（已有 trfp.db 或者可以写入时），\n"
           "否则是用户的数据文件夹。初始用户为 A（管理）和 B（操作），密码为空。\n"_s.arg(
               app::applicationTitle());
}

// Describes where the database is, for the error box.
QString storeName(const data::DbSettings &s)
{
    if (s.driver == data::DbSettings::Driver::Sqlite)
        return s.path;
    return u"%1:%2/%3"_s.arg(s.host).arg(s.port).arg(s.databaseName);
}

} // namespace

int main(int argc, char **argv)
{
    // Options first: --help and --version need no display.
    QString home;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (arg == u"--help"_s || arg == u"-h"_s) {
            out << usage();
            return 0;
        }
        if (arg == u"--version"_s) {
            out << app::applicationTitle() << '\n';
            return 0;
        }
        if (arg == u"--home"_s || arg == u"--home="_s) {
            if (arg == u"--home="_s || i + 1 >= argc) {
                err << u"选项 --home 后面缺少文件夹\n\n"_s << usage();
                return 2;
            }
            home = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.startsWith(u"--home="_s)) {
            home = arg.mid(7);
        } else if (arg.startsWith(u'-') && !arg.startsWith(u"-platform"_s) && !arg.startsWith(u"-style"_s)) {
            err << u"未知的选项：%1\n\n"_s.arg(arg) << usage();
            return 2;
        }
    }

    QApplication application(argc, argv);
    // A plain, version-free name: it names the user's data folder, which must
    // survive an upgrade. The title goes on the windows.
    QApplication::setApplicationName(u"Velmora"_s);
    QApplication::setApplicationVersion(app::applicationVersion());
    // The menu entry's name: on Wayland the window then takes its icon and name.
    QGuiApplication::setDesktopFileName(u"org.velmora.Velmora"_s);
    ui::applyApplicationLook(application);
    ui::installChineseTranslations(application);
    ui::AcceleratorArbiter::install(application);

    std::unique_ptr<data::Database> db;
    QString appHome;
    try {
        appHome = app::AppHome::resolve(home);
        // velmora.ini is the shop's own and only read; what the program remembers goes beside it.
        const QString memory = app::ProgramMemory::prepare(appHome);
        print::PrinterMemory::setSettingsFile(memory);
        ui::DialogPlacement::install(application, memory);
        app::Log::install(appHome);
        qInfo("%s", qUtf8Printable(u"程序启动：%1，Qt %2，程序文件夹 %3，系统用户 %4"_s.arg(
                        app::applicationTitle(), QString::fromLatin1(qVersion()),
                        QDir::toNativeSeparators(appHome), app::Log::systemUser())));
        const data::DbSettings settings = data::loadDbSettings(appHome);
        // Another workstation may be upgrading the store: say so while waiting for it.
        std::unique_ptr<QProgressDialog> upgradeWait;
        data::Database::setWaitHandler([&upgradeWait](const QString &text) {
            if (!upgradeWait) {
                upgradeWait = std::make_unique<QProgressDialog>(text, u"退出"_s, 0, 0);
                upgradeWait->setWindowTitle(app::applicationTitle());
                upgradeWait->setMinimumDuration(0);
                upgradeWait->setMinimumWidth(440); // room for the title
                upgradeWait->show();
            }
            QCoreApplication::processEvents();
            return !upgradeWait->wasCanceled();
        });
        try {
            db = data::Database::open(settings);
            data::Database::setWaitHandler({});
        } catch (const data::DbError &e) {
            data::Database::setWaitHandler({});
            upgradeWait.reset();
            qWarning("%s", qUtf8Printable(e.message()));
            QString text = e.message();
            const QString where = storeName(settings);
            if (!text.contains(where))
                text += u"\n\n数据库：%1"_s.arg(where);
            ui::Dialogs::instance().error(nullptr, core::texts::error(), text);
            return 1;
        }
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(nullptr, e);
        return 1;
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(nullptr, e);
        return 1;
    }

    // Once more, with every window made afresh, after the old program's database was imported.
    while (true) {
        app::TForm1 mainWindow(*db, appHome);
        if (!mainWindow.login())
            return 0;
        mainWindow.startUp();
        // Fill the screen first, so that the window is full size even where no window
        // manager honours the maximised state (a bare X server, a kiosk session).
        if (QScreen *screen = QGuiApplication::primaryScreen())
            mainWindow.setGeometry(screen->availableGeometry());
        mainWindow.showMaximized();
        mainWindow.showNoticeIfWanted();
        mainWindow.showStoreNotices();
        mainWindow.startAutoBackup();
        const int code = application.exec();
        // The window is gone: the closing copy keeps no one waiting.
        mainWindow.closeBackup();
        if (!mainWindow.restartWanted()) {
            qInfo("%s", qUtf8Printable(u"程序结束"_s));
            return code;
        }
        qInfo("%s", qUtf8Printable(u"旧版数据已导入，程序重新开始"_s));
    }
}
