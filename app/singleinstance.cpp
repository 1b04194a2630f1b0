#include "app/singleinstance.h"

#include "common/error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace orvia {
namespace {

constexpr int kHandleOffset = 0;
constexpr int kCountOffset = 8;
constexpr int kRaiseTimeoutMs = 1000;
const QByteArray kRaiseMessage = QByteArrayLiteral("raise\n");
const QByteArray kRaisedReply = QByteArrayLiteral("raised\n");
const QByteArray kClosingReply = QByteArrayLiteral("closing\n");

template <typename T> T readAt(const void *base, int offset)
{
    T value;
    std::memcpy(&value, static_cast<const char *>(base) + offset, sizeof value);
    return value;
}

template <typename T> void writeAt(void *base, int offset, T value)
{
    std::memcpy(static_cast<char *>(base) + offset, &value, sizeof value);
}

// Holds the block's semaphore for a scope.
class BlockLock {
public:
    explicit BlockLock(QSharedMemory &memory) : m_memory(memory) { m_locked = m_memory.lock(); }
    ~BlockLock()
    {
        if (m_locked)
            m_memory.unlock();
    }

private:
    QSharedMemory &m_memory;
    bool m_locked = false;
};

QString runtimeFolder()
{
    // XDG_RUNTIME_DIR is private to the user; /tmp is shared, so the uid goes into the name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

const QString SingleInstanceGuard::kBlockName =
    QStringLiteral("{948B7BBE-21ED-4906-8AE5-0132BA027DD1}");

SingleInstanceGuard::SingleInstanceGuard(const QString &name, QObject *parent) : QObject(parent)
{
    // Windows scopes a named block to the user's session; System V memory is machine-wide, so
    // the user id joins the name. The name holds no backslash, so the replacement changes nothing.
    QString blockName = name;
    blockName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    m_key = blockName + QStringLiteral("-uid%1").arg(::getuid());
    m_socketName = QDir(runtimeFolder()).filePath(QStringLiteral("orvia-") + m_key);
    m_memory.setKey(m_key);
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire()
{
    // Held for the whole run; a living holder's lock never goes stale.
    m_lock = std::make_unique<QLockFile>(m_socketName + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer patience(m_patienceMs);
    while (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            throw Error(QStringLiteral("Kan inte skapa låsfilen %1.").arg(m_lock->fileName()));
        if (askRunningCopyToRaise() == Answer::Raised) {
            m_lock.reset();
            return Outcome::AnotherIsRunning;
        }
        // Closing, or not answering yet: the lock comes free when it has gone.
        if (patience.hasExpired()) {
            m_lock.reset();
            return Outcome::NotAnswering;
        }
        QThread::msleep(100);
    }

    if (!m_memory.create(kBlockSize, QSharedMemory::ReadWrite)) {
        if (m_memory.error() != QSharedMemory::AlreadyExists)
            throw Error(m_memory.errorString());
        if (!m_memory.attach(QSharedMemory::ReadWrite))
            throw Error(m_memory.errorString());
    }

    {
        BlockLock lock(m_memory);
        void *block = m_memory.data();
        // With the lock ours, a block that still counts a copy was left by a killed one.
        std::memset(block, 0, kBlockSize);
        // Until the main window exists, the process id stands in for its handle.
        m_ownHandle = static_cast<quint64>(::getpid());
        writeAt<quint64>(block, kHandleOffset, m_ownHandle);
        writeAt<qint32>(block, kCountOffset, readAt<qint32>(block, kCountOffset) + 1);
        m_registered = true;
    }
    if (beforeListening)
        beforeListening();
    listen();
    return Outcome::Registered;
}

void SingleInstanceGuard::setWindowHandle(quint64 handle)
{
    if (!m_registered || handle == 0)
        return;
    BlockLock lock(m_memory);
    m_ownHandle = handle;
    writeAt<quint64>(m_memory.data(), kHandleOffset, handle);
}

quint64 SingleInstanceGuard::storedHandle() const
{
    return m_memory.isAttached() ? readAt<quint64>(m_memory.constData(), kHandleOffset) : 0;
}

qint32 SingleInstanceGuard::storedCount() const
{
    return m_memory.isAttached() ? readAt<qint32>(m_memory.constData(), kCountOffset) : 0;
}

SingleInstanceGuard::Answer SingleInstanceGuard::askRunningCopyToRaise() const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(kRaiseTimeoutMs))
        return Answer::None; // still starting, or already past listening
    socket.write(kRaiseMessage);
    socket.waitForBytesWritten(kRaiseTimeoutMs);
    QByteArray reply;
    const QDeadlineTimer deadline(kRaiseTimeoutMs);
    while (!reply.contains('\n') && !deadline.hasExpired() &&
           socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            reply += socket.readAll();
    }
    reply += socket.readAll();
    socket.disconnectFromServer();
    if (reply.startsWith(kRaisedReply))
        return Answer::Raised;
    return reply.startsWith(kClosingReply) ? Answer::Closing : Answer::None;
}

void SingleInstanceGuard::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketName); // a socket file left by a killed copy
    if (!m_server->listen(m_socketName)) {
        // Without the socket a second start cannot raise us, but this copy still runs.
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_socketName),
                 qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto readRequest = [this, socket] {
                if (!socket->readAll().contains("raise"))
                    return;
                if (m_closing) {
                    socket->write(kClosingReply);
                    return;
                }
                Q_EMIT raiseRequested();
                socket->write(kRaisedReply);
            };
            connect(socket, &QLocalSocket::readyRead, this, readRequest);
            if (socket->bytesAvailable() > 0)
                readRequest();
        }
    });
}

void SingleInstanceGuard::release()
{
    m_server.reset();
    if (m_registered && m_memory.isAttached()) {
        BlockLock lock(m_memory);
        void *block = m_memory.data();
        writeAt<qint32>(block, kCountOffset, readAt<qint32>(block, kCountOffset) - 1);
        if (readAt<quint64>(block, kHandleOffset) == m_ownHandle)
            writeAt<quint64>(block, kHandleOffset, 0);
        m_registered = false;
    }
    if (m_memory.isAttached())
        m_memory.detach();
    m_lock.reset(); // last: the next copy may run from here on
}

} // namespace orvia
