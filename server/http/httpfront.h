#pragma once

#include "server/config/serverconfig.h"
#include "server/http/metrics.h"
#include "server/http/requesthandler.h"

#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class QTcpServer;

namespace orvia::server {

// Carries the protocol over HTTPS (or plain HTTP on loopback, for tests): HTTP/1.1 with
// keep-alive, read by our own small parser so that a request is judged by its headers (size,
// token) before its body is read, and no connection holds more than its limits allow.
// Requests are handled on a thread pool, where every thread has its own database connection.
class HttpFront : public QObject {
    Q_OBJECT
public:
    HttpFront(const ServerConfig &config, RequestHandler &handler, ServerMetrics &metrics,
              QObject *parent = nullptr);
    ~HttpFront() override;

    // Throws orvia::Error when the certificate cannot be read or the port is taken.
    quint16 listen();
    int openConnections() const { return m_connections; }

private:
    void accept();

    const ServerConfig &m_config;
    RequestHandler &m_handler;
    ServerMetrics &m_metrics;
    HttpLimits m_limits;
    QThreadPool m_pool;    // dataset opens, which may be large
    QThreadPool m_changes; // saves, method calls and logins: never behind an open
    std::unique_ptr<QTcpServer> m_server;
    int m_connections = 0;
    QSet<QObject *> m_handshaking; // encrypted sockets not yet announced
    qint64 m_bodyBudget;           // what all connections may still hold of bodies
    QTimer m_trim;                 // gives memory back a moment after large answers
    int m_trimRounds = 0;
};

} // namespace orvia::server
