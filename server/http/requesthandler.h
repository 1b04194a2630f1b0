#pragma once

#include "server/auth/authenticator.h"
#include "server/methods/servermethods.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace orvia::server {

// What the handler needs of an HTTP request; copied off the server's event loop.
struct HttpRequest {
    QByteArray method; // "GET", "HEAD", "POST"
    QString path;
    QByteArray authorization;
    QByteArray body;
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
};

// Opening and applying datasets, at the level of the wire's JSON.
class DatasetService {
public:
    virtual ~DatasetService() = default;
    // The answer as compact JSON text: a large one is written straight from the rows.
    virtual QByteArray open(const SessionContext &session, const QString &provider,
                            const QJsonObject &request) = 0;
    virtual QJsonObject apply(const SessionContext &session, const QString &provider,
                              const QJsonObject &request) = 0;
};

// The protocol, independent of the HTTP server that carries it. Thread-safe: every call uses
// its own thread's database connection.
class RequestHandler {
public:
    RequestHandler(QString basePath, Authenticator &authenticator, SessionStore &sessions,
                   ServerMethods &methods, DatasetService *datasets);

    HttpResponse handle(const HttpRequest &request);

private:
    HttpResponse dispatch(const HttpRequest &request);
    QJsonObject login(const QJsonObject &body);
    QJsonObject callMethod(const SessionContext &session, const QString &name,
                           const QJsonObject &body);

    QString m_basePath;
    Authenticator &m_authenticator;
    SessionStore &m_sessions;
    ServerMethods &m_methods;
    DatasetService *m_datasets;
};

} // namespace orvia::server
