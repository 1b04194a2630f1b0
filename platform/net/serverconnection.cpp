/*
 * Keeps a session token and sends JSON requests with it. post() logs in first if there is no
 * token, then hands over to postRaw(), which builds the request, sends it and turns every answer
 * other than status 200 into a RemoteError. The token is the whole open or closed state: open()
 * fills it, while close() and an answer of kind SessionEnded empty it, so the next post() logs in
 * again.
 */
#include "platform/net/serverconnection.h"

#include "common/wire/remoteerror.h"

#include <QJsonDocument>

namespace orvia::net {

QUrl ServerConnection::rootUrl() const
{
    QUrl url;
    url.setScheme(m_params.server.communicationProtocol);
    url.setHost(m_params.server.hostName);
    url.setPort(m_params.server.port.toInt());
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl ServerConnection::url(const QString &path) const
{
    // Slashes are added only where one is lacking, so an empty part gives no double slash: urlPath
    // "a", context "b" and path "session" give "/a/b/session", and with both parts empty it is
    // "/session".
    QString base = QLatin1Char('/') + m_params.server.urlPath;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    base += m_params.server.datasnapContext;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl u = rootUrl();
    u.setPath(base + path);
    return u;
}

void ServerConnection::open()
{
    if (isOpen())
        return;
    // Login goes through postRaw() without a token; post() would call open() again and never end.
    const QJsonObject answer =
        postRaw(QStringLiteral("session"),
                {{QStringLiteral("user"), m_params.dsAuthenticationUser},
                 {QStringLiteral("password"), m_params.dsAuthenticationPassword}},
                false);
    m_token = answer.value(QStringLiteral("token")).toString();
    if (m_token.isEmpty())
        throw wire::RemoteError(wire::ErrorKind::Internal,
                                QStringLiteral("Remote error: the server gave no session"));
}

void ServerConnection::endSession()
{
    if (!isOpen())
        return;
    try {
        // A failure here is only logged, so the token is dropped below whether or not the server
        // heard of it.
        postRaw(QStringLiteral("session/end"), {}, true);
    } catch (const std::exception &error) {
        qWarning("the server was not told of the end of the session: %s", error.what());
    }
    close();
}

QJsonObject ServerConnection::post(const QString &path, const QJsonObject &body)
{
    open();
    return postRaw(path, body, true);
}

QJsonObject ServerConnection::postRaw(const QString &path, const QJsonObject &body, bool withToken)
{
    Headers headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    if (withToken)
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + m_token.toLatin1()});
    const HttpResponse r =
        m_http.post(url(path), QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    // A body that is not a JSON object parses to an empty one, so it carries no "error" and falls
    // through to the last throw: a plain 502 becomes Internal, a plain 404 BadRequest.
    const QJsonObject answer = QJsonDocument::fromJson(r.body).object();
    if (r.status == 200)
        return answer;
    const QJsonObject error = answer.value(QStringLiteral("error")).toObject();
    if (!error.isEmpty()) {
        const wire::ErrorKind kind =
            wire::errorKindFromName(error.value(QStringLiteral("kind")).toString());
        // The failed request is not repeated; its caller still gets the error.
        if (kind == wire::ErrorKind::SessionEnded)
            m_token.clear();
        throw wire::RemoteError(kind, error.value(QStringLiteral("message")).toString());
    }
    // Something between us and the server answered (a proxy, a load balancer).
    throw wire::RemoteError(
        r.status >= 500 ? wire::ErrorKind::Internal : wire::ErrorKind::BadRequest,
        QStringLiteral("HTTP/1.1 %1 %2").arg(r.status).arg(QString::fromLatin1(r.reason)));
}

} // namespace orvia::net
