/*
 * A worker thread that sleeps for the interval, asks whether there is a connection and, if so,
 * queues the ping to the context object's thread, until stop() wakes it to end.
 */
#include "app/session/keepalive.h"

#include <QDeadlineTimer>

namespace orvia {

KeepAliveWorker::KeepAliveWorker(std::function<bool()> connected, QObject *context,
                                 std::function<void()> ping, int intervalMs)
    : m_connected(std::move(connected)), m_context(context), m_ping(std::move(ping)),
      m_intervalMs(intervalMs)
{
    setObjectName(QStringLiteral("KeepAliveWorker"));
}

KeepAliveWorker::~KeepAliveWorker()
{
    stop();
    wait();
}

void KeepAliveWorker::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_signal.wakeAll();
}

void KeepAliveWorker::run()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            const QDeadlineTimer deadline(m_intervalMs);
            // The loop goes back to sleep after a wake-up that is neither a stop nor the deadline.
            while (!m_stop && !deadline.hasExpired())
                m_signal.wait(&m_mutex, deadline);
            if (m_stop)
                return;
        }
        // Runs on this thread, after the mutex is released, so stop() need not wait for it.
        if (m_connected())
            QMetaObject::invokeMethod(m_context, m_ping, Qt::QueuedConnection);
    }
}

} // namespace orvia
