// Printing through a real queue: the page the printer gets has the template's size and
// orientation, a form fed as drawn arrives upright, the ink lies where the prepared page puts
// it, a stopped printer refuses, and each template remembers its printer.
#include "support/PrintQueue.h"
#include "print/PrinterMemory.h"
#include "print/Report.h"
#include "print/TemplateXml.h"

#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;
using velmora::test::PrintQueue;

namespace {

constexpr double PtPerMm = 72.0 / 25.4;

// A page with one filled block off the centre: turned or shifted output moves the block.
QByteArray blockTemplate(const QByteArray &pageAttributes)
{
    return "<report><page " + pageAttributes + R"( margins="0 0 0 0">
  <band kind="reportTitle" height="40">
    <rect name="block" x="20" y="10" w="30" h="15" lineWidth="0" fill="#000000"/>
  </band>
</page></report>)";
}

QString writeTemplate(const QTemporaryDir &dir, const QString &name, const QByteArray &xml)
{
    const QString path = dir.filePath(name + u".fr3"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(xml);
    return path;
}

class PrintQueueTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PrinterMemory::setSettingsFile(m_dir.filePath(u"velmora.ini"_s));
        PrinterMemory::resetNotices();
    }
    void TearDown() override { PrinterMemory::setSettingsFile({}); }

    QTemporaryDir m_dir;
};

TEST_F(PrintQueueTest, PagesReachThePrinterAtTheirSizeAndTheFormUpright)
{
    if (!PrintQueue::available())
        GTEST_SKIP() << PrintQueue::skipReason();
    struct Case {
        QByteArray page;
        QSizeF paperMm; // as the printer's PDF shows it
        QRectF blockMm; // where the block must be, on that page
    };
    // The form goes out exactly as drawn. The landscape sheet goes out as the portrait sheet a
    // laser printer takes, its content turned a quarter to the left: the drawn point (x, y)
    // lands at (y, 210 - x).
    const Case cases[] = {
        {R"(paper="custom" width="241" height="93" feed="form")", {241, 93}, {20, 10, 30, 15}},
        {R"(paper="A4")", {210, 297}, {20, 10, 30, 15}},
        {R"(paper="A5" orientation="landscape")", {148, 210}, {10, 160, 15, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        const QString title = u"velmora-test-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        Report report;
        ASSERT_TRUE(report.load(writeTemplate(m_dir, title, blockTemplate(c.page))));
        ASSERT_TRUE(report.prepare());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(PrintQueue::printer());
        printer.setDocName(title);
        const QSet<QString> before = PrintQueue::files();
        ASSERT_TRUE(report.print(printer)) << report.errorString().toStdString();
        const auto pdf = PrintQueue::waitForNew(before, title);
        ASSERT_TRUE(pdf) << "no PDF from the queue";
        const auto info = PrintQueue::pageInfo(*pdf);
        ASSERT_TRUE(info);
        const bool turned = info->rotation == 90 || info->rotation == 270;
        const QSizeF shown =
            turned ? QSizeF(info->heightPt, info->widthPt) : QSizeF(info->widthPt, info->heightPt);
        EXPECT_NEAR(shown.width() / PtPerMm, c.paperMm.width(), 1.0);
        EXPECT_NEAR(shown.height() / PtPerMm, c.paperMm.height(), 1.0);
        const QRectF ink = PrintQueue::inkBoxOfPdf(*pdf);
        EXPECT_NEAR(ink.left(), c.blockMm.left(), 1.0);
        EXPECT_NEAR(ink.top(), c.blockMm.top(), 1.0);
        EXPECT_NEAR(ink.width(), c.blockMm.width(), 1.0);
        EXPECT_NEAR(ink.height(), c.blockMm.height(), 1.0);
        QFile::remove(*pdf);
    }
}

TEST_F(PrintQueueTest, AStoppedPrinterRefusesBeforeAnythingCountsAsPrinted)
{
    if (PrintQueue::stoppedPrinter().isEmpty())
        GTEST_SKIP() << PrintQueue::skipReason();
    Report report;
    ASSERT_TRUE(report.load(writeTemplate(m_dir, u"stopped"_s, blockTemplate(R"(paper="A4")"))));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(PrintQueue::stoppedPrinter());
    EXPECT_FALSE(report.print(printer));
    EXPECT_EQ(report.errorString(),
              u"打印机“%1”已停止，无法打印。请在系统的打印机设置中恢复它后再打印。"_s.arg(
                  PrintQueue::stoppedPrinter()));
    EXPECT_TRUE(PrinterMemory::remembered(u"stopped"_s).isEmpty()) << "a refused print is not remembered";

    // The direct print of a template that remembers the stopped printer refuses the same way.
    PrinterMemory::remember(u"stopped"_s, PrintQueue::stoppedPrinter());
    EXPECT_FALSE(report.printDefault());
    EXPECT_TRUE(report.errorString().contains(PrintQueue::stoppedPrinter()));
}

TEST_F(PrintQueueTest, EachTemplateRemembersItsPrinter)
{
    const QString missing = u"已拆走的打印机"_s;
    PrinterMemory::remember(u"三联送货单"_s, missing);
    PrinterMemory::remember(u"dzd"_s, missing);
    EXPECT_EQ(PrinterMemory::remembered(u"三联送货单"_s), missing);
    EXPECT_EQ(PrinterMemory::templateName(u"/x/y/三联送货单.fr3"_s), u"三联送货单"_s);

    // A printer that is gone: the default printer, said once per template and run.
    const QString fallback = QPrinterInfo::defaultPrinter().printerName();
    const PrinterMemory::Choice first = PrinterMemory::choose(u"三联送货单"_s);
    EXPECT_EQ(first.printerName, fallback);
    EXPECT_TRUE(first.notice.contains(missing)) << first.notice.toStdString();
    EXPECT_TRUE(PrinterMemory::choose(u"三联送货单"_s).notice.isEmpty());
    EXPECT_FALSE(PrinterMemory::choose(u"dzd"_s).notice.isEmpty());
    EXPECT_EQ(PrinterMemory::remembered(u"三联送货单"_s), missing) << "kept: the printer may come back";

    // Stored by template name in velmora.ini, beside whatever else the file holds.
    QSettings ini(PrinterMemory::settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(u"printers/三联送货单"_s).toString(), missing);

    if (!PrintQueue::available())
        GTEST_SKIP() << PrintQueue::skipReason();
    // A successful print remembers the printer, and the print dialog opens on it next time.
    Report report;
    const QString title = u"velmora-remember-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ASSERT_TRUE(report.load(writeTemplate(m_dir, title, blockTemplate(R"(paper="A4")"))));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(PrintQueue::printer());
    printer.setDocName(title);
    const QSet<QString> before = PrintQueue::files();
    ASSERT_TRUE(report.print(printer)) << report.errorString().toStdString();
    EXPECT_EQ(PrinterMemory::remembered(title), PrintQueue::printer());
    QPrinter next;
    PrinterMemory::preselect(next, title);
    EXPECT_EQ(next.printerName(), PrintQueue::printer());
    // The direct print goes there as well, without a notice.
    ASSERT_TRUE(report.printDefault()) << report.errorString().toStdString();
    EXPECT_TRUE(report.printerNotice().isEmpty());
    const auto pdf = PrintQueue::waitForNew(before, title);
    EXPECT_TRUE(pdf);
}

} // namespace
