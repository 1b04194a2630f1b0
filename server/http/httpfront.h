#pragma once

#include "server/config/serverconfig.h"
#include "server/http/requesthandler.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

class QHttpServer;

namespace orvia::server {

// Carries the protocol over HTTPS (or plain HTTP on loopback, for tests). Requests are copied
// off the server's event loop and handled on a thread pool, where every thread has its own
// database connection. This is the only class that knows the HTTP server module's API.
class HttpFront : public QObject {
    Q_OBJECT
public:
    HttpFront(const ServerConfig &config, RequestHandler &handler, QObject *parent = nullptr);
    ~HttpFront() override;

    // Throws orvia::Error when the certificate cannot be read or the port is taken.
    quint16 listen();

private:
    const ServerConfig &m_config;
    RequestHandler &m_handler;
    QThreadPool m_pool;
    std::unique_ptr<QHttpServer> m_server;
};

} // namespace orvia::server
