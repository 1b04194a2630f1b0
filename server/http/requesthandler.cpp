/*
 * Turns one HTTP request into one answer by routing on its path. handle() wraps dispatch() and
 * makes a response of every standard exception, so the code below it reports trouble by throwing.
 * dispatch() lets the ping and the login through without a session, and authenticates everything
 * else before its body is parsed. The handler keeps no state between calls beyond its references.
 */
#include "server/http/requesthandler.h"

#include "common/wire/remoteerror.h"
#include "server/db/cancellation.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace orvia::server {
namespace {

using wire::ErrorKind;
using wire::RemoteError;

// 8388608 bytes; a body of exactly that size still passes.
constexpr qsizetype kMaxBodyBytes = 8 * 1024 * 1024;

HttpResponse json(const QJsonObject &object, int status = 200)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

HttpResponse errorResponse(ErrorKind kind, const QString &message)
{
    return json(
        {{QStringLiteral("error"), QJsonObject{{QStringLiteral("kind"), wire::errorKindName(kind)},
                                               {QStringLiteral("message"), message}}}},
        wire::httpStatusOf(kind));
}

// Gives back an object or throws BadRequest. An array, a bare value and an empty body are refused
// as well, so a call without parameters still has to send "{}".
QJsonObject parseBody(const QByteArray &body)
{
    // Tested before parsing, so that an oversized body costs no parsing.
    if (body.size() > kMaxBodyBytes)
        throw RemoteError(ErrorKind::BadRequest, QStringLiteral("Remote error: request too large"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw RemoteError(ErrorKind::BadRequest, QStringLiteral("Remote error: malformed request"));
    return doc.object();
}

// The scheme is matched with its exact case and one space. Without it the result is a null string,
// which dispatch() passes to authenticate() like any other token.
QString bearerToken(const QByteArray &authorization)
{
    static const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (!authorization.startsWith(prefix))
        return QString();
    return QString::fromLatin1(authorization.mid(prefix.size()).trimmed());
}

} // namespace

RequestHandler::RequestHandler(QString basePath, Authenticator &authenticator,
                               SessionStore &sessions, ServerMethods &methods,
                               DatasetService *datasets)
    : m_basePath(std::move(basePath)), m_authenticator(authenticator), m_sessions(sessions),
      m_methods(methods), m_datasets(datasets)
{}

// The general handler has to stay last, or it could catch the more specific errors before their
// own handlers do.
HttpResponse RequestHandler::handle(const HttpRequest &request)
{
    try {
        return dispatch(request);
    } catch (const Cancelled &) {
        return {499, QByteArray()}; // nobody reads it
    } catch (const RemoteError &e) {
        return errorResponse(e.kind(), e.message());
    } catch (const std::exception &e) {
        // The details go to the log only; the client gets a fixed text.
        qWarning("request %s failed: %s", qPrintable(request.path), e.what());
        return errorResponse(ErrorKind::Internal, QStringLiteral("Remote error: internal error"));
    }
}

HttpResponse RequestHandler::dispatch(const HttpRequest &request)
{
    // The client's "is the host there" check.
    if ((request.method == "HEAD" || request.method == "GET") && request.path == u"/")
        return {200, QByteArray(), QByteArrayLiteral("text/plain")};

    if (request.method != "POST" || !request.path.startsWith(m_basePath))
        throw RemoteError(ErrorKind::NotFound, QStringLiteral("Remote error: not found"));
    // The base path has to end with a slash for the parts to match: with "/x/", the path
    // "/x/dataset/students/open" gives "dataset", "students", "open". Without the slash the first
    // part would be empty and no route would fit.
    const QStringList parts = request.path.mid(m_basePath.size()).split(QLatin1Char('/'));
    // Comes before authentication, because this is the call that hands out the token.
    if (parts == QStringList{QStringLiteral("session")})
        return json(login(parseBody(request.body)));

    // Only a session's requests get their bodies parsed.
    const SessionContext session = m_sessions.authenticate(bearerToken(request.authorization));
    // Needs no body, so it is settled before parsing and an empty one is accepted.
    if (parts == QStringList{QStringLiteral("session"), QStringLiteral("end")}) {
        m_sessions.endSession(session);
        return json(QJsonObject());
    }
    const QJsonObject body = parseBody(request.body);
    if (parts.size() == 2 && parts[0] == u"method")
        return json(callMethod(session, parts[1], body));
    // Without a dataset service these paths end as not found, like unknown ones.
    if (parts.size() == 3 && parts[0] == u"dataset" && m_datasets) {
        // The service returns finished JSON text, which goes out without another pass through a
        // JSON document.
        if (parts[2] == u"open")
            return {200, m_datasets->open(session, parts[1], body)};
        if (parts[2] == u"apply")
            return json(m_datasets->apply(session, parts[1], body));
    }
    throw RemoteError(ErrorKind::NotFound, QStringLiteral("Remote error: not found"));
}

QJsonObject RequestHandler::login(const QJsonObject &body)
{
    // A missing field, or one that is not a string, arrives here as an empty string.
    const QString token = m_authenticator.login(body.value(QStringLiteral("user")).toString(),
                                                body.value(QStringLiteral("password")).toString());
    return {{QStringLiteral("token"), token}};
}

QJsonObject RequestHandler::callMethod(const SessionContext &session, const QString &name,
                                       const QJsonObject &body)
{
    QList<wire::TypedValue> parameters;
    // Without "params" the loop does not run and the method is called with an empty list. The
    // order of the array is the order of the parameters.
    for (const QJsonValue &v : body.value(QStringLiteral("params")).toArray())
        parameters.append(wire::typedValueFromJson(v));
    const MethodResult result = m_methods.call(session, name, parameters);
    QJsonArray out;
    for (const wire::TypedValue &v : result.parameters)
        out.append(wire::toJson(v));
    QJsonObject answer{{QStringLiteral("params"), out}};
    // The key is there even when the method has no result; its value is then null.
    answer.insert(QStringLiteral("result"),
                  result.result ? wire::toJson(*result.result) : QJsonValue(QJsonValue::Null));
    return answer;
}

} // namespace orvia::server
