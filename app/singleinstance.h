#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>

#include <memory>

class QLocalServer;

namespace orvia {

// Lets one copy of the program run per user. The running copy registers in a 16-byte shared
// block (handle at 0, instance count at 8, 4 reserved bytes) and listens on a local socket of
// the same name, through which a second start asks it to come to the front.
//
// A block left behind by a copy that was killed still says "one running"; nobody answers on
// its socket, so the block is taken over instead of locking the user out.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Registered, AnotherIsRunning };

    static constexpr int kBlockSize = 16;
    static const QString kBlockName;

    // name: the block name; tests pass their own so they never meet a real running copy.
    explicit SingleInstanceGuard(const QString &name = kBlockName, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Throws orvia::Error with the system's text when the block cannot be created or mapped.
    Outcome acquire();

    // Stores the handle of this copy's main window, so a later start can find it.
    void setWindowHandle(quint64 handle);

    quint64 storedHandle() const;
    qint32 storedCount() const;
    bool isRegistered() const { return m_registered; }

    // The per-user key and socket name derived from the block name.
    QString scopedKey() const { return m_key; }
    QString socketName() const { return m_socketName; }

Q_SIGNALS:
    void raiseRequested();

private:
    bool askRunningCopyToRaise() const;
    void listen();
    void release();

    QString m_key;
    QString m_socketName;
    QSharedMemory m_memory;
    std::unique_ptr<QLocalServer> m_server;
    bool m_registered = false;
    quint64 m_ownHandle = 0;
};

} // namespace orvia
