#pragma once

#include "server/config/serverconfig.h"
#include "server/methods/servermethods.h"

namespace orvia::server {

// Hands a teacher a signature for the own sound container: the container is created if it is
// missing (public read access to its blobs, so students play recordings by their address),
// and the signature allows reading, writing and deleting blobs there and nothing else, for a
// limited time. The account key never leaves the server.
class BlobSoundStoreGrants final : public SoundStoreGrants {
public:
    explicit BlobSoundStoreGrants(BlobSettings settings) : m_settings(std::move(settings)) {}

    QString grantForContainer(const QString &container) override;

    // Creates the container unless it exists; throws RemoteError(Internal) on other failures.
    void ensureContainer(const QString &container);

private:
    BlobSettings m_settings;
};

} // namespace orvia::server
