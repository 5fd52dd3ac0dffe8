#pragma once

// Another copy of the program saving delivery notes: this test binary started again with a
// worker test selected. The parent names the store and the customer in the environment.
#include "core/DateText.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "data/Session.h"
#include "delivery/DeliveryListHeader.h"
#include "delivery/DeliveryNotes.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

namespace velmora::test {

inline constexpr const char *SavingCopyDb = "VELMORA_SAVE_WORKER_DB";
inline constexpr const char *SavingCopyCustomer = "VELMORA_SAVE_WORKER_CUSTOMER";

// The store as one environment value: the SQLite file, or host|port|database|user|schema.
inline QString storeAddress(const data::DbSettings &settings)
{
    if (settings.driver == data::DbSettings::Driver::Sqlite)
        return settings.path;
    return QStringList{settings.host, QString::number(settings.port), settings.databaseName, settings.user,
                       settings.schema}
        .join(u'|');
}

inline data::DbSettings storeSettings(const QString &address)
{
    data::DbSettings settings;
    const QStringList pg = address.split(u'|');
    if (pg.size() == 5) {
        settings.driver = data::DbSettings::Driver::Postgres;
        settings.host = pg[0];
        settings.port = pg[1].toInt();
        settings.databaseName = pg[2];
        settings.user = pg[3];
        settings.schema = pg[4];
    } else {
        settings.path = address;
    }
    settings.createIfMissing = false;
    return settings;
}

// Starts the copy running the worker test `filter` on the store and customer given.
inline std::unique_ptr<QProcess> startSavingCopy(const QString &address, const QString &customer,
                                                 const QString &filter)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(SavingCopyDb), address);
    env.insert(QString::fromLatin1(SavingCopyCustomer), customer);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    return p;
}

// The worker's side: saves the notes of its customer, taking the number the page would offer
// next, or the one offered by a refusal when the other copy took it first.
class SavingCopy {
  public:
    // Empty when this run is not a worker run.
    static QString address() { return qEnvironmentVariable(SavingCopyDb); }

    explicit SavingCopy(int busyTimeoutMs = 5000)
    {
        data::DbSettings settings = storeSettings(address());
        settings.busyTimeoutMs = busyTimeoutMs;
        m_db = data::Database::open(settings);
        m_notes = std::make_unique<delivery::DeliveryNotes>(*m_db);
        m_header.name = qEnvironmentVariable(SavingCopyCustomer);
        m_header.dateText = core::deliveryDateText(QDate::currentDate());
        m_header.noteNumber = m_notes->nextFreeNumber(QDate::currentDate());
    }

    // Saves one note; false when the number was taken (the next offer is then kept).
    bool saveOne()
    {
        try {
            m_header.noteNumber =
                m_notes->save(m_header, m_header.name, false, m_session, QDateTime::currentDateTime())
                    .nextNumber;
            return true;
        } catch (const delivery::NumberTakenError &e) {
            m_header.noteNumber = e.suggestion();
            return false;
        }
    }

  private:
    std::unique_ptr<data::Database> m_db;
    std::unique_ptr<delivery::DeliveryNotes> m_notes;
    delivery::DeliveryListHeader m_header;
    const data::Session m_session{QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("操作")};
};

} // namespace velmora::test
