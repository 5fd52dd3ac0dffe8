// Dialogs open inside the screen, come back at the size the user gave them, and store a size
// only when the user changed it.
#include "ui/DialogPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::DialogPlacement;

namespace {

QRect room()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(DialogPlacement, ADialogLargerThanTheScreenIsBoundedAndMovedInside)
{
    QDialog dialog;
    dialog.setObjectName(u"bigForm"_s);
    dialog.resize(room().width() + 300, room().height() + 200);
    dialog.move(room().right() - 50, room().bottom() - 50);
    DialogPlacement::place(&dialog, {});
    EXPECT_LE(dialog.width(), room().width());
    EXPECT_LE(dialog.height(), room().height());
    EXPECT_TRUE(room().contains(QRect(dialog.pos(), dialog.size())));
}

TEST(DialogPlacement, ASizeTheUserChoseComesBackInTheNextRun)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"velmora.ini"_s);
    {
        QDialog dialog;
        dialog.setObjectName(u"someForm"_s);
        dialog.resize(300, 200);
        DialogPlacement::place(&dialog, ini);
        // Shown and hidden at the size it was given: nothing is stored.
        DialogPlacement::remember(&dialog, ini);
        EXPECT_FALSE(QSettings(ini, QSettings::IniFormat).contains(u"windows/someForm"_s));
        dialog.resize(420, 260);
        DialogPlacement::remember(&dialog, ini);
    }
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(u"windows/someForm"_s).toSize(), QSize(420, 260));

    QDialog again;
    again.setObjectName(u"someForm"_s);
    again.resize(300, 200);
    DialogPlacement::place(&again, ini);
    EXPECT_EQ(again.size(), QSize(420, 260));
    EXPECT_TRUE(room().contains(QRect(again.pos(), again.size())));

    // A fixed-size dialog keeps its own size whatever is stored.
    QDialog fixed;
    fixed.setObjectName(u"someForm"_s);
    fixed.setFixedSize(250, 150);
    DialogPlacement::place(&fixed, ini);
    EXPECT_EQ(fixed.size(), QSize(250, 150));
}

} // namespace
