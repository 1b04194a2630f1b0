#pragma once

#include "server/config/serverconfig.h"

#include <QByteArray>
#include <QString>

namespace orvia::server {

// The server's own requests to the blob store, signed with the account key.
class BlobAdmin {
public:
    explicit BlobAdmin(BlobSettings settings) : m_settings(std::move(settings)) {}

    bool configured() const
    {
        return !m_settings.endpoint.isEmpty() && !m_settings.accountKey.isEmpty();
    }
    const BlobSettings &settings() const { return m_settings; }

    // Creates the container unless it exists, with public read access to its blobs.
    void ensureContainer(const QString &container);
    void putBlob(const QString &container, const QString &name, const QByteArray &bytes,
                 const QByteArray &contentType);
    // Deletes the blob if it is there; a failure is only logged (without the blob's name).
    void deleteBlob(const QString &container, const QString &name);

private:
    int send(const QByteArray &verb, const QString &path, const QString &query,
             const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers, QString *error);

    BlobSettings m_settings;
};

} // namespace orvia::server
