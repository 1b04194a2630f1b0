#pragma once

#include "common/clientsettings.h"
#include "platform/net/httpclient.h"

#include <QJsonObject>
#include <QString>

namespace orvia::net {

// The connection parameters of the application server; replaceable as a whole (a downloaded
// settings file may do so) while the connection is closed.
struct ConnectionParams {
    ServerConnectionSettings server;
    QString dsAuthenticationUser;
    QString dsAuthenticationPassword;
};

// One authenticated connection to the application server. Opening logs in with the two
// authentication parameters; every later request carries the session it got. Failures throw
// orvia::Error (wire::RemoteError for the server's own) with the message the handler expects.
class ServerConnection {
public:
    explicit ServerConnection(HttpClient &http) : m_http(http) {}

    void setParams(const ConnectionParams &params) { m_params = params; }
    const ConnectionParams &params() const { return m_params; }

    bool isOpen() const { return !m_token.isEmpty(); }
    void open();
    void close() { m_token.clear(); }
    // Tells the server that this session is over, then closes. A server that cannot be
    // reached is not waited on further: the session then ends by its idle time.
    void endSession();

    // POST of a JSON body to a path below the base (for example "method/EchoString").
    QJsonObject post(const QString &path, const QJsonObject &body);

    // "https://host:port/" and the base of the protocol's paths.
    QUrl rootUrl() const;
    QUrl url(const QString &path) const;

private:
    QJsonObject postRaw(const QString &path, const QJsonObject &body, bool withToken);

    HttpClient &m_http;
    ConnectionParams m_params;
    QString m_token;
};

} // namespace orvia::net
