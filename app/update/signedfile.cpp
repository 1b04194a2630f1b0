#include "app/update/signedfile.h"

#include "common/error.h"
#include "common/signing.h"
#include "platform/net/httpclient.h"

namespace orvia {

QUrl SignedFile::signatureUrl(const QUrl &url)
{
    QUrl signature = url;
    signature.setPath(signing::signatureName(url.path()));
    return signature;
}

SignedFile SignedFile::fetch(net::HttpClient &http, const QUrl &url, const QByteArray &publisherKey,
                             qint64 maxBytes)
{
    SignedFile file;
    const net::HttpResponse answer = http.getLimited(url, maxBytes);
    if (answer.status == 404)
        return file;
    if (answer.status != 200)
        throw Error(QStringLiteral("HTTP/1.1 %1 %2")
                        .arg(answer.status)
                        .arg(QString::fromLatin1(answer.reason)));
    file.outcome = Outcome::Refused;
    if (publisherKey.isEmpty()) {
        file.problem = QStringLiteral("ingen utgivarnyckel är inställd (PublisherKey)");
        return file;
    }
    const net::HttpResponse signature = http.getLimited(signatureUrl(url), 1024);
    if (signature.status != 200) {
        file.problem = QStringLiteral("filen är inte signerad");
        return file;
    }
    if (!signing::verify(publisherKey, answer.body, signing::signatureFromText(signature.body))) {
        file.problem = QStringLiteral("signaturen är inte utgivarens");
        return file;
    }
    file.outcome = Outcome::Verified;
    file.body = answer.body;
    return file;
}

} // namespace orvia
