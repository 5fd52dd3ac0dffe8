// A copy of the program killed (kill -9) at random moments while it saves notes: after each
// kill the database is sound and holds whole notes only. The copy is this test binary run
// again with the worker test selected, as in the two-copy test; the worker does nothing in an
// ordinary run.
#include "delivery/DeliveryNotes.h"

#include "NoteFixture.h"
#include "SavingCopy.h"
#include "data/DbSettings.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;

namespace {

constexpr int Kills = 25;
constexpr int LinesPerNote = 6;

// Saves notes until it is killed (or, as a safety net, for a minute).
TEST(CrashSaveWorker, SavesUntilKilled)
{
    if (velmora::test::SavingCopy::address().isEmpty())
        GTEST_SKIP() << "started only by CrashSave";
    velmora::test::SavingCopy copy;
    const QDeadlineTimer deadline(60000);
    bool announced = false;
    while (!deadline.hasExpired()) {
        copy.saveOne();
        if (!announced) {
            std::printf("saving\n");
            std::fflush(stdout);
            announced = true;
        }
    }
}

class CrashSave : public velmora::test::NoteFixture {};

TEST_F(CrashSave, KilledWhileSavingLeavesOnlyWholeNotes)
{
    if (store().engine() != velmora::test::Engine::Sqlite)
        GTEST_SKIP() << "the file's integrity is SQLite's; a server rolls back a lost client itself";
    addCustomer(customer);
    for (int i = 0; i < LinesPerNote; ++i)
        addRow(customer, u"S"_s + QString::number(i), u"10寸"_s, 1 + i);
    setFlags(false, false);
    const QString path = store().settings().path;
    store().close();

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    int notesBefore = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const auto copy =
            velmora::test::startSavingCopy(path, customer, u"CrashSaveWorker.SavesUntilKilled"_s);
        // Killed once it is saving, somewhere inside or between transactions.
        QByteArray output;
        while (!output.contains("saving") && copy->waitForReadyRead(30000))
            output += copy->readAllStandardOutput();
        ASSERT_TRUE(output.contains("saving"))
            << output.toStdString() << copy->readAllStandardError().toStdString();
        QThread::usleep(random.bounded(150000));
        copy->kill();
        ASSERT_TRUE(copy->waitForFinished(10000));

        velmora::data::DbSettings settings;
        settings.path = path;
        settings.createIfMissing = false;
        auto db = velmora::data::Database::open(settings);
        auto scalar = [&](const QString &sql) { return db->scalar(SqlText(sql)).toInt(); };
        EXPECT_EQ(db->scalar(SqlText(u"PRAGMA integrity_check"_s)).toString(), u"ok"_s);
        const int notes = scalar(u"SELECT count(*) FROM shd"_s);
        EXPECT_GT(notes, notesBefore);
        notesBefore = notes;
        // No header without all its lines, no line without its header, no number twice.
        EXPECT_EQ(
            scalar(u"SELECT count(*) FROM shd WHERE (SELECT count(*) FROM shdsp WHERE shdsp.\"送货单号\" = "
                   u"shd.\"送货单号\") <> "_s +
                   QString::number(LinesPerNote)),
            0);
        EXPECT_EQ(
            scalar(u"SELECT count(*) FROM shdsp WHERE NOT EXISTS (SELECT 1 FROM shd WHERE shd.\"送货单号\" = "
                   u"shdsp.\"送货单号\")"_s),
            0);
        EXPECT_EQ(scalar(u"SELECT count(DISTINCT \"送货单号\") FROM shd"_s), notes);
        if (HasFailure())
            break;
    }
}

} // namespace
