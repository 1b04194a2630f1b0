#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

namespace orvia {

// Keeps the session alive: every interval, while connected, hands `ping` to the object's
// thread (the user-interface thread) without waiting for it. It never calls the server itself.
class KeepAliveWorker : public QThread {
    Q_OBJECT
public:
    KeepAliveWorker(std::function<bool()> connected, QObject *context, std::function<void()> ping,
                    int intervalMs = 30000);
    ~KeepAliveWorker() override;

    void stop(); // sets the stop signal; the thread ends at its next wake-up

protected:
    void run() override;

private:
    std::function<bool()> m_connected;
    QObject *m_context;
    std::function<void()> m_ping;
    int m_intervalMs;
    QMutex m_mutex;
    QWaitCondition m_signal;
    bool m_stop = false;
};

} // namespace orvia
