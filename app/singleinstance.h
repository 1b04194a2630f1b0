#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace orvia {

// Lets one copy of the program run per user. The running copy holds a lock file beside its
// local socket for its whole run, registers in a 16-byte shared block (handle at 0, instance
// count at 8, 4 reserved bytes) and listens on the socket, through which a second start asks it
// to come to the front.
//
// The lock decides who runs, so two copies started at the same instant cannot both win. A copy
// that was killed leaves a lock whose process is gone and a block that still says "one
// running": the next start takes both over instead of locking the user out.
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

    // Runs between registering and listening (tests start a second copy there).
    std::function<void()> beforeListening;

Q_SIGNALS:
    void raiseRequested();

private:
    void askRunningCopyToRaise() const;
    void listen();
    void release();

    QString m_key;
    QString m_socketName;
    QSharedMemory m_memory;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_registered = false;
    quint64 m_ownHandle = 0;
};

} // namespace orvia
