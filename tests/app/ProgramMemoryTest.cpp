// The shop's velmora.ini is only read: what the program remembers goes into a file of its own.
#include "app/ProgramMemory.h"
#include "print/PrinterMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::ProgramMemory;
using velmora::print::PrinterMemory;

TEST(ProgramMemory, EarlierGroupsAreCarriedOverOnceAndTheShopsFileIsNeverWritten)
{
    QTemporaryDir home;
    const QByteArray shop =
        "; 本店的设置，手写\n[database]\npath=trfp.db ; 本机\n\n"
        "[printers]\n%U4E09%U8054%U9001%U8D27%U5355=Notes\n[windows]\nTJhForm=@Size(900 600)\n";
    const QString shopFile = QDir(home.path()).filePath(u"velmora.ini"_s);
    {
        QFile f(shopFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shop);
    }
    const QString memory = ProgramMemory::prepare(home.path());
    EXPECT_EQ(memory, ProgramMemory::fileIn(home.path()));
    PrinterMemory::setSettingsFile(memory);
    EXPECT_EQ(PrinterMemory::remembered(u"三联送货单"_s), u"Notes"_s);
    PrinterMemory::remember(u"A4送货单"_s, u"Laser"_s);
    EXPECT_EQ(PrinterMemory::remembered(u"A4送货单"_s), u"Laser"_s);
    PrinterMemory::setSettingsFile({});

    // Not carried over twice: what the program changed since stays.
    {
        QFile f(shopFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("[printers]\nA4%U9001%U8D27%U5355=Other\n");
    }
    QFile f(shopFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ProgramMemory::prepare(home.path());
    PrinterMemory::setSettingsFile(memory);
    EXPECT_EQ(PrinterMemory::remembered(u"A4送货单"_s), u"Laser"_s);
    PrinterMemory::setSettingsFile({});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the shop's file keeps its comments and layout";
}
