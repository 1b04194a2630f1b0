#pragma once

#include "platform/net/httpclient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvia::blob {

// How requests to the store are authorised.
struct BlobCredentials {
    enum class Kind { Anonymous, SharedAccessSignature, SharedKey };
    Kind kind = Kind::Anonymous;
    QString account;
    QString sas;    // query text without "?" (what the server hands a teacher)
    QByteArray key; // base64 account key (operators and tests only)

    static BlobCredentials anonymous() { return {}; }
    static BlobCredentials signature(const QString &sas);
    static BlobCredentials sharedKey(const QString &account, const QByteArray &base64Key);
    // A key text as it arrives at login: a signature when it carries "sig=", else a Shared Key.
    static BlobCredentials fromAccountKey(const QString &account, const QString &key);
};

// What the store answered: success, and the status message for error boxes.
struct BlobResult {
    bool ok = false;
    int status = 0;
    QString message;      // "404 The specified blob does not exist." and the like
    QByteArray errorCode; // x-ms-error-code
    QByteArray body;
    QByteArray contentType;
};

// Azure Blob REST client for the few operations the sound store needs. The endpoint is either
// host-style ("https://account.blob.core.windows.net") or path-style as the emulator uses
// ("http://127.0.0.1:10000/devstoreaccount1"). An HTTP answer of any status is a result;
// transport failures throw orvia::Error from the HTTP client.
class BlobClient {
public:
    BlobClient(net::HttpClient &http, const QString &endpoint, BlobCredentials credentials);

    BlobResult containerProperties(const QString &container);
    // Public read access for blobs ("blob"), no metadata.
    BlobResult createContainer(const QString &container);
    BlobResult
    putBlockBlob(const QString &container, const QString &name, const QByteArray &data,
                 const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));
    BlobResult setContentType(const QString &container, const QString &name,
                              const QByteArray &contentType);
    BlobResult getBlob(const QString &container, const QString &name);
    BlobResult blobProperties(const QString &container, const QString &name);
    BlobResult deleteBlob(const QString &container, const QString &name);

    QUrl containerUrl(const QString &container) const;
    QUrl blobUrl(const QString &container, const QString &name) const;
    const BlobCredentials &credentials() const { return m_credentials; }

private:
    BlobResult send(const QByteArray &verb, QUrl url, const QString &extraQuery,
                    const QByteArray &body, net::Headers headers);

    net::HttpClient &m_http;
    QUrl m_endpoint;
    BlobCredentials m_credentials;
};

// The public address of a blob: base URL + container + "/" + name, the path percent-encoded
// with non-ASCII characters as UTF-8. Trailing slashes of the base are tolerated.
QUrl publicBlobUrl(const QString &baseUrl, const QString &container, const QString &name);

} // namespace orvia::blob
