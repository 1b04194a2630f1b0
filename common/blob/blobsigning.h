#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace orvia::blob {

inline const QByteArray kApiVersion = QByteArrayLiteral("2020-10-02");

// A request to be signed with the account's Shared Key. `headers` are the request's own
// headers (x-ms-date and x-ms-version among them); names are matched case-insensitively.
struct SharedKeyRequest {
    QByteArray verb;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 contentLength = 0;
};

// The Authorization header value "SharedKey account:signature". The account name is given
// apart from the URL because the emulator's path-style URLs name it in the path as well.
QByteArray sharedKeyAuthorization(const QString &account, const QByteArray &base64Key,
                                  const SharedKeyRequest &request);

// The text the Shared Key signature is computed over (exposed for tests).
QByteArray sharedKeyStringToSign(const QString &account, const SharedKeyRequest &request);

// A service SAS for one container: "sv=...&sr=c&sp=...&st=...&se=...&sig=..." (no "?").
QString containerSas(const QString &account, const QByteArray &base64Key, const QString &container,
                     const QString &permissions, const QDateTime &start, const QDateTime &expiry);

// RFC 1123 date for x-ms-date.
QByteArray httpDate(const QDateTime &when);

} // namespace orvia::blob
