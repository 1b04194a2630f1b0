#include "server/http/httpfront.h"

#include "common/error.h"
#include "server/db/cancellation.h"
#include "server/http/tlspolicy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace orvia::server {
namespace {

constexpr qsizetype kLargeAnswerBytes = 1 << 20;

QByteArray readFile(const QString &path, const char *what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the %1 %2: %3")
                        .arg(QLatin1String(what), path, file.errorString()));
    return file.readAll();
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return status >= 500 ? "Internal Server Error" : "Error";
    }
}

HttpResponse refusal(int status, const QString &message)
{
    const QJsonObject error{{QStringLiteral("kind"), QStringLiteral("badRequest")},
                            {QStringLiteral("message"), message}};
    return {status, QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
                        .toJson(QJsonDocument::Compact)};
}

// One client connection: reads a request's headers, judges them, reads its body only when the
// request may be served, hands it to the pool and writes the answer; then the next request.
class Connection final : public QObject {
public:
    using Dispatch = std::function<void(HttpRequest, QPointer<Connection>)>;
    using Refused = std::function<void(int status)>;

    // `bodyBudget` is what all connections together may still hold of request bodies.
    Connection(QTcpSocket *socket, const HttpLimits &limits, qint64 &bodyBudget, Dispatch dispatch,
               Refused refused, QObject *parent)
        : QObject(parent), m_socket(socket), m_limits(limits), m_bodyBudget(bodyBudget),
          m_dispatch(std::move(dispatch)), m_refused(std::move(refused))
    {
        m_socket->setParent(this);
        // The socket reads no further ahead than one piece: a large body stays on the wire
        // until it has been judged.
        m_socket->setReadBufferSize(64 * 1024);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { closeNow(); });
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            m_gone->store(true);
            deleteLater();
        });
        // An answer still going out on a slow line is no idle connection: its clock starts
        // again with every piece written.
        connect(m_socket, &QIODevice::bytesWritten, this, [this] {
            if (m_sending) {
                m_deadline.start(m_limits.requestMs);
                feed();
                return;
            }
            if (!m_busy && !m_inRequest)
                m_deadline.start(m_closeAfter ? m_limits.requestMs : m_limits.idleMs);
        });
        m_deadline.start(m_limits.idleMs);
    }

    ~Connection() override
    {
        m_gone->store(true);
        releaseBody();
    }

    // Set once the client has gone: a request of it still waiting for a worker is not done.
    std::shared_ptr<const std::atomic_bool> gone() const { return m_gone; }

    void answer(const HttpResponse &response)
    {
        releaseBody();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          reasonOf(response.status) + "\r\nContent-Type: " + response.contentType +
                          "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                          (m_closeAfter        ? "\r\nConnection: close\r\n\r\n"
                           : m_http10KeepAlive ? "\r\nConnection: keep-alive\r\n\r\n"
                                               : "\r\n\r\n");
        m_socket->write(head);
        m_outgoing = m_headOnly ? QByteArray() : response.body;
        m_outgoingAt = 0;
        m_sending = true;
        m_deadline.start(m_limits.requestMs);
        feed();
    }

private:
    static constexpr qsizetype kPiece = 256 * 1024;

    // A large answer goes out piece by piece as the socket takes it: the socket's buffers (the
    // TLS ones above all) would otherwise keep a whole copy for as long as the connection lives.
    void feed()
    {
        while (m_outgoingAt < m_outgoing.size() && m_socket->bytesToWrite() < kPiece) {
            const qsizetype n = std::min(kPiece, m_outgoing.size() - m_outgoingAt);
            m_socket->write(m_outgoing.constData() + m_outgoingAt, n);
            m_outgoingAt += n;
        }
        if (m_outgoingAt < m_outgoing.size())
            return; // the next piece when these are written
        m_sending = false;
        m_outgoing = QByteArray();
        answered();
    }

    void answered()
    {
        m_busy = false;
        if (m_closeAfter && m_unreadBody) {
            // Closing with the body still arriving would reset the connection and could lose
            // the answer on its way: the rest is read and thrown away until the client closes
            // or the request's time is up.
            m_draining = true;
            m_deadline.start(m_limits.requestMs);
            read();
            return;
        }
        if (m_closeAfter) {
            // A peer that stops reading must not hold its slot for ever.
            m_deadline.start(m_limits.requestMs);
            m_socket->disconnectFromHost();
            return;
        }
        m_deadline.start(m_limits.idleMs);
        read(); // a request that came behind this one
    }

    void releaseBody() { m_bodyBudget += std::exchange(m_heldBody, 0); }

    void closeNow()
    {
        m_socket->abort();
        deleteLater();
    }

    void refuse(int status, const QString &message)
    {
        m_refused(status);
        m_closeAfter = true;
        m_unreadBody = true;
        m_busy = true;
        answer(refusal(status, message));
    }

    void read()
    {
        if (m_draining) {
            while (m_socket->bytesAvailable() > 0)
                m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        if (m_busy)
            return;
        if (m_buffer.isEmpty() && m_socket->bytesAvailable() == 0)
            return;
        if (!m_inRequest) {
            m_inRequest = true;
            m_deadline.start(m_limits.requestMs);
        }
        if (!m_haveHeaders) {
            m_buffer += m_socket->read(m_limits.maxHeaderBytes + 4 - m_buffer.size());
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > m_limits.maxHeaderBytes)
                    refuse(431, QStringLiteral("Remote error: request headers too large"));
                return;
            }
            if (!parseHeaders(m_buffer.left(end)))
                return;
            m_buffer.remove(0, end + 4);
            m_haveHeaders = true;
        }
        if (m_request.body.size() + m_buffer.size() < m_contentLength) {
            m_request.body += m_buffer;
            m_buffer.clear();
            m_request.body += m_socket->read(m_contentLength - m_request.body.size());
        } else {
            const qsizetype need = m_contentLength - m_request.body.size();
            m_request.body += m_buffer.left(need);
            m_buffer.remove(0, need);
        }
        if (m_request.body.size() < m_contentLength)
            return;
        dispatchRequest();
    }

    bool parseHeaders(const QByteArray &block)
    {
        const QList<QByteArray> lines = block.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            refuse(400, QStringLiteral("Remote error: malformed request"));
            return false;
        }
        m_request = HttpRequest{};
        m_request.method = requestLine[0];
        m_request.path = QUrl(QString::fromLatin1(requestLine[1])).path();
        m_headOnly = m_request.method == "HEAD";
        const bool http10 = requestLine[2] == "HTTP/1.0";
        m_closeAfter = http10;
        m_http10KeepAlive = false;
        m_contentLength = 0;
        bool haveLength = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // A folded line (starting with a blank) could smuggle a header into another one.
            if (lines[i].startsWith(' ') || lines[i].startsWith('\t')) {
                refuse(400, QStringLiteral("Remote error: malformed request"));
                return false;
            }
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                if (!ok || length < 0 || (haveLength && length != m_contentLength)) {
                    refuse(400, QStringLiteral("Remote error: malformed request"));
                    return false;
                }
                m_contentLength = length;
                haveLength = true;
            } else if (name == "transfer-encoding") {
                refuse(411, QStringLiteral("Remote error: a length is required"));
                return false;
            } else if (name == "authorization") {
                m_request.authorization = value;
            } else if (name == "connection") {
                const QByteArray v = value.toLower();
                if (v == "close") {
                    m_closeAfter = true;
                } else if (v == "keep-alive" && http10) {
                    m_closeAfter = false;
                    m_http10KeepAlive = true;
                }
            }
        }
        // A login is a few hundred bytes; only a session's requests may carry large bodies.
        const bool login = m_request.path.endsWith(QLatin1String("/session"));
        if (m_contentLength > (login ? kMaxLoginBytes : m_limits.maxBodyBytes)) {
            refuse(413, QStringLiteral("Remote error: request too large"));
            return false;
        }
        // Without a session only the login has a body worth reading: the handler answers any
        // other request from its headers alone, and the unread body goes with the connection.
        if (m_contentLength > 0 && m_request.authorization.isEmpty() &&
            !m_request.path.endsWith(QLatin1String("/session"))) {
            m_contentLength = 0;
            m_closeAfter = true;
            m_unreadBody = true;
        }
        // What all connections hold of bodies together is bounded too: past it the server is
        // busy, which the program knows how to say.
        if (m_contentLength > m_bodyBudget) {
            m_closeAfter = true;
            m_unreadBody = true;
            m_busy = true;
            m_refused(503);
            answer(refusal(503, QStringLiteral("Remote error: the server is busy")));
            return false;
        }
        m_heldBody = m_contentLength;
        m_bodyBudget -= m_heldBody;
        return true;
    }

    void dispatchRequest()
    {
        m_busy = true;
        m_inRequest = false;
        m_haveHeaders = false;
        m_deadline.stop();
        HttpRequest request = std::move(m_request);
        m_request = HttpRequest{};
        m_dispatch(std::move(request), QPointer<Connection>(this));
    }

    static constexpr qint64 kMaxLoginBytes = 16 * 1024;

    QTcpSocket *m_socket;
    const HttpLimits &m_limits;
    qint64 &m_bodyBudget;
    qint64 m_heldBody = 0;
    Dispatch m_dispatch;
    Refused m_refused;
    std::shared_ptr<std::atomic_bool> m_gone = std::make_shared<std::atomic_bool>(false);
    QTimer m_deadline;
    QByteArray m_buffer;
    HttpRequest m_request;
    qint64 m_contentLength = 0;
    bool m_inRequest = false;
    bool m_haveHeaders = false;
    bool m_busy = false;
    bool m_headOnly = false;
    bool m_closeAfter = false;
    bool m_unreadBody = false;
    bool m_draining = false;
    bool m_http10KeepAlive = false;
    bool m_sending = false;
    QByteArray m_outgoing; // the answer's body while it is being sent
    qsizetype m_outgoingAt = 0;
};

} // namespace

namespace {

// A worker for opens gives way to the workers for changes when the processors are busy: a
// student's save is a few milliseconds of work, a school year's list a second. Niceness is per
// thread on Linux; once set it stays for the thread's life.
void yieldToChanges()
{
    thread_local const bool done = [] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
        return true;
    }();
    (void)done;
}

} // namespace

HttpFront::HttpFront(const ServerConfig &config, RequestHandler &handler, ServerMetrics &metrics,
                     QObject *parent)
    : QObject(parent), m_config(config), m_handler(handler), m_metrics(metrics),
      m_limits(config.http), m_bodyBudget(config.http.maxHeldBodyBytes)
{
    m_pool.setMaxThreadCount(config.workerThreads);
    m_pool.setExpiryTimeout(-1); // keep threads, and with them their database connections
    m_changes.setMaxThreadCount(config.changeThreads);
    m_changes.setExpiryTimeout(-1);
    // Large answers are mapped on their own and unmapped when freed: glibc would otherwise
    // raise its mapping threshold after the first one and carve the next ones out of the
    // workers' arenas, which then stay fragmented. What the arenas keep of a large open's rows
    // goes back to the system once the large answers stop.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    m_trim.setSingleShot(true);
    m_trim.setInterval(1000);
    // A few rounds: an answer still on its way out over TLS frees its buffers only when sent.
    connect(&m_trim, &QTimer::timeout, this, [this] {
        ::malloc_trim(0);
        if (--m_trimRounds > 0)
            m_trim.start();
    });
}

HttpFront::~HttpFront()
{
    m_server.reset();
    m_pool.waitForDone();
    m_changes.waitForDone();
}

void HttpFront::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= m_limits.maxConnections) {
            m_handshaking.remove(socket);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_handshaking.remove(socket);
        auto *connection = new Connection(
            socket, m_limits, m_bodyBudget,
            [this](HttpRequest request, QPointer<Connection> to) {
                // The answer goes back through the front, which outlives every worker; the
                // connection may have gone meanwhile.
                // A whole school year's list takes its time; a student's save must not wait
                // behind it.
                const bool open = request.path.endsWith(QLatin1String("/open"));
                QThreadPool *pool = open ? &m_pool : &m_changes;
                pool->start([this, open, request = std::move(request), to, gone = to->gone()] {
                    if (gone->load()) {
                        // Nobody waits for it any more: the worker goes to the next client.
                        m_metrics.recordAbandoned();
                        return;
                    }
                    if (open)
                        yieldToChanges();
                    QElapsedTimer took;
                    took.start();
                    // An open whose client has gone stops between rows; a change runs to its
                    // commit or rollback, as it would have for a client that stayed.
                    const Cancellation::Scope scope(open ? gone : Cancellation::Flag());
                    const HttpResponse response = m_handler.handle(request);
                    if (gone->load()) {
                        m_metrics.recordCancelled();
                        return;
                    }
                    m_metrics.recordRequest(request.method, ServerMetrics::kindOf(request.path),
                                            response.status, took.nsecsElapsed() / 1e9);
                    QMetaObject::invokeMethod(
                        this,
                        [this, to, response] {
                            if (to)
                                to->answer(response);
                            if (response.body.size() >= kLargeAnswerBytes) {
                                m_trimRounds = 4;
                                m_trim.start();
                            }
                        },
                        Qt::QueuedConnection);
                });
            },
            [this](int status) { m_metrics.recordRefusal(status); }, this);
        connect(connection, &QObject::destroyed, this, [this] { --m_connections; });
    }
}

quint16 HttpFront::listen()
{
    if (!m_config.plainHttp) {
        const QSslCertificate certificate(readFile(m_config.certificateFile, "certificate"),
                                          QSsl::Pem);
        const QSslKey key(readFile(m_config.keyFile, "key"), QSsl::Rsa, QSsl::Pem);
        const QSslKey ecKey =
            key.isNull() ? QSslKey(readFile(m_config.keyFile, "key"), QSsl::Ec, QSsl::Pem) : key;
        if (certificate.isNull() || ecKey.isNull())
            throw Error(QStringLiteral("The certificate or key is not a PEM file"));
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(certificate);
        ssl.setPrivateKey(ecKey);
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        ssl.setBackendConfigurationOption("CipherString", QByteArray(kTls12Suites));
        ssl.setBackendConfigurationOption("Ciphersuites", QByteArray(kTls13Suites));
        server->setSslConfiguration(ssl);
        server->setHandshakeTimeout(m_limits.requestMs);
        // Sockets in their handshake count against the cap as well: one that never says hello
        // holds a descriptor until the handshake time-out.
        connect(server.get(), &QSslServer::startedEncryptionHandshake, this,
                [this](QSslSocket *socket) {
                    if (m_connections + m_handshaking.size() >= m_limits.maxConnections) {
                        socket->abort();
                        return;
                    }
                    m_handshaking.insert(socket);
                    connect(socket, &QObject::destroyed, this,
                            [this](QObject *gone) { m_handshaking.remove(gone); });
                });
        m_server = std::move(server);
    } else if (!m_config.listenAddress.isLoopback()) {
        throw Error(QStringLiteral("Plain HTTP is only served on a loopback address"));
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Encrypted connections are announced when their handshake is done; plain ones at once.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpFront::accept);
    if (!m_server->listen(m_config.listenAddress, m_config.port))
        throw Error(QStringLiteral("Cannot listen on %1:%2")
                        .arg(m_config.listenAddress.toString())
                        .arg(m_config.port));
    return m_server->serverPort();
}

} // namespace orvia::server
