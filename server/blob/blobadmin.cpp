/*
 * Talks to a blob store over the Azure Blob REST interface: creates containers, writes, reads and
 * deletes blobs, and lists names. Each operation ends in send(), which signs one request, blocks
 * until it is answered and hands back the HTTP status, or 0 when there is no usable answer. The
 * callers decide which statuses count as success. Failures surface differently: creating and
 * storing throw RemoteError, listing and reading throw Error, and the two deletes never throw on a
 * bad status.
 */
#include "server/blob/blobadmin.h"

#include "common/blob/blobsigning.h"
#include "common/error.h"
#include "common/wire/remoteerror.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamReader>

namespace orvia::server {

// error must point to a string, as it is written without a check; answer may be null when the body
// does not matter. The wait runs a nested event loop, so other events of this thread are handled
// before send() returns.
int BlobAdmin::send(const QByteArray &verb, const QString &path, const QString &query,
                    const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers,
                    QString *error, QByteArray *answer)
{
    // The slash stays a separator while the rest is escaped: "sounds/a b#1" becomes
    // "sounds/a%20b%231", so a # or ? in a name cannot cut the path short.
    QUrl url(m_settings.endpoint + QLatin1Char('/') +
             QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    url.setQuery(query);
    headers.append(
        {QByteArrayLiteral("x-ms-date"), blob::httpDate(QDateTime::currentDateTimeUtc())});
    headers.append({QByteArrayLiteral("x-ms-version"), blob::kApiVersion});
    // The signature covers the URL with its query, these headers and the body length, so all must
    // be final here. An x-ms- header added to the request later would not match what was signed,
    // and the store would refuse it.
    blob::SharedKeyRequest signing{verb, url, headers, body.size()};

    QNetworkRequest request(url);
    if (!m_settings.caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QFile ca(m_settings.caFile);
        // These certificates join the default ones rather than replace them, and are read anew for
        // each request.
        if (ca.open(QIODevice::ReadOnly))
            ssl.addCaCertificates(QSslCertificate::fromData(ca.readAll()));
        request.setSslConfiguration(ssl);
    }
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setRawHeader("Authorization",
                         blob::sharedKeyAuthorization(m_settings.account,
                                                      m_settings.accountKey.toLatin1(), signing));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());

    QNetworkAccessManager network;
    QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The limit covers the whole transfer, not just the first byte, so a large blob must also be
    // through in this time. The loop is the timer's context: once it is destroyed, a late timer
    // does nothing.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished()) {
        // Out of time: whatever came of the body is not the blob.
        reply->abort();
        *error = QStringLiteral("no answer within 15 s");
        delete reply;
        return 0;
    }
    // Without any HTTP response the attribute is empty and the status becomes 0, with the reason
    // in error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    *error = reply->errorString();
    // Qt also reports an error for statuses such as 404; the range check lets those through with
    // their real status, and only a broken 2xx becomes 0.
    if (answer && reply->error() != QNetworkReply::NoError && status >= 200 && status < 300) {
        // A body cut off on its way is not the blob either.
        delete reply;
        return 0;
    }
    if (answer)
        *answer = reply->readAll();
    delete reply;
    return status;
}

void BlobAdmin::ensureContainer(const QString &container)
{
    QString error;
    // The access level "blob" lets anyone read a blob by its address without a signature, but not
    // list the container.
    const int status =
        send(QByteArrayLiteral("PUT"), container, QStringLiteral("restype=container"), {},
             {{QByteArrayLiteral("x-ms-blob-public-access"), QByteArrayLiteral("blob")}}, &error);
    if (status == 201 || status == 409) // created, or there already
        return;
    qWarning("blob store: cannot create container %s: HTTP %d %s", qPrintable(container), status,
             qPrintable(error));
    throw wire::RemoteError(wire::ErrorKind::Internal,
                            QStringLiteral("Remote error: the sound store cannot be reached"));
}

void BlobAdmin::putBlob(const QString &container, const QString &name, const QByteArray &bytes,
                        const QByteArray &contentType)
{
    QString error;
    const int status =
        send(QByteArrayLiteral("PUT"), container + QLatin1Char('/') + name, {}, bytes,
             {{QByteArrayLiteral("x-ms-blob-type"), QByteArrayLiteral("BlockBlob")},
              {QByteArrayLiteral("Content-Type"), contentType}},
             &error);
    // A status of 0 lands here too, and after a time-out the store may still have taken the blob.
    if (status != 201)
        throw wire::RemoteError(wire::ErrorKind::Internal,
                                QStringLiteral("Cannot store %1/%2: HTTP %3 %4")
                                    .arg(container, name)
                                    .arg(status)
                                    .arg(error));
}

void BlobAdmin::deleteBlob(const QString &container, const QString &name)
{
    QString error;
    const int status =
        send(QByteArrayLiteral("DELETE"), container + QLatin1Char('/') + name, {}, {}, {}, &error);
    // A blob already gone counts as deleted. Other failures are only logged, so the caller goes on
    // with the blob possibly left behind.
    if (status != 202 && status != 404)
        qWarning("blob store: cannot delete a file in %s: HTTP %d %s", qPrintable(container),
                 status, qPrintable(error));
}

// Sends the same request as deleteBlob() but reports the outcome. False means not confirmed: after
// a time-out the blob may be gone all the same.
bool BlobAdmin::removeBlob(const QString &container, const QString &name)
{
    QString error;
    const int status =
        send(QByteArrayLiteral("DELETE"), container + QLatin1Char('/') + name, {}, {}, {}, &error);
    return status == 202 || status == 404;
}

// Collects the text of Name elements directly inside the given element, page by page, until the
// store gives no further marker.
QStringList BlobAdmin::names(const QString &path, const QString &query, const QString &element)
{
    QStringList found;
    QString marker;
    do {
        QString error;
        QByteArray answer;
        const QString page = marker.isEmpty() ? query : query + QStringLiteral("&marker=") + marker;
        const int status = send(QByteArrayLiteral("GET"), path, page, {}, {}, &error, &answer);
        if (status != 200)
            throw Error(QStringLiteral("The blob store does not list %1: HTTP %2 %3")
                            .arg(path.isEmpty() ? QStringLiteral("its containers") : path)
                            .arg(status)
                            .arg(error));
        // Must be emptied before parsing: the last page has an empty NextMarker, which yields no
        // text, and an old marker would fetch the same page forever.
        marker.clear();
        QXmlStreamReader xml(answer);
        // The path of open elements. With Blobs, Blob, Name open, the text is taken for "Blob"; a
        // Name under another parent is skipped.
        QStringList open;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement())
                open.append(xml.name().toString());
            else if (xml.isEndElement())
                open.removeLast();
            else if (xml.isCharacters() && open.size() >= 2 && open.last() == u"Name" &&
                     open[open.size() - 2] == element)
                found.append(xml.text().toString());
            else if (xml.isCharacters() && !open.isEmpty() && open.last() == u"NextMarker")
                marker = QString::fromLatin1(QUrl::toPercentEncoding(xml.text().toString()));
        }
        // A damaged page discards the names of earlier pages too, so a caller never takes a
        // partial list for a full one.
        if (xml.hasError())
            throw Error(
                QStringLiteral("The blob store's list is not readable: %1").arg(xml.errorString()));
    } while (!marker.isEmpty());
    return found;
}

QStringList BlobAdmin::containers()
{
    // The empty path addresses the account itself, whose listing is its containers.
    return names(QString(), QStringLiteral("comp=list"), QStringLiteral("Container"));
}

QStringList BlobAdmin::blobs(const QString &container)
{
    return names(container, QStringLiteral("restype=container&comp=list"), QStringLiteral("Blob"));
}

QByteArray BlobAdmin::blob(const QString &container, const QString &name)
{
    QString error;
    QByteArray answer;
    const int status = send(QByteArrayLiteral("GET"), container + QLatin1Char('/') + name, {}, {},
                            {}, &error, &answer);
    // A missing blob throws like any other failure, so an empty result means a blob of zero bytes.
    if (status != 200)
        throw Error(QStringLiteral("Cannot read %1/%2: HTTP %3 %4")
                        .arg(container, name)
                        .arg(status)
                        .arg(error));
    return answer;
}

} // namespace orvia::server
