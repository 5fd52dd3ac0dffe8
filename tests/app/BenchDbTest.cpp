// The measured operations send what the main window sends: the same statements at login
// and on a click in the customer tree.
#include "app/BenchDb.h"
#include "app/TForm1.h"
#include "data/Database.h"
#include "data/DemoData.h"
#include "delivery/CustomerTreePanel.h"
#include "delivery/CustomerTreeWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::BenchDb;
using velmora::data::SqlText;

namespace {

class BenchDbTest : public velmora::test::DbTest {
  protected:
    // Statement texts the connection sends while `action` runs and the events it leaves
    // behind (the records' total follows on a timer) are handled.
    QSet<QString> sentDuring(const std::function<void()> &action)
    {
        QSet<QString> texts;
        db().setStatementObserver([&texts](const QString &text, const QVariantMap &) { texts.insert(text); });
        action();
        QTest::qWait(400);
        db().setStatementObserver({});
        return texts;
    }

    // The distinct statements, sorted, one a line, without the transaction control: the
    // measurement rolls back what the window commits.
    static std::string listed(const QSet<QString> &texts)
    {
        static const QRegularExpression control(u"^(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)\\b"_s);
        QStringList out;
        for (const QString &t : texts)
            if (!control.match(t).hasMatch())
                out << t;
        out.sort();
        return out.join(u"\n\n"_s).toStdString();
    }
    static std::string listed(const QStringList &texts)
    {
        return listed(QSet<QString>(texts.cbegin(), texts.cend()));
    }

    velmora::test::ScriptedDialogs m_dialogs;
    QTemporaryDir m_home;
};

} // namespace

TEST_F(BenchDbTest, LoginAndCustomerClickSendTheWindowsStatements)
{
    velmora::data::populateDemo(db());
    std::unique_ptr<velmora::app::TForm1> window;
    // As the program starts: the window built, the lists read, the window shown and active.
    const QSet<QString> login = sentDuring([&] {
        window = std::make_unique<velmora::app::TForm1>(db(), m_home.path());
        window->startUp();
        window->resize(1024, 740);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    });

    const qint64 busiest =
        db().scalar(SqlText(u"SELECT c.psid FROM cust c JOIN shd s ON s.\"客户名称\" = "
                            u"c.\"客户名称\" GROUP BY c.psid ORDER BY count(*) DESC, c.psid "
                            u"LIMIT 1"_s))
            .toLongLong();
    const QSet<QString> click = sentDuring([&] {
        velmora::delivery::CustomerTreeWidget *tree = window->trvPanel->trv;
        QTreeWidgetItem *item = window->trvPanel->itemFor(busiest);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    });
    window.reset();

    const QVector<BenchDb::Result> results = BenchDb(db()).run(1);
    ASSERT_GE(results.size(), 2);
    EXPECT_EQ(results.at(0).operation, u"登录读取"_s);
    EXPECT_EQ(listed(results.at(0).texts), listed(login));
    EXPECT_TRUE(results.at(1).operation.startsWith(u"客户点击"_s));
    EXPECT_EQ(listed(results.at(1).texts), listed(click));
}
