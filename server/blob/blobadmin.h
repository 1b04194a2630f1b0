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
    // The same for the operator, who is told: false when the store did not delete it.
    bool removeBlob(const QString &container, const QString &name);
    // Every container of the account, and every blob of one, page after page; what a blob
    // holds. Throw when the store does not answer.
    QStringList containers();
    QStringList blobs(const QString &container);
    QByteArray blob(const QString &container, const QString &name);

private:
    int send(const QByteArray &verb, const QString &path, const QString &query,
             const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers, QString *error,
             QByteArray *answer = nullptr);
    // The names of an enumeration (`path` "" for containers), following its markers.
    QStringList names(const QString &path, const QString &query, const QString &element);

    BlobSettings m_settings;
};

} // namespace orvia::server
