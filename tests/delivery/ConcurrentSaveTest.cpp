// Two copies of the program saving notes into one database at the same moment (one SQLite file,
// or one PostgreSQL schema): no number is recorded twice and no line is lost. The copies are this test binary
// run again with the worker test selected; the worker does nothing in an ordinary run.
#include "delivery/DeliveryNotes.h"

#include "NoteFixture.h"
#include "data/DbSettings.h"

#include "core/DateText.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::delivery::DeliveryNotes;
using velmora::delivery::NumberTakenError;

namespace {

constexpr int NotesPerCopy = 200;
constexpr int LinesPerNote = 3;

// The store of the copies: the SQLite file, or host|port|database|user|schema of PostgreSQL.
const char *const WorkerDb = "VELMORA_SAVE_WORKER_DB";
const char *const WorkerCustomer = "VELMORA_SAVE_WORKER_CUSTOMER";

// One copy of the program: saves NotesPerCopy notes of its customer, taking the number the
// page would offer next, or the one offered by a refusal when the other copy took it first.
TEST(ConcurrentSaveWorker, SavesNotes)
{
    const QString path = qEnvironmentVariable(WorkerDb);
    if (path.isEmpty())
        GTEST_SKIP() << "started only by ConcurrentSave";
    velmora::data::DbSettings settings;
    const QStringList pg = path.split(u'|');
    if (pg.size() == 5) {
        settings.driver = velmora::data::DbSettings::Driver::Postgres;
        settings.host = pg[0];
        settings.port = pg[1].toInt();
        settings.databaseName = pg[2];
        settings.user = pg[3];
        settings.schema = pg[4];
    } else {
        settings.path = path;
    }
    settings.createIfMissing = false;
    settings.busyTimeoutMs = 30000;
    auto db = velmora::data::Database::open(settings);
    DeliveryNotes notes(*db);
    const velmora::data::Session session{u"B"_s, u"B"_s, u"操作"_s};
    velmora::delivery::DeliveryListHeader header;
    header.name = qEnvironmentVariable(WorkerCustomer);
    header.dateText = velmora::core::deliveryDateText(QDate::currentDate());
    header.noteNumber = notes.nextFreeNumber(QDate::currentDate());
    int refusals = 0;
    for (int saved = 0; saved < NotesPerCopy;) {
        try {
            header.noteNumber =
                notes.save(header, header.name, false, session, QDateTime::currentDateTime()).nextNumber;
            ++saved;
        } catch (const NumberTakenError &e) {
            header.noteNumber = e.suggestion();
            ASSERT_LT(++refusals, 10 * NotesPerCopy) << "no progress";
        }
    }
    std::printf("refusals: %d\n", refusals);
}

class ConcurrentSave : public velmora::test::NoteFixture {};

TEST_F(ConcurrentSave, TwoCopiesNeverShareANumberNorLoseALine)
{
    const velmora::data::DbSettings &settings = store().settings();
    const QString where = settings.driver == velmora::data::DbSettings::Driver::Sqlite
                              ? settings.path
                              : QStringList{settings.host, QString::number(settings.port),
                                            settings.databaseName, settings.user, settings.schema}
                                    .join(u'|');
    const QStringList customers{u"甲客户"_s, u"乙客户"_s};
    for (const QString &c : customers) {
        addCustomer(c);
        for (int i = 0; i < LinesPerNote; ++i)
            addRow(c, u"S"_s + QString::number(i), u"10寸"_s, 1 + i);
    }
    setFlags(false, false);

    std::vector<std::unique_ptr<QProcess>> copies;
    for (const QString &c : customers) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(WorkerDb), where);
        env.insert(QString::fromLatin1(WorkerCustomer), c);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {u"--gtest_filter=ConcurrentSaveWorker.SavesNotes"_s});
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
