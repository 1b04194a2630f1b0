/*
 * Signs access to Azure Blob Storage in two ways: a SharedKey header value for one request, and a
 * query string that grants time-limited access to a container. Both put their fields in a fixed
 * order, separated by newlines, and run HMAC-SHA256 over the text with the decoded account key.
 * The service rebuilds the same text, so a request must have its final headers and URL before it
 * is signed. No state is kept between calls.
 */
#include "common/blob/blobsigning.h"

#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

#include <algorithm>
#include <map>

namespace orvia::blob {
namespace {

// The key arrives as base64 text and must be decoded first; signing with the text itself would
// give a different signature.
QByteArray hmac(const QByteArray &base64Key, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, QByteArray::fromBase64(base64Key),
                                            QCryptographicHash::Sha256)
        .toBase64();
}

// Ignores case in the name and takes the first match. A missing header gives an empty array, which
// keeps its line in the signed text.
QByteArray header(const SharedKeyRequest &r, const char *name)
{
    for (const auto &[key, value] : r.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// The Z is a literal, so the time must be converted first: 14:00 at +02:00 becomes 12:00:00Z.
QString isoSeconds(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

} // namespace

// Uses the C locale because HTTP dates need English day and month names whatever the user's
// language.
QByteArray httpDate(const QDateTime &when)
{
    return QLocale::c()
        .toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

QByteArray sharedKeyStringToSign(const QString &account, const SharedKeyRequest &r)
{
    // Position gives each line its meaning, so absent values stay as empty lines. A length of zero
    // is also signed as empty, not as 0.
    QByteArrayList lines{r.verb,
                         header(r, "Content-Encoding"),
                         header(r, "Content-Language"),
                         r.contentLength > 0 ? QByteArray::number(r.contentLength) : QByteArray(),
                         header(r, "Content-MD5"),
                         header(r, "Content-Type"),
                         QByteArray(), // Date: x-ms-date is used instead
                         header(r, "If-Modified-Since"),
                         header(r, "If-Match"),
                         header(r, "If-None-Match"),
                         header(r, "If-Unmodified-Since"),
                         header(r, "Range")};

    // The map sorts by lower-case name, the order the signature requires.
    std::map<QByteArray, QByteArray> msHeaders;
    for (const auto &[key, value] : r.headers) {
        const QByteArray lower = key.toLower();
        if (lower.startsWith("x-ms-"))
            msHeaders[lower] = value.trimmed();
    }
    QByteArray canonical;
    for (const auto &[key, value] : msHeaders)
        canonical += key + ':' + value + '\n';

    // The path stays percent-encoded while query values are decoded. For account acct,
    // /box?restype=container&comp=list becomes /acct/box, then comp:list, then restype:container
    // on lines of their own.
    QByteArray resource = '/' + account.toUtf8() + r.url.path(QUrl::FullyEncoded).toUtf8();
    std::map<QString, QStringList> query;
    for (const auto &[key, value] : QUrlQuery(r.url).queryItems(QUrl::FullyDecoded))
        query[key.toLower()].append(value);
    for (auto &[key, values] : query) {
        std::sort(values.begin(), values.end());
        resource += '\n' + key.toUtf8() + ':' + values.join(QLatin1Char(',')).toUtf8();
    }
    // Each canonical header already ends in a newline, so the resource follows without a
    // separator.
    return lines.join('\n') + '\n' + canonical + resource;
}

QByteArray sharedKeyAuthorization(const QString &account, const QByteArray &base64Key,
                                  const SharedKeyRequest &request)
{
    return "SharedKey " + account.toUtf8() + ':' +
           hmac(base64Key, sharedKeyStringToSign(account, request));
}

QString containerSas(const QString &account, const QByteArray &base64Key, const QString &container,
                     const QString &permissions, const QDateTime &start, const QDateTime &expiry)
{
    const QString version = QString::fromLatin1(kApiVersion);
    const QString st = isoSeconds(start);
    const QString se = isoSeconds(expiry);
    // The empty entries hold places and can't be dropped.
    const QStringList fields{permissions,
                             st,
                             se,
                             QStringLiteral("/blob/%1/%2").arg(account, container),
                             QString(), // signed identifier
                             QString(), // signed IP
                             QStringLiteral("https,http"),
                             version,
                             QStringLiteral("c"),
                             QString(), // snapshot time
                             QString(),
                             QString(),
                             QString(),
                             QString(),
                             QString()};
    const QByteArray signature = hmac(base64Key, fields.join(QLatin1Char('\n')).toUtf8());
    auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // Values are percent-encoded only here, after signing, since a plus in the signature would
    // otherwise be read as a space. They are filled in by one arg call because encoded text such
    // as %3A would look like a placeholder to a later one.
    return QStringLiteral("sv=%1&sr=c&sp=%2&st=%3&se=%4&spr=https,http&sig=%5")
        .arg(version, enc(permissions), enc(st), enc(se), enc(QString::fromLatin1(signature)));
}

} // namespace orvia::blob
