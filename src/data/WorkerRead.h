#pragma once

#include "data/Worker.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace velmora::data {

// One value a window reads on a connection of its own (a Worker) while it goes on: a value that
// comes within `quickMs` is handed over at once, as if it had been read in place; a later one
// arrives on the receiver's thread when it is read. A new read, or drop(), drops the one before:
// its statement is stopped and its value never arrives.
template <typename T> class WorkerRead {
  public:
    using Read = std::function<T(Database &db)>;
    // With the value, or what the reading threw (a dropped reading never calls it).
    using Arrived = std::function<void(T value, std::exception_ptr failure)>;

    // `origin` and `receiver` must outlive this object; the receiver lives on the window's thread.
    WorkerRead(Database &origin, QObject *receiver) : m_origin(origin), m_receiver(receiver) {}
    ~WorkerRead() { reset(); }
    WorkerRead(const WorkerRead &) = delete;
    WorkerRead &operator=(const WorkerRead &) = delete;

    // Starts reading; true when the value came within quickMs (a negative quickMs never waits)
    // and `arrived` has run already.
    bool read(Read job, int quickMs, Arrived arrived)
    {
        drop();
        if (!m_worker)
            m_worker = std::make_unique<Worker>(m_origin);
        const quint64 reading = ++m_readings;
        m_reading = reading;
        auto state = std::make_shared<State>();
        QPointer<QObject> receiver = m_receiver;
        std::weak_ptr<bool> alive = m_alive;
        m_worker->post([job = std::move(job), state](Database &db) { state->value = job(db); },
                       // On the worker's thread: the receiver gets the value on its own.
                       [this, receiver, alive, reading, state, arrived](std::exception_ptr failure) {
                           {
                               std::lock_guard lock(state->mutex);
                               state->failure = failure;
                               state->done = true;
                           }
                           state->ended.notify_all();
                           QMetaObject::invokeMethod(
                               receiver,
                               [this, alive, reading, state, arrived] {
                                   if (alive.lock())
                                       deliver(reading, *state, arrived);
                               },
                               Qt::QueuedConnection);
                       });
        std::unique_lock lock(state->mutex);
        if (quickMs >= 0 &&
            state->ended.wait_for(lock, std::chrono::milliseconds(quickMs), [&] { return state->done; })) {
            lock.unlock();
            deliver(reading, *state, arrived);
            return true;
        }
        return false;
    }
    // Drops the reading under way, if any.
    void drop()
    {
        if (!m_reading)
            return;
        m_reading = 0;
        m_worker->cancel();
    }
    bool pending() const { return m_reading != 0; }
    // Ends the worker's thread and closes its connection (nothing arrives after this).
    void reset()
    {
        m_reading = 0;
        m_worker.reset();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::exception_ptr failure;
        T value{};
    };
    void deliver(quint64 reading, State &state, const Arrived &arrived)
    {
        if (reading != m_reading)
            return; // dropped, or handed over already
        m_reading = 0;
        arrived(std::move(state.value), state.failure);
    }

    Database &m_origin;
    QObject *m_receiver;
    std::unique_ptr<Worker> m_worker;
    quint64 m_readings = 0;
    quint64 m_reading = 0;                                    // the reading waited for (0: none)
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(); // what arrives late finds it gone
};

} // namespace velmora::data
