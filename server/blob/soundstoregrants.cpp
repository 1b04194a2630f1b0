#include "server/blob/soundstoregrants.h"

#include "common/blob/blobsigning.h"
#include "common/wire/remoteerror.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace orvia::server {

void BlobSoundStoreGrants::ensureContainer(const QString &container)
{
    QUrl url(m_settings.endpoint + QLatin1Char('/') + container);
    url.setQuery(QStringLiteral("restype=container"));
    blob::SharedKeyRequest signing{QByteArrayLiteral("PUT"), url, {}, 0};
    signing.headers = {{QByteArrayLiteral("x-ms-date"), blob::httpDate(QDateTime::currentDateTimeUtc())},
                       {QByteArrayLiteral("x-ms-version"), blob::kApiVersion},
                       {QByteArrayLiteral("x-ms-blob-public-access"), QByteArrayLiteral("blob")}};

    QNetworkRequest request(url);
    for (const auto &[name, value] : signing.headers)
        request.setRawHeader(name, value);
    request.setRawHeader("Authorization", blob::sharedKeyAuthorization(
                                              m_settings.account, m_settings.accountKey.toLatin1(), signing));
    request.setHeader(QNetworkRequest::ContentLengthHeader, 0);

    QNetworkAccessManager network;
    QNetworkReply *reply = network.put(request, QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString error = reply->errorString();
    delete reply;
    if (status == 201 || status == 409) // created, or there already
        return;
    qWarning("sound store: cannot create container %s: HTTP %d %s", qPrintable(container), status,
             qPrintable(error));
    throw wire::RemoteError(wire::ErrorKind::Internal,
                            QStringLiteral("Remote error: the sound store cannot be reached"));
}

QString BlobSoundStoreGrants::grantForContainer(const QString &container)
{
    if (m_settings.endpoint.isEmpty() || m_settings.accountKey.isEmpty())
        return QString();
    ensureContainer(container);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A little slack at the start for clocks that run behind the store's.
    return blob::containerSas(m_settings.account, m_settings.accountKey.toLatin1(), container,
                              QStringLiteral("rwd"), now.addSecs(-300),
                              now.addSecs(60 * m_settings.sasLifetimeMinutes));
}

} // namespace orvia::server
