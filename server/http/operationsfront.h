#pragma once

#include "server/config/serverconfig.h"
#include "server/db/database.h"
#include "server/http/metrics.h"

#include <QObject>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace orvia::server {

// What the operator's monitoring and the load balancer ask: GET /metrics (Prometheus text
// format) and GET /health (200 while the database answers, else 503), over plain HTTP on the
// configured address only, one request per connection. Nothing of the protocol is served here.
class OperationsFront : public QObject {
    Q_OBJECT
public:
    OperationsFront(const ServerConfig &config, ServerMetrics &metrics, Database &database,
                    std::function<int()> openConnections, QObject *parent = nullptr);
    ~OperationsFront() override;

    // Throws orvia::Error when the port is taken.
    quint16 listen();

private:
    void serve(QTcpSocket *socket);
    QByteArray answerTo(const QByteArray &requestLine);

    const ServerConfig &m_config;
    ServerMetrics &m_metrics;
    Database &m_database;
    std::function<int()> m_openConnections;
    std::unique_ptr<QTcpServer> m_server;
};

} // namespace orvia::server
