// The preview window: navigation, zoom, export and print through the dialogs, and the modal run.
#include "print/Report.h"
#include "print/ReportPreview.h"
#include "print/TemplateXml.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// The band is 150 mm high and an A5 page 210 mm, so two rows (300 mm) never share a page and the
// three rows give three pages.
Report threePages()
{
    Report report;
    QString error;
    report.setTemplate(TemplateXml::fromXml(R"(<report><page paper="A5">
      <band kind="masterData" height="150" dataset="ds"><text name="n" w="100" h="10">[ds."名称"] [PAGE]/[TOTALPAGES]</text></band>
    </page></report>)",
                                            &error));
    report.bindDataset(u"ds"_s, QVector<QVariantMap>{
                                    {{u"名称"_s, u"甲"_s}}, {{u"名称"_s, u"乙"_s}}, {{u"名称"_s, u"丙"_s}}});
    EXPECT_TRUE(report.prepare());
    return report;
}

TEST(Preview, NavigatesZoomsExportsAndPrints)
{
    velmora::test::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"导出"_s); // no extension: .pdf is added
    // Both answers are queued before the first click, in the order in which the dialogs open: the
    // file dialog first, then the print dialog.
    dialogs.answerSaveFile(pdf);
    dialogs.answerPrint(false); // cancelled

    Report report = threePages();
    ReportPreview preview(report);
    preview.show();
    auto *count = preview.findChild<QLabel *>(u"pageCount"_s);
    auto *next = preview.findChild<QToolButton *>(u"nextButton"_s);
    auto *last = preview.findChild<QToolButton *>(u"lastButton"_s);
    auto *first = preview.findChild<QToolButton *>(u"firstButton"_s);
    auto *pageBox = preview.findChild<QSpinBox *>(u"pageBox"_s);
    auto *zoom = preview.findChild<QComboBox *>(u"zoomBox"_s);
    ASSERT_TRUE(count && next && last && first && pageBox && zoom);
    EXPECT_EQ(count->text(), u"/ 3"_s);
    EXPECT_FALSE(first->isEnabled());

    next->click();
    // pageIndex() counts from 0 and the page box from 1, so index 1 goes with a box value of 2.
    EXPECT_EQ(preview.pageIndex(), 1);
    EXPECT_EQ(pageBox->value(), 2);
    last->click();
    EXPECT_EQ(preview.pageIndex(), 2);
    EXPECT_FALSE(next->isEnabled());
    // Typing a page number must move the view as the buttons do: from the last page, box value 1
    // leads back to index 0.
    pageBox->setValue(1);
    EXPECT_EQ(preview.pageIndex(), 0);

    QWidget *view = preview.findChild<QWidget *>(u"pageView"_s);
    ASSERT_TRUE(view);
    // The width before the zoom changes, kept as the base for the comparison below.
    const int width100 = view->width();
    zoom->setCurrentIndex(4);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the signal is sent by hand.
    Q_EMIT zoom->activated(4); // 200%
    EXPECT_DOUBLE_EQ(preview.zoom(), 2.0);
    // Asking for more than one and a half times the width, not exactly twice, still holds if part
    // of the view does not scale. A width of 400 must grow beyond 600.
    EXPECT_GT(view->width(), width100 * 3 / 2);

    preview.findChild<QPushButton *>(u"pdfButton"_s)->click();
    EXPECT_TRUE(QFile::exists(pdf + u".pdf"_s));
    // The click made two calls, the file dialog and the message about the finished export. ASSERT
    // guards the indexed access that follows.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.calls()[0].caption, u"导出PDF"_s);
    EXPECT_TRUE(dialogs.calls()[1].text.contains(u"已导出"_s)) << dialogs.calls()[1].text.toStdString();

    preview.findChild<QPushButton *>(u"printButton"_s)->click();
    // The print dialog is the third call. A message after the cancelled print would have made it
    // four.
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_EQ(dialogs.last().kind, velmora::test::ScriptedDialogs::Kind::Print);
    EXPECT_EQ(dialogs.last().detail, u"1-3"_s); // every page offered
    EXPECT_EQ(dialogs.pendingAnswers(), 0);     // a cancelled print says nothing
}

TEST(Preview, APageWiderThanTheWindowOpensAtPageWidth)
{
    // The first value closes the quote of the paper attribute and opens another attribute, so the
    // template reads paper="A4" orientation="landscape". The flag says whether the page is wider
    // than the window.
    for (const auto &[paper, wide] :
         {std::pair{"A4\" orientation=\"landscape", true}, std::pair{"A5", false}}) {
        SCOPED_TRACE(paper);
        Report report;
        QString error;
        report.setTemplate(TemplateXml::fromXml(
            QByteArray(R"(<report><page paper=")") + paper +
                R"("><band kind="reportTitle" height="10"><text w="100" h="10">对账单</text></band></page></report>)",
            &error));
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        ASSERT_TRUE(report.prepare());
        ReportPreview preview(report);
        // At 96 dpi a landscape A4 page is about 1123 pixels wide (297 mm) and an A5 page about
        // 559 (148 mm), so 1000 pixels lie between the two.
        preview.resize(1000, 700);
        preview.show();
        auto *zoom = preview.findChild<QComboBox *>(u"zoomBox"_s);
        auto *scroll = preview.findChild<QWidget *>(u"pageScroll"_s);
        QWidget *view = preview.findChild<QWidget *>(u"pageView"_s);
        ASSERT_TRUE(zoom && scroll && view);
        if (wide) {
            // The page has to shrink to fit, and the box must name the mode instead of a
            // percentage.
            EXPECT_LT(preview.zoom(), 1.0);
            EXPECT_EQ(zoom->currentText(), u"页宽"_s);
            EXPECT_LE(view->width(), scroll->width()) << "the page's width is in view";
        } else {
            EXPECT_DOUBLE_EQ(preview.zoom(), 1.0);
            EXPECT_EQ(zoom->currentText(), u"100%"_s);
        }
    }
}

TEST(Preview, ModalRunReturnsAndAnEmptyReportShowsNoPages)
{
    Report empty; // as with a missing template: the preview opens without pages
    bool seen = false;
    // The timer is set before preview() because that call blocks in its own event loop, and only
    // that loop can run this code while the window is open.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Set only once the active modal window has proved to be the preview, so the check at the
        // end also fails if this code never ran.
        seen = true;
        EXPECT_EQ(dialog->pageCount(), 0);
        EXPECT_FALSE(dialog->findChild<QPushButton *>(u"printButton"_s)->isEnabled());
        // Closing the window ends the modal loop. Without this click preview() would not return
        // and the test would hang.
        dialog->findChild<QPushButton *>(u"closeButton"_s)->click();
    });
    empty.preview();
    EXPECT_TRUE(seen);
}

} // namespace
