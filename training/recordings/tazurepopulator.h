#pragma once

#include "platform/blob/blobclient.h"

#include <QString>

#include <functional>

namespace orvia::recordings {

// The blob store's connection information as a teacher holds it.
struct TCloudConnection {
    QString displayName;
    QString protocol = QStringLiteral("https");
    QString accountName;
    // What the server handed over at login: a signature limited to the teacher's own container.
    // A Shared Key is accepted too (operators, tests). Held in memory only, never logged.
    QString accountKey;
    QString endpoint; // the sound store's base URL
};

// The teacher's writing side of the sound store. Each operation works on the current container
// and reports success; an HTTP answer that is an error gives false, a transport failure throws.
class TAzurePopulator {
public:
    using ErrorBox = std::function<void(const QString &message)>;

    TAzurePopulator(const TCloudConnection &connection, net::HttpClient &http, ErrorBox errorBox);

    QString containerName() const { return m_containerName; }

    bool CheckSoundContainer(const QString &containerName);
    bool CreateContainer(const QString &containerName);
    bool UploadFile(const QString &localCat, const QString &localFile);
    bool DeleteFile(const QString &cloudFile);
    bool DownloadFile(const QString &cloudFile, const QString &localCat);

    blob::BlobClient &client() { return m_client; }

private:
    QString m_containerName;
    blob::BlobClient m_client;
    ErrorBox m_errorBox;
};

} // namespace orvia::recordings
