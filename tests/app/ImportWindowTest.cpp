// "从旧版数据库导入..." in the system menu: offered on a store without notes, the file chosen,
// the progress shown, a cancel and a refusal that leave the store as it was; after an import
// the program opens on the imported shop and prints one of its notes.
#include "Printers.h"
#include "app/TForm1.h"
#include "app/TmdbForm.h"
#include "data/Database.h"
#include "delivery/CustomerTreePanel.h"
#include "delivery/DeliveryNotes.h"
#include "delivery/TSprnForm.h"
#include "print/Report.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::TForm1;
using velmora::app::TmdbForm;
using velmora::data::SqlText;
using velmora::test::ScriptedDialogs;

namespace {

QString oldFile(const QString &name)
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/tests/legacy/fixtures/") + name;
}

class ImportWindowTest : public velmora::test::DbTest {
  protected:
    void SetUpStore() override
    {
        const QDir shipped(QStringLiteral(VELMORA_SOURCE_DIR "/templates"));
        QDir(m_home.path()).mkpath(u"templates"_s);
        for (const QString &name : shipped.entryList({u"*.fr3"_s}, QDir::Files))
            QFile::copy(shipped.filePath(name), m_home.filePath(u"templates/"_s + name));
        open();
    }
    void TearDownStore() override { m_window.reset(); }
    void open()
    {
        m_window = std::make_unique<TForm1>(db(), m_home.path());
        m_window->setSession(velmora::test::sessionFor(u"管理"_s));
        m_window->show();
        m_window->startUp();
    }
    TForm1 &w() { return *m_window; }
    bool offered()
    {
        Q_EMIT w().systemMenu()->aboutToShow();
        return w().mdbAct->isVisible();
    }
    qint64 count(const QString &sql) { return db().scalar(SqlText(sql)).toLongLong(); }

    // Opens the window from the menu entry and runs `drive` on it once it is shown.
    void runDialog(const std::function<void(TmdbForm &)> &drive)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TmdbForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            shown = true;
            drive(*form);
            if (form->isVisible())
                form->cancelBtn->click(); // 关闭 &X
        });
        w().mdbAct->trigger();
        EXPECT_TRUE(shown);
    }

    QTemporaryDir m_home;
    std::unique_ptr<TForm1> m_window;
};

TEST_F(ImportWindowTest, CancelAndRefusalLeaveTheStoreAsItWas)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(offered());
    runDialog([&](TmdbForm &form) {
        EXPECT_EQ(form.windowTitle(), u"从旧版数据库导入"_s);
        EXPECT_EQ(form.cancelBtn->text(), u"关闭 &X"_s);
        // No file yet.
        form.startBtn->click();
        EXPECT_EQ(dialogs.lastText(), u"请先选择旧版的数据库文件（trfp.mdb）。"_s);

        dialogs.answerOpenFile(oldFile(u"shop-a.mdb"_s));
        form.fileBtn->click();
        EXPECT_EQ(form.fileEdit->text(), QDir::toNativeSeparators(oldFile(u"shop-a.mdb"_s)));
        // "取消" while the rows are copied: the first events the import lets through.
        QString during;
        QTimer::singleShot(0, [&] {
            during = form.cancelBtn->text();
            form.cancelBtn->click();
        });
        form.startBtn->click();
        EXPECT_EQ(during, u"取消 &C"_s);
        EXPECT_TRUE(form.report().cancelled);
        EXPECT_EQ(dialogs.lastText(), u"导入已取消，数据库没有改变。"_s);
        EXPECT_TRUE(form.stepLabel->text().startsWith(u"导入已取消"_s));
        EXPECT_TRUE(form.reportText->isVisible());

        dialogs.answerOpenFile(oldFile(u"shop-c-text.mdb"_s));
        form.fileBtn->click();
        form.startBtn->click();
        EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::Error);
        EXPECT_TRUE(dialogs.lastText().contains(u"shop-c-text.mdb 不是 Access 数据库文件"_s))
            << dialogs.lastText().toStdString();
        EXPECT_TRUE(form.reportText->toPlainText().contains(u"导入没有完成，数据库没有改变"_s));
        EXPECT_FALSE(form.reportFile().isEmpty());
    });
    EXPECT_FALSE(w().restartWanted());
    EXPECT_EQ(count(u"SELECT count(*) FROM cust"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM usertable"_s), 2);
}

TEST_F(ImportWindowTest, ImportThenTheProgramOpensOnTheImportedShop)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(offered());
    int progressSteps = 0;
    runDialog([&](TmdbForm &form) {
        dialogs.answerOpenFile(oldFile(u"shop-c-2003.mdb"_s));
        form.fileBtn->click();
        // The progress names the table and row being copied.
        QStringList seen;
        std::function<void()> watch = [&] {
            if (form.stepLabel->text().startsWith(u"正在导入"_s) && !seen.contains(form.stepLabel->text()))
                seen << form.stepLabel->text();
            ++progressSteps;
        };
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, watch);
        poll.start(0);
        form.startBtn->click();
        poll.stop();
        EXPECT_TRUE(form.report().succeeded) << form.report().failure.toStdString();
        EXPECT_TRUE(dialogs.lastText().startsWith(u"旧版数据已导入。报告已保存到："_s))
            << dialogs.lastText().toStdString();
        EXPECT_TRUE(QFile::exists(form.reportFile()));
        EXPECT_FALSE(seen.isEmpty());
    });
    EXPECT_GT(progressSteps, 0);
    EXPECT_TRUE(w().restartWanted());
    EXPECT_FALSE(w().isVisible());

    // Started again: the imported shop, without the entry now that it has notes.
    m_window.reset();
    open();
    EXPECT_FALSE(offered());
    const qint64 first = db().scalar(SqlText(u"SELECT min(psid) FROM cust"_s)).toLongLong();
    QTreeWidgetItem *node = w().trvPanel->itemFor(first);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0),
              db().scalar(SqlText(u"SELECT \"客户名称\" FROM cust WHERE psid = :p"_s).bind(u"p"_s, first))
                  .toString());
    dialogs.clear();
    w().mdbActClick();
    EXPECT_EQ(dialogs.lastText(), u"数据库里已经有送货单，旧版数据只能导入到还没有送货单的数据库。"_s);

    // One of its notes printed on a shipped layout, with the imported company and logo.
    const QString number =
        db().scalar(SqlText(u"SELECT \"送货单号\" FROM shdsp ORDER BY rid LIMIT 1"_s)).toString();
    velmora::delivery::TSprnForm &chooser = *w().SprnForm;
    chooser.setPrintData(velmora::delivery::DeliveryNotes(db()).savedNote(number));
    QStringList printed;
    bool logo = false;
    chooser.setPreviewer([&](velmora::print::Report &report, QWidget *) {
        ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
        ASSERT_FALSE(report.pages().isEmpty());
        printed = report.pages().first().textLines();
        const auto images = report.pages().first().named(u"gsbz"_s);
        logo = !images.isEmpty() && !images.first()->image().isNull();
    });
    chooser.REdit->setText(u"三联送货单"_s);
    chooser.prnbtn->click();
    const QString page = printed.join(u'\n');
    EXPECT_TRUE(page.contains(number)) << page.toStdString();
    const QString company = db().scalar(SqlText(u"SELECT \"中文名称\" FROM \"销货单位\""_s)).toString();
    EXPECT_TRUE(page.contains(company)) << page.toStdString();
    EXPECT_TRUE(logo);
}

} // namespace
