/*
 * Answers each connection on a loopback port the system picks with one 200 response, whose body of
 * 'x' bytes is written by a timer that belongs to the socket and ends with a disconnect.
 */
#pragma once
// A loopback HTTP server that answers as slowly as a test says.

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace orvia::testing {

// Answers every request with `total` bytes, sent in `chunk`-sized pieces every `everyMs`.
class TricklingServer {
public:
    TricklingServer(qint64 total, int chunk, int everyMs, bool announceLength = true)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [=, this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            auto *timer = new QTimer(socket);
            // Shared, because the two lambdas capture by copy and must see the same count.
            auto sent = std::make_shared<qint64>(0);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
                socket->readAll();
                // A request may arrive in several reads; the later ones must not write a second
                // head or restart the body.
                if (timer->isActive() || *sent > 0)
                    return;
                QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
                // Without a length the client learns the end of the body from the closed
                // connection.
                if (announceLength)
                    head += "Content-Length: " + QByteArray::number(total) + "\r\n";
                socket->write(head + "\r\n");
                timer->start(everyMs);
            });
            QObject::connect(timer, &QTimer::timeout, socket, [=] {
                // The last piece is what remains: total 10 and chunk 4 give 4, 4 and 2.
                const qint64 n = std::min<qint64>(chunk, total - *sent);
                socket->write(QByteArray(n, 'x'));
                *sent += n;
                if (*sent >= total) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
};

} // namespace orvia::testing
