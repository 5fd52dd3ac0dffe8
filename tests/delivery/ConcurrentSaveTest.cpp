// Two copies of the program saving notes into one database at the same moment (one SQLite file,
// or one PostgreSQL schema): no number is recorded twice and no line is lost. The copies are this test binary
// run again with the worker test selected; the worker does nothing in an ordinary run.
#include "delivery/DeliveryNotes.h"

#include "NoteFixture.h"
#include "SavingCopy.h"

#include <QProcess>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;

namespace {

constexpr int NotesPerCopy = 200;
constexpr int LinesPerNote = 3;

// One copy of the program: saves NotesPerCopy notes of its customer.
TEST(ConcurrentSaveWorker, SavesNotes)
{
    if (velmora::test::SavingCopy::address().isEmpty())
        GTEST_SKIP() << "started only by ConcurrentSave";
    velmora::test::SavingCopy copy(30000);
    int refusals = 0;
    for (int saved = 0; saved < NotesPerCopy;) {
        if (copy.saveOne())
            ++saved;
        else
            ASSERT_LT(++refusals, 10 * NotesPerCopy) << "no progress";
    }
    std::printf("refusals: %d\n", refusals);
}

class ConcurrentSave : public velmora::test::NoteFixture {};

TEST_F(ConcurrentSave, TwoCopiesNeverShareANumberNorLoseALine)
{
    const QString where = velmora::test::storeAddress(store().settings());
    const QStringList customers{u"甲客户"_s, u"乙客户"_s};
    for (const QString &c : customers) {
        addCustomer(c);
        for (int i = 0; i < LinesPerNote; ++i)
            addRow(c, u"S"_s + QString::number(i), u"10寸"_s, 1 + i);
    }
    setFlags(false, false);

    std::vector<std::unique_ptr<QProcess>> copies;
    for (const QString &c : customers) {
        auto p = velmora::test::startSavingCopy(where, c, u"ConcurrentSaveWorker.SavesNotes"_s);
        copies.push_back(std::move(p));
    }
    for (auto &p : copies) {
        ASSERT_TRUE(p->waitForFinished(180000)) << "a copy did not finish";
        const QByteArray output = p->readAll();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << output.toStdString();
    }

    EXPECT_EQ(count(u"shd"_s), 2 * NotesPerCopy);
    EXPECT_EQ(value(u"SELECT count(DISTINCT \"送货单号\") FROM shd"_s).toInt(), 2 * NotesPerCopy);
    EXPECT_EQ(count(u"shdsp"_s), 2 * NotesPerCopy * LinesPerNote);
    // Every note holds exactly its own customer's lines.
    EXPECT_EQ(value(u"SELECT count(*) FROM shd WHERE (SELECT count(*) FROM shdsp WHERE shdsp.\"送货单号\" = "
                    u"shd.\"送货单号\" AND shdsp.\"客户名称\" = shd.\"客户名称\") <> 3"_s)
                  .toInt(),
              0);
}

} // namespace
