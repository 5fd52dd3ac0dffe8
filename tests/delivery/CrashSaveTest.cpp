// A copy of the program killed (kill -9) at random moments while it saves notes: after each
// kill the database is sound and holds whole notes only. The copy is this test binary run
// again with the worker test selected, as in the two-copy test; the worker does nothing in an
// ordinary run.
#include "delivery/DeliveryNotes.h"

#include "NoteFixture.h"
#include "core/DateText.h"
#include "data/DbSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::delivery::DeliveryNotes;
using velmora::delivery::NumberTakenError;

namespace {

constexpr int Kills = 25;
constexpr int LinesPerNote = 6;

const char *const WorkerDb = "VELMORA_CRASH_WORKER_DB";
const char *const WorkerCustomer = "VELMORA_CRASH_WORKER_CUSTOMER";

// Saves notes until it is killed (or, as a safety net, for a minute).
TEST(CrashSaveWorker, SavesUntilKilled)
{
    const QString path = qEnvironmentVariable(WorkerDb);
    if (path.isEmpty())
        GTEST_SKIP() << "started only by CrashSave";
    velmora::data::DbSettings settings;
    settings.path = path;
    settings.createIfMissing = false;
    auto db = velmora::data::Database::open(settings);
    DeliveryNotes notes(*db);
    const velmora::data::Session session{u"B"_s, u"B"_s, u"操作"_s};
    velmora::delivery::DeliveryListHeader header;
    header.name = qEnvironmentVariable(WorkerCustomer);
    header.dateText = velmora::core::deliveryDateText(QDate::currentDate());
    header.noteNumber = notes.nextFreeNumber(QDate::currentDate());
    const QDeadlineTimer deadline(60000);
    bool announced = false;
    while (!deadline.hasExpired()) {
        try {
            header.noteNumber =
                notes.save(header, header.name, false, session, QDateTime::currentDateTime()).nextNumber;
        } catch (const NumberTakenError &e) {
            header.noteNumber = e.suggestion();
        }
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
        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(WorkerDb), path);
        env.insert(QString::fromLatin1(WorkerCustomer), customer);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        copy.setProcessEnvironment(env);
        copy.start(QCoreApplication::applicationFilePath(),
                   {u"--gtest_filter=CrashSaveWorker.SavesUntilKilled"_s});
        // Killed once it is saving, somewhere inside or between transactions.
        QByteArray output;
        while (!output.contains("saving") && copy.waitForReadyRead(30000))
            output += copy.readAllStandardOutput();
        ASSERT_TRUE(output.contains("saving"))
            << output.toStdString() << copy.readAllStandardError().toStdString();
        QThread::usleep(random.bounded(150000));
        copy.kill();
        ASSERT_TRUE(copy.waitForFinished(10000));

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
