// The payment summary window: the pickers and the boxes, the buyer list, the preview and
// the refusal when nothing matches.
#include "invoice/TForm2.h"
#include "data/Database.h"
#include "print/ReportPreview.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::invoice::TForm2;
using velmora::test::ScriptedDialogs;

namespace {

class TForm2Test : public velmora::test::DbTest {
  protected:
    void addInvoice(const QString &number, const QString &buyer, bool paid)
    {
        db().exec(
            SqlText(
                u"insert into title (\"发票号码\", \"开票日期\", \"购货单位名称\", \"小写金额\", \"是否收款\")"_s)
                .add(u" values (:n, :d, :b, 10, :p)"_s)
                .bind(u"n"_s, number)
                .bind(u"d"_s, db().dialect().dateValue(QDate(2024, 5, 3)))
                .bind(u"b"_s, buyer)
                .bind(u"p"_s, paid));
    }
    // Clicks a command that may open the preview; the number of its pages, -1 for none.
    static int previewPages(QPushButton *command)
    {
        int pages = -1;
        QTimer::singleShot(0, [&] {
            if (auto *preview =
                    qobject_cast<velmora::print::ReportPreview *>(QApplication::activeModalWidget())) {
                pages = preview->pageCount();
                preview->close();
            }
        });
        QTest::mouseClick(command, Qt::LeftButton);
        return pages;
    }
    ScriptedDialogs dialogs;
};

TEST_F(TForm2Test, ThePickersStartOnTheLastThirtyDaysAndOnlyAPickFillsTheBox)
{
    addInvoice(u"1"_s, u"乙公司"_s, false);
    addInvoice(u"2"_s, u"甲公司"_s, false);
    TForm2 w(db());
    w.show();
    EXPECT_EQ(w.windowTitle(), u"收款情况打印"_s);
    EXPECT_EQ(w.fd->date(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(w.td->date(), QDate::currentDate());
    EXPECT_TRUE(w.fedit->text().isEmpty());
    EXPECT_TRUE(w.tedit->text().isEmpty());
    // Every buyer once, after the empty entry that means all of them.
    ASSERT_EQ(w.fkdw->count(), 3);
    EXPECT_TRUE(w.fkdw->itemText(0).isEmpty());

    w.fd->setDate(QDate(2024, 5, 1));
    w.td->setDate(QDate(2024, 5, 31));
    EXPECT_EQ(w.fedit->text(), u"2024-05-01"_s);
    EXPECT_EQ(w.tedit->text(), u"2024-05-31"_s);

    // Shown again: the boxes keep their texts, the buyer list is not read again.
    addInvoice(u"3"_s, u"丙公司"_s, false);
    w.hide();
    w.show();
    EXPECT_EQ(w.fedit->text(), u"2024-05-01"_s);
    EXPECT_EQ(w.fkdw->count(), 3);
}

TEST_F(TForm2Test, TheCommandsPreviewTheirReportOrSayThereIsNothing)
{
    addInvoice(u"1"_s, u"甲公司"_s, true);
    TForm2 w(db());
    w.setTemplatesDir(QStringLiteral(VELMORA_SOURCE_DIR "/templates"));
    w.show();
    EXPECT_EQ(previewPages(w.Button1), 1);
    EXPECT_TRUE(dialogs.isEmpty());

    // Every invoice is paid: the unpaid list has nothing.
    EXPECT_EQ(previewPages(w.Button3), -1);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, u"没有记录"_s);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);

    // A date that is no date names its box.
    dialogs.clear();
    w.fedit->setText(u"2024-02-30"_s);
    w.tedit->setText(u"2024-05-31"_s);
    EXPECT_EQ(previewPages(w.Button1), -1);
    EXPECT_EQ(dialogs.lastText(), u"日期格式不正确（开票日期 从）: 2024-02-30"_s);
}

} // namespace
