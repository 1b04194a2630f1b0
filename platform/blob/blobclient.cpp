/*
 * Talks to a blob store over HTTP. The public methods pick a verb, an address and the headers an
 * operation needs; send() adds the authorisation and turns the answer into a BlobResult. The
 * credentials decide how: a shared access signature travels in the query, a Shared Key becomes a
 * signed header, and anonymous requests carry neither. Addresses come from publicBlobUrl(), which
 * works without a client too.
 */
#include "platform/blob/blobclient.h"

#include "common/blob/blobsigning.h"

#include <QDateTime>

namespace orvia::blob {
namespace {

// A name no recording gets (sound file names end in ".wav"): used to learn whether a
// container exists when a container-limited signature may not read its properties.
const QString kProbeBlob = QStringLiteral(".orvia-container-probe");

// Leaves no stray '&' when one side is empty: "restype=container" and "sv=1" give
// "restype=container&sv=1", while an empty first part gives just "sv=1".
QString joinedQuery(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char('&') + b;
}

} // namespace

// Drops one leading '?', since send() may append the text after another parameter, where a second
// '?' would end up inside the query.
BlobCredentials BlobCredentials::signature(const QString &sas)
{
    BlobCredentials c;
    c.kind = Kind::SharedAccessSignature;
    c.sas = sas.startsWith(QLatin1Char('?')) ? sas.mid(1) : sas;
    return c;
}

BlobCredentials BlobCredentials::sharedKey(const QString &account, const QByteArray &base64Key)
{
    BlobCredentials c;
    c.kind = Kind::SharedKey;
    c.account = account;
    c.key = base64Key;
    return c;
}

BlobCredentials BlobCredentials::fromAccountKey(const QString &account, const QString &key)
{
    if (key.isEmpty())
        return anonymous();
    if (key.contains(QLatin1String("sig=")))
        return signature(key);
    return sharedKey(account, key.toLatin1());
}

QUrl publicBlobUrl(const QString &baseUrl, const QString &container, const QString &name)
{
    QUrl url(baseUrl);
    QString path = url.path();
    // With the base path "/devstoreaccount1/" the slash goes, so container "sounds" gives
    // "/devstoreaccount1/sounds" and not a double slash.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += QLatin1Char('/') + container;
    if (!name.isNull())
        path += QLatin1Char('/') + name;
    // Decoded mode: '?', '#', '%', blanks and non-ASCII letters become percent-encoded UTF-8.
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

BlobClient::BlobClient(net::HttpClient &http, const QString &endpoint, BlobCredentials credentials)
    : m_http(http), m_endpoint(endpoint), m_credentials(std::move(credentials))
{}

// Container names are lower-cased because the store accepts no capitals in them; blob names are
// case-sensitive, so blobUrl() passes them on as they are.
QUrl BlobClient::containerUrl(const QString &container) const
{
    return publicBlobUrl(m_endpoint.toString(), container.toLower(), QString());
}

QUrl BlobClient::blobUrl(const QString &container, const QString &name) const
{
    return publicBlobUrl(m_endpoint.toString(), container.toLower(), name);
}

BlobResult BlobClient::send(const QByteArray &verb, QUrl url, const QString &extraQuery,
                            const QByteArray &body, net::Headers headers)
{
    headers.append({QByteArrayLiteral("x-ms-version"), kApiVersion});
    QString query = extraQuery;
    if (m_credentials.kind == BlobCredentials::Kind::SharedAccessSignature)
        query = joinedQuery(query, m_credentials.sas);
    // The query has to be complete before signing, because the signer is given the finished
    // address. StrictMode takes the text as already percent-encoded, so escapes inside a
    // signature, such as "%2B", stay as they are.
    url.setQuery(query, QUrl::StrictMode);
    if (m_credentials.kind == BlobCredentials::Kind::SharedKey) {
        // The date goes in before the Authorization value is computed, as the signer gets the
        // headers gathered so far; one added later would not be covered.
        headers.append({QByteArrayLiteral("x-ms-date"), httpDate(QDateTime::currentDateTimeUtc())});
        headers.append({QByteArrayLiteral("Authorization"),
                        sharedKeyAuthorization(m_credentials.account, m_credentials.key,
                                               {verb, url, headers, body.size()})});
    }
    const net::HttpResponse answer = m_http.send(verb, url, body, headers);
    BlobResult r;
    r.status = answer.status;
    r.ok = answer.status >= 200 && answer.status < 300;
    r.message = QStringLiteral("%1 %2").arg(answer.status).arg(QString::fromUtf8(answer.reason));
    r.errorCode = answer.header(QByteArrayLiteral("x-ms-error-code"));
    r.body = answer.body;
    r.contentType = answer.header(QByteArrayLiteral("Content-Type"));
    return r;
}

BlobResult BlobClient::containerProperties(const QString &container)
{
    if (m_credentials.kind != BlobCredentials::Kind::SharedAccessSignature)
        return send("GET", containerUrl(container), QStringLiteral("restype=container"), {}, {});
    // A container-limited signature may not read container properties; whether the store
    // says "no such blob" or "no such container" for a blob in it tells the same.
    BlobResult r = send("HEAD", blobUrl(container, kProbeBlob), {}, {}, {});
    // A 404 with BlobNotFound shows that the container is there, so ok becomes true while status
    // stays 404: callers should test ok, not status. A 403 keeps ok false.
    if (r.status == 200 || (r.status == 404 && r.errorCode != "ContainerNotFound"))
        r.ok = true;
    return r;
}

BlobResult BlobClient::createContainer(const QString &container)
{
    return send("PUT", containerUrl(container), QStringLiteral("restype=container"), {},
                {{QByteArrayLiteral("x-ms-blob-public-access"), QByteArrayLiteral("blob")}});
}

BlobResult BlobClient::putBlockBlob(const QString &container, const QString &name,
                                    const QByteArray &data, const QByteArray &contentType)
{
    return send("PUT", blobUrl(container, name), {}, data,
                {{QByteArrayLiteral("x-ms-blob-type"), QByteArrayLiteral("BlockBlob")},
                 {QByteArrayLiteral("Content-Type"), contentType}});
}

BlobResult BlobClient::setContentType(const QString &container, const QString &name,
                                      const QByteArray &contentType)
{
    return send("PUT", blobUrl(container, name), QStringLiteral("comp=properties"), {},
                {{QByteArrayLiteral("x-ms-blob-content-type"), contentType}});
}

BlobResult BlobClient::getBlob(const QString &container, const QString &name)
{
    return send("GET", blobUrl(container, name), {}, {}, {});
}

BlobResult BlobClient::blobProperties(const QString &container, const QString &name)
{
    return send("HEAD", blobUrl(container, name), {}, {}, {});
}

BlobResult BlobClient::deleteBlob(const QString &container, const QString &name)
{
    return send("DELETE", blobUrl(container, name), {}, {}, {});
}

} // namespace orvia::blob
