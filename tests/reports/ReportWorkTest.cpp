// The report windows wait for their reading off their own thread: a run or an export that takes
// long shows the busy indicator, whose 取消 stops it on the server (the grid stays as it was, an
// export leaves no file and says nothing); an export of more rows than a sheet holds is refused
// before anything is read or written.
#include "office/SheetWriter.h"
#include "reports/ReportTestData.h"
#include "reports/Ttj_Form.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/BusyWait.h"
#include "ui/DataGrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using reports::Ttj_Form;
using test::ScriptedDialogs;

namespace {

class ReportWorkTest : public test::EngineWindowTest {
  protected:
    void SetUpWindow() override
    {
        for (int i = 0; i < 3; ++i) {
            reporttest::addNote(db(), {u"N%1"_s.arg(i), u"甲"_s, QDate(2024, 5, 3 + i)});
            reporttest::addLine(db(), {u"N%1"_s.arg(i), u"P"_s, u"相册"_s, 1.0, 10.0});
        }
        m_window = std::make_unique<Ttj_Form>(db());
        m_options.folder = m_exports.path();
        m_options.open = [](const QString &) { return false; };
        m_window->setExportOptions(m_options);
        m_window->setKind(u"送货对账单"_s);
        test::showActive(m_window.get());
    }
    void TearDownWindow() override { m_window.reset(); }

    // Runs `command`, clicking 取消 of every indicator the window shows meanwhile; how many were.
    int cancellingEvery(const std::function<void()> &command)
    {
        int shown = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, m_window.get(), [this, &shown] {
            QFrame *indicator = ui::BusyWait::indicatorOf(m_window.get());
            auto *cancel = indicator ? indicator->findChild<QPushButton *>(u"busyCancel"_s) : nullptr;
            if (!cancel || !indicator->isVisible() || !cancel->isEnabled())
                return;
            ++shown;
            QTest::mouseClick(cancel, Qt::LeftButton);
            cancel->setEnabled(false); // clicked once
        });
        user.start(ui::BusyWait::ShowAfterMs + 100);
        command();
        return shown;
    }

    ScriptedDialogs dialogs;
    QTemporaryDir m_exports;
    office::ExportOptions m_options;
    std::unique_ptr<Ttj_Form> m_window;
};

TEST_P(ReportWorkTest, ALongRunIsShownAndItsCancelStopsItOnTheServer)
{
    if (engine() != test::Engine::Postgres)
        GTEST_SKIP() << "a reader waits on a lock only on PostgreSQL";
    m_window->RunReport();
    ASSERT_EQ(m_window->tjgrid->rowCount(), 3);
    // Another workstation holds the tables the statement reads.
    const std::unique_ptr<data::Database> other = store().openAnother();
    data::Database::Transaction hold(*other);
    other->exec(data::SqlText(u"LOCK TABLE shd, shdsp, sums_total IN ACCESS EXCLUSIVE MODE"_s));

    m_window->khedit->setText(u"乙"_s);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(cancellingEvery([this] { m_window->RunReport(); }), 1) << "the wait is shown";
    EXPECT_LT(timer.elapsed(), 10000) << "the cancel reaches the server";
    EXPECT_EQ(m_window->tjgrid->rowCount(), 3) << "a cancelled run leaves the grid as it was";
    EXPECT_TRUE(dialogs.isEmpty()) << "and says nothing";
    EXPECT_EQ(ui::BusyWait::indicatorOf(m_window.get()), nullptr);
    EXPECT_TRUE(m_window->tbtn->isEnabled());

    // The export runs the kind first, then writes: both waits shown, both cancelled, no file.
    EXPECT_EQ(cancellingEvery([this] { m_window->BitBtn2Click(); }), 2);
    EXPECT_TRUE(QDir(m_exports.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dialogs.isEmpty());
    hold.commit();
}

TEST_P(ReportWorkTest, AnExportOfMoreRowsThanASheetHoldsIsRefusedAtOnce)
{
    // As if the shop held more lines than a sheet has rows: the kept sums say so at once.
    db().exec(data::SqlText(u"UPDATE sums_total SET l = :l WHERE k = 1"_s)
                  .bind(u"l"_s, office::SheetWriter::MaxRecords + 1));
    m_window->BitBtn2Click();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, office::SheetWriter::TooManyRowsMessage);
    EXPECT_TRUE(QDir(m_exports.path()).entryList(QDir::Files).isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(ReportWorkTest);

} // namespace
