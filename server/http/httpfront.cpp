#include "server/http/httpfront.h"

#include "common/error.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslKey>
#include <QtConcurrent>

namespace orvia::server {
namespace {

QByteArray readFile(const QString &path, const char *what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the %1 %2: %3")
                        .arg(QLatin1String(what), path, file.errorString()));
    return file.readAll();
}

HttpRequest copyOf(const QHttpServerRequest &request)
{
    HttpRequest r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        r.method = QByteArrayLiteral("GET");
        break;
    case QHttpServerRequest::Method::Head:
        r.method = QByteArrayLiteral("HEAD");
        break;
    case QHttpServerRequest::Method::Post:
        r.method = QByteArrayLiteral("POST");
        break;
    default:
        r.method = QByteArrayLiteral("OTHER");
        break;
    }
    r.path = request.url().path();
    r.authorization = request.value(QByteArrayLiteral("Authorization"));
    r.body = request.body();
    return r;
}

} // namespace

HttpFront::HttpFront(const ServerConfig &config, RequestHandler &handler, QObject *parent)
    : QObject(parent), m_config(config), m_handler(handler),
      m_server(std::make_unique<QHttpServer>())
{
    m_pool.setMaxThreadCount(config.workerThreads);
    m_pool.setExpiryTimeout(-1); // keep threads, and with them their database connections

    auto serve = [this](const QHttpServerRequest &request) {
        HttpRequest copy = copyOf(request);
        return QtConcurrent::run(&m_pool, [this, copy = std::move(copy)] {
            const HttpResponse r = m_handler.handle(copy);
            return QHttpServerResponse(r.contentType, r.body,
                                       static_cast<QHttpServerResponse::StatusCode>(r.status));
        });
    };
    m_server->route(QStringLiteral("/"),
                    [serve](const QHttpServerRequest &request) { return serve(request); });
    m_server->route(
        QStringLiteral("/<arg>"),
        [serve](const QUrl &, const QHttpServerRequest &request) { return serve(request); });
}

HttpFront::~HttpFront()
{
    m_server.reset();
    m_pool.waitForDone();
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
        m_server->sslSetup(certificate, ecKey);
    } else if (!m_config.listenAddress.isLoopback()) {
        throw Error(QStringLiteral("Plain HTTP is only served on a loopback address"));
    }
    const quint16 port = m_server->listen(m_config.listenAddress, m_config.port);
    if (port == 0)
        throw Error(QStringLiteral("Cannot listen on %1:%2")
                        .arg(m_config.listenAddress.toString())
                        .arg(m_config.port));
    return port;
}

} // namespace orvia::server
