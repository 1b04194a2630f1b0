/*
 * Turns each HTTP call into a blocking wait: the request goes to Qt's asynchronous network
 * manager, and a local event loop runs until the reply finishes or is aborted. The verb methods
 * pass through send and the overridable doSend, while the two capped downloads call exchange
 * directly; both routes are wrapped by inFlight, which counts nested requests and releases
 * postponed steps. Inside exchange, the signal handlers record in local flags why a request was
 * aborted, and the code after the wait turns those flags into exceptions. An answer with an HTTP
 * error status is still returned to the caller.
 */
#include "platform/net/httpclient.h"

#include "common/error.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTimer>

namespace orvia::net {
namespace {

// The transport texts the application-wide handler classifies by their beginning.
QString transportMessage(QNetworkReply::NetworkError error, const QString &detail, bool timedOut)
{
    // The time-out flag must win over the error code: aborting the reply leaves
    // OperationCanceledError there, which the switch would report as a 10065 sending error.
    if (timedOut)
        return QStringLiteral("Error receiving data: (10060) Connection timed out.");
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Server Certificate not accepted");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Socket Error # 10061\r\nConnection refused.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Socket Error # 11001\r\nHost not found.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Error receiving data: (10054) Connection reset by peer.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Error receiving data: (10060) Connection timed out.");
    default:
        return QStringLiteral("Error sending data: (10065) %1").arg(detail);
    }
}

// The connection broke, as opposed to an answer whose status says no or a redirect not taken.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers its network-layer errors below ProxyConnectionRefusedError (101) and those
    // derived from an HTTP status above it. A 404 gives ContentNotFoundError (203), so it counts
    // as an answer. The cases listed first lie below 101 but do not mean a broken connection.
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return false;
    default:
        return error < QNetworkReply::ProxyConnectionRefusedError;
    }
}

} // namespace

// Header names match without regard to case. With duplicates the first one wins, and a missing
// header gives a null array.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

HttpClient::HttpClient(Options options) : m_options(std::move(options))
{
    m_ssl = QSslConfiguration::defaultConfiguration();
    if (!m_options.caFile.isEmpty()) {
        QFile file(m_options.caFile);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Cannot read the certificate file %1").arg(m_options.caFile));
        // The extra certificates are added to the platform's default set, so servers that were
        // accepted without the file still are.
        m_ssl.addCaCertificates(QSslCertificate::fromData(file.readAll(), QSsl::Pem));
    }
    // Redirects are followed except from https down to http. A refused one ends in
    // InsecureRedirectError, which isTransportError lets through, so the caller receives the
    // redirect answer itself.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Wraps a request so that m_depth is right even when it throws: the guard runs on either way out.
// A request started by a timer during another's wait raises the depth to 2, and its return to 1
// releases nothing; the step list is handed over when the depth reaches 0.
template <typename F> HttpResponse HttpClient::inFlight(F &&request)
{
    ++m_depth;
    const auto leave = qScopeGuard([this] {
        if (--m_depth > 0 || m_idleSteps.isEmpty())
            return;
        // The list is emptied before its steps are posted, so each is posted once. Using m_network
        // as context drops a pending step if the client is destroyed first.
        for (std::function<void()> &step : std::exchange(m_idleSteps, {}))
            QTimer::singleShot(0, &m_network, std::move(step));
    });
    return request();
}

void HttpClient::whenIdle(std::function<void()> step)
{
    if (m_depth == 0)
        step();
    else
        m_idleSteps.append(std::move(step));
}

HttpResponse HttpClient::head(const QUrl &url, const Headers &headers)
{
    return send(QByteArrayLiteral("HEAD"), url, {}, headers);
}

HttpResponse HttpClient::get(const QUrl &url, const Headers &headers)
{
    return send(QByteArrayLiteral("GET"), url, {}, headers);
}

HttpResponse HttpClient::post(const QUrl &url, const QByteArray &body, const Headers &headers)
{
    return send(QByteArrayLiteral("POST"), url, body, headers);
}

HttpResponse HttpClient::put(const QUrl &url, const QByteArray &body, const Headers &headers)
{
    return send(QByteArrayLiteral("PUT"), url, body, headers);
}

HttpResponse HttpClient::deleteResource(const QUrl &url, const Headers &headers)
{
    return send(QByteArrayLiteral("DELETE"), url, {}, headers);
}

HttpResponse HttpClient::downloadTo(const QUrl &url, QIODevice &sink, qint64 maxBytes,
                                    const std::function<void(qint64, qint64)> &progress)
{
    // This goes straight to exchange, so an override of doSend does not see it. The final true
    // makes the time-out restart with each progress report.
    return inFlight([&] {
        return exchange(QByteArrayLiteral("GET"), url, {}, {},
                        Transfer{progress, &sink, maxBytes, true});
    });
}

HttpResponse HttpClient::getLimited(const QUrl &url, qint64 maxBytes, const Headers &headers)
{
    // Without a sink the body is collected in memory up to the cap, and the time-out covers the
    // whole request instead of restarting.
    return inFlight([&] {
        return exchange(QByteArrayLiteral("GET"), url, {}, headers,
                        Transfer{{}, nullptr, maxBytes, false});
    });
}

HttpResponse HttpClient::send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                              const Headers &headers)
{
    // The depth is counted outside the virtual call, so a replaced doSend is still seen by
    // requestInFlight and whenIdle.
    return inFlight([&] { return doSend(verb, url, body, headers); });
}

HttpResponse HttpClient::doSend(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                                const Headers &headers)
{
    return exchange(verb, url, body, headers, Transfer{});
}

HttpResponse HttpClient::exchange(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                                  const Headers &headers, const Transfer &transfer)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_ssl);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // An empty variant removes the header. It comes after the caller's headers are copied, so a
    // Content-Length among them is dropped for these verbs.
    if (verb == "HEAD" || verb == "GET" || verb == "DELETE")
        request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
    // A capped answer is taken as sent: Qt would hide the length of a compressed one, and the
    // cap must hold for the bytes that arrive.
    if (transfer.maxBytes >= 0)
        request.setRawHeader("Accept-Encoding", "identity");

    QNetworkReply *reply = verb == "HEAD"  ? m_network.head(request)
                           : verb == "GET" ? m_network.get(request)
                                           : m_network.sendCustomRequest(request, verb, body);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [this, reply](const QList<QSslError> &) {
                         // The override is asked at the moment of the refusal, since the errors
                         // have to be ignored while this signal is being handled. Otherwise the
                         // handshake fails and the caller gets "Server Certificate not accepted".
                         if (m_options.certificateOverride && m_options.certificateOverride())
                             reply->ignoreSslErrors();
                     });

    QEventLoop loop;
    bool waitShown = false;
    bool cancelled = false;
    bool timedOut = false;
    bool tooLarge = false;
    bool sinkFailed = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // The flag is set before the abort, because aborting finishes the reply and the code after
        // the wait needs to know the cause. The other handlers keep the same order.
        timedOut = true;
        reply->abort();
    });
    // A length past the cap is refused as soon as the header says so, not once the time-out
    // has run.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (transfer.maxBytes >= 0 && length.isValid() && length.toLongLong() > transfer.maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    qint64 receivedBytes = 0;
    qint64 announcedBytes = -1;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&](qint64 received, qint64 total) {
                         receivedBytes = received;
                         announcedBytes = total;
                         // This covers answers that announce no length: total is then -1 and
                         // cannot pass the cap, but with a cap of 1000 the request is aborted once
                         // received reaches 1001.
                         if (transfer.maxBytes >= 0 &&
                             (received > transfer.maxBytes || total > transfer.maxBytes)) {
                             tooLarge = true;
                             reply->abort();
                             return;
                         }
                         if (transfer.stallTimeout)
                             timer.start(m_options.timeoutMs);
                         if (transfer.progress)
                             transfer.progress(received, total);
                         if (waitShown)
                             m_waitIndicator->progress(received, total);
                     });
    if (transfer.sink) {
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            const QByteArray chunk = reply->readAll();
            // The chunk is read even after a failure, but no longer written. A partial write
            // counts as failed, since the sink would miss bytes.
            if (!tooLarge && !sinkFailed && transfer.sink->write(chunk) != chunk.size()) {
                sinkFailed = true;
                reply->abort();
            }
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_options.timeoutMs);
    // Only the outermost request shows a wait: one made while another's is up waits inside it.
    QTimer slow;
    slow.setSingleShot(true);
    QObject::connect(&slow, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Decided once and used for both stages of the wait. Without an indicator, or in a nested
    // request, the first loop runs until the reply finishes and user input stays held back
    // throughout.
    const bool mayShowWait = m_waitIndicator && m_depth == 1;
    if (mayShowWait)
        slow.start(m_waitAfterMs);
    // A quit sent while the loop is not running is lost, so entering it after the reply has
    // finished would wait forever.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished() && mayShowWait) {
        // Long enough to say so: the indicator takes the user's input from here on (it is
        // modal), and its cancel gives the request up.
        waitShown = true;
        // Set up before begin, so the indicator is taken down on leaving this block, before any of
        // the exceptions below reach the caller.
        const auto hide = qScopeGuard([this] { m_waitIndicator->end(); });
        m_waitIndicator->begin([&cancelled, reply] {
            cancelled = true;
            reply->abort();
        });
        // Progress that came before the indicator was shown was not passed to it, so the latest
        // figures are given now.
        m_waitIndicator->progress(receivedBytes, announcedBytes);
        // The reply may have finished or been cancelled while begin ran, so it is checked again
        // before waiting.
        if (!reply->isFinished())
            loop.exec();
    }

    HttpResponse response;
    // A missing status attribute converts to 0, which serves below as the sign that no answer
    // came.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    // Bytes that arrived without being drained by readyRead still go to the sink. After an abort
    // for size or a failed write they land in the body, which the exceptions below discard.
    if (transfer.sink && !tooLarge && !sinkFailed)
        transfer.sink->write(reply->readAll());
    else
        response.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    const QNetworkReply::NetworkError error = reply->error();
    const QString detail = reply->errorString();
    reply->deleteLater();

    // The deliberate aborts are tested before the transport errors, because an abort before the
    // headers also leaves status 0 and would otherwise be reported as a failed connection.
    if (cancelled)
        throw RequestCancelled(
            QStringLiteral("Avbrutet: du avbröt väntan på svar från %1.").arg(url.host()));
    if (tooLarge)
        throw AnswerTooLarge(QStringLiteral("Svaret från %1 är större än tillåtna %2 byte.")
                                 .arg(url.host())
                                 .arg(transfer.maxBytes));
    if (sinkFailed)
        throw Error(
            QStringLiteral("Det hämtade kan inte sparas: %1").arg(transfer.sink->errorString()));
    // Without an HTTP status the request never got an answer: that is a transport failure.
    if (response.status == 0 || timedOut)
        throw Error(transportMessage(error, detail, timedOut));
    // An answer whose connection broke before its announced length is no answer: a short body
    // is a failed download.
    const bool shortBody = verb != "HEAD" && announcedBytes >= 0 && receivedBytes < announcedBytes;
    // With 5000 bytes announced and 3000 received, this throws the 10054 text although the status
    // may be 200. HEAD is exempt because its length describes a body that is not sent.
    if (isTransportError(error) || shortBody)
        throw Error(transportMessage(QNetworkReply::RemoteHostClosedError, detail, false));
    return response;
}

} // namespace orvia::net
