/*
 * Answers monitoring requests on the event loop, with no worker threads. listen() opens the port,
 * serve() collects a connection's bytes until the blank line that ends the headers, and answerTo()
 * builds the whole response from the request line alone. What a connection has sent so far is kept
 * in properties of its socket and goes away with it.
 */
#include "server/http/operationsfront.h"

#include "common/error.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace orvia::server {
namespace {

// Limits everything read before the answer, including body bytes that arrive together with the
// headers.
constexpr int kMaxHeaderBytes = 8 * 1024;
// Covers the whole connection, from accepting it to closing it; arriving bytes do not restart it.
constexpr int kRequestMs = 5000;

QByteArray response(int status, const QByteArray &reason, const QByteArray &type,
                    const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

OperationsFront::OperationsFront(const ServerConfig &config, ServerMetrics &metrics,
                                 Database &database, std::function<int()> openConnections,
                                 QObject *parent)
    : QObject(parent), m_config(config), m_metrics(metrics), m_database(database),
      m_openConnections(std::move(openConnections))
{}

OperationsFront::~OperationsFront() = default;

quint16 OperationsFront::listen()
{
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    if (!m_server->listen(m_config.metricsAddress, m_config.metricsPort))
        throw Error(QStringLiteral("Cannot listen for metrics on %1:%2")
                        .arg(m_config.metricsAddress.toString())
                        .arg(m_config.metricsPort));
    // The port really bound, which differs from the configured one when that is 0 and the system
    // chooses.
    return m_server->serverPort();
}

void OperationsFront::serve(QTcpSocket *socket)
{
    // The server is the socket's parent at first; from here on the socket belongs to this object
    // and no longer depends on the server's lifetime.
    socket->setParent(this);
    // A child of the socket, so it cannot fire after the socket is gone.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
    deadline->start(kRequestMs);
    // Deletion waits for the event loop, because abort() can emit this signal while the socket's
    // own handler is still running.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket->property("answered").toBool())
            return;
        // A request may come in pieces; the earlier ones are put back in front, so a blank line
        // split between two reads is still found.
        QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
        if (seen.size() > kMaxHeaderBytes) {
            socket->abort();
            return;
        }
        if (!seen.contains("\r\n\r\n")) {
            socket->setProperty("seen", seen);
            return;
        }
        // Set before writing, so that later bytes cannot bring a second answer.
        socket->setProperty("answered", true);
        socket->write(answerTo(seen.left(seen.indexOf("\r\n"))));
        // Closes only after the written answer has been sent.
        socket->disconnectFromHost();
    });
}

QByteArray OperationsFront::answerTo(const QByteArray &requestLine)
{
    const QList<QByteArray> parts = requestLine.split(' ');
    // A missing part reads as empty, so a malformed line ends in a 405 or 404 instead of an index
    // out of range.
    const QByteArray method = parts.value(0), path = parts.value(1);
    if (method != "GET" && method != "HEAD")
        return response(405, "Method Not Allowed", "text/plain", "GET only\n");
    bool databaseAnswers = true;
    qint64 sessions = 0;
    try {
        // Serves both as the session gauge and as the test of the database. With an idle time of
        // 900 s, a scrape at 12:00 counts sessions seen since 11:45.
        Sql q(m_database.connection(), QStringLiteral("SELECT COUNT(*) FROM sessioner WHERE "
                                                      "avslutad = 0 AND senast >= :since"));
        sessions =
            q.bind(QStringLiteral(":since"),
                   toDatabase(QDateTime::currentDateTime().addSecs(-m_config.sessionIdleSeconds)))
                .scalar()
                .toLongLong();
    } catch (const std::exception &) {
        databaseAnswers = false;
    }
    if (path == "/health")
        return databaseAnswers
                   ? response(200, "OK", "text/plain", "ok\n")
                   : response(503, "Service Unavailable", "text/plain", "database unreachable\n");
    // Answers 200 even when the query failed, with zero sessions, so the other counters stay
    // readable.
    if (path == "/metrics")
        return response(200, "OK", "text/plain; version=0.0.4",
                        m_metrics.exposition({sessions, m_openConnections()}));
    return response(404, "Not Found", "text/plain", "/metrics or /health\n");
}

} // namespace orvia::server
