#pragma once

#include "server/blob/blobadmin.h"
#include "server/methods/servermethods.h"

namespace orvia::server {

// Hands a teacher a signature for the own sound container: the container is created if it is
// missing (public read access to its blobs, so students play recordings by their address),
// and the signature allows reading, writing and deleting blobs there and nothing else, for a
// limited time. The account key never leaves the server.
class BlobSoundStoreGrants final : public SoundStoreGrants {
public:
    explicit BlobSoundStoreGrants(BlobSettings settings) : m_admin(std::move(settings)) {}

    QString grantForContainer(const QString &container) override;
    void ensureContainer(const QString &container) { m_admin.ensureContainer(container); }

private:
    BlobAdmin m_admin;
};

} // namespace orvia::server
