/*
 * Fetches a file and its signature and runs the checks in a fixed order: size, status, key,
 * signature, publication time, expiry. The first failure ends the fetch with a reason in
 * `problem`. Only a file that passes them all moves the publication record forward and hands its
 * body to the caller, so a refused result carries no content.
 */
#include "app/update/signedfile.h"

#include "app/update/publicationrecord.h"
#include "common/error.h"
#include "common/signing.h"
#include "platform/net/httpclient.h"

namespace orvia {
namespace {

QString shown(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace

QUrl SignedFile::signatureUrl(const QUrl &url)
{
    // Only the path of the copy changes, so the scheme, the host and any query stay those of the
    // file.
    QUrl signature = url;
    signature.setPath(signing::signatureName(url.path()));
    return signature;
}

SignedFile SignedFile::fetch(net::HttpClient &http, const QUrl &url, const QByteArray &publisherKey,
                             qint64 maxBytes, PublicationRecord &record)
{
    SignedFile file;
    net::HttpResponse answer;
    try {
        answer = http.getLimited(url, maxBytes);
    } catch (const net::AnswerTooLarge &) {
        file.outcome = Outcome::Refused;
        file.problem = QStringLiteral("filen är större än %1 byte").arg(maxBytes);
        return file;
    }
    if (answer.status == 404)
        return file;
    if (answer.status != 200)
        throw Error(QStringLiteral("HTTP/1.1 %1 %2")
                        .arg(answer.status)
                        .arg(QString::fromLatin1(answer.reason)));
    // Set in advance so that each early return below needs only its reason; the last lines turn it
    // into Verified.
    file.outcome = Outcome::Refused;
    if (publisherKey.isEmpty()) {
        file.problem = QStringLiteral("ingen utgivarnyckel är inställd (PublisherKey)");
        return file;
    }
    net::HttpResponse signature;
    try {
        signature = http.getLimited(signatureUrl(url), kMaxSignatureBytes);
    } catch (const net::AnswerTooLarge &) {
        file.problem = QStringLiteral("signaturfilen är större än %1 byte").arg(kMaxSignatureBytes);
        return file;
    }
    if (signature.status != 200) {
        file.problem = QStringLiteral("filen är inte signerad");
        return file;
    }
    const std::optional<signing::SignatureFile> stamp = signing::readSignatureFile(signature.body);
    if (!stamp) {
        file.problem = QStringLiteral("signaturfilen saknar publiceringstid eller har fel form");
        return file;
    }
    // The times in the stamp are used only after this check, so an unverified date never reaches
    // the record.
    if (!signing::verifyPublished(publisherKey, answer.body, *stamp)) {
        file.problem = QStringLiteral("signaturen är inte utgivarens");
        return file;
    }
    // The record is keyed by the last path segment alone, so files of the same name in different
    // folders share one entry.
    const QString name = url.fileName();
    const QDateTime published = stamp->publishedTime();
    const QDateTime newest = record.newest(name);
    // Strictly earlier, so the current file can be taken again at each fetch: with 10:00 on
    // record, 10:00 passes and 09:59 is refused.
    if (newest.isValid() && published < newest) {
        file.problem = QStringLiteral("filen publicerades %1, före den som redan har använts (%2)")
                           .arg(shown(published), shown(newest));
        return file;
    }
    const QDateTime expires = stamp->expiryTime();
    // A stamp with no valid expiry time sets no limit.
    if (expires.isValid() && QDateTime::currentDateTimeUtc() > expires) {
        file.problem = QStringLiteral("filen gällde till %1").arg(shown(expires));
        return file;
    }
    record.remember(name, published);
    file.outcome = Outcome::Verified;
    file.body = answer.body;
    file.published = published;
    return file;
}

} // namespace orvia
