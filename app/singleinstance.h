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
//
// The running copy answers a second start's request: "raised" when it came to the front, so the
// second start may go; "closing" once it has begun to close (after "Starta om", say). A second
// start that hears "closing", or no answer at all, waits for the lock and then runs: the copy
// that is going never takes the new one with it.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Registered,
        AnotherIsRunning, // it came to the front
        NotAnswering      // another holds the lock and neither answers nor closes
    };

    static constexpr int kBlockSize = 16;
    static const QString kBlockName;

    // name: the block name; tests pass their own so they never meet a real running copy.
    explicit SingleInstanceGuard(const QString &name = kBlockName, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Throws orvia::Error with the system's text when the block cannot be created or mapped.
    Outcome acquire();

    // How long a start waits for a copy that is closing (or does not answer) before it gives up.
    void setPatience(int ms) { m_patienceMs = ms; }

    // This copy is closing: a later start is told so and waits for it instead of leaving.
    void beginClosing() { m_closing = true; }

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
    enum class Answer { Raised, Closing, None };
    Answer askRunningCopyToRaise() const;
    void listen();
    void release();

    QString m_key;
    QString m_socketName;
    QSharedMemory m_memory;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_registered = false;
    bool m_closing = false;
    int m_patienceMs = 30000;
    quint64 m_ownHandle = 0;
};

} // namespace orvia
