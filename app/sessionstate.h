#pragma once

#include <QObject>
#include <QString>

#include <atomic>

namespace orvia {

// What this process knows about its session with the server: one instance, owned by the
// program, read by every page that needs it.
class SessionState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int role = -1; // 0 student, 1 teacher, 2 administrator; anything else: not logged in
    QString markn;
    QString markort;
    QString azuljudkey;    // access to the teacher's own sound container
    QString egencontainer; // the teacher's own sound container
    QString azukonfigkey;
    QString upptstr;

    bool validRole() const { return role >= 0 && role <= 2; }
    // Read by the keep-alive thread too, hence atomic.
    bool connected() const { return m_connected.load(); }
    void setConnected(bool connected)
    {
        if (m_connected.exchange(connected) == connected)
            return;
        Q_EMIT connectedChanged(connected);
    }

    // The texts of the status indicator's hint.
    static QString connectedHint() { return QStringLiteral("Ansluten till Orvia Server"); }
    static QString notConnectedHint()
    {
        return QStringLiteral("Ingen anslutning till  Orvia server");
    }

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    std::atomic<bool> m_connected = false;
};

} // namespace orvia
