#include "server/servercontext.h"

#include "server/blob/soundstoregrants.h"
#include "server/providers/registry.h"

namespace orvia::server {

ServerContext::ServerContext(ServerConfig config, Clock clock)
    : m_config(std::move(config)), m_database(m_config.database),
      m_sessions(m_database, m_config.sessionIdleSeconds, m_config.sessionExpirySeconds, clock),
      m_authenticator(m_database, m_sessions),
      m_grants(std::make_unique<BlobSoundStoreGrants>(m_config.blob)),
      m_methods(m_database, m_sessions, m_grants.get())
{
    // Providers keep time by the same clock as the sessions.
    auto registry = std::make_unique<ProviderRegistry>(m_database, clock);
    registry->setAuditReads(m_config.auditReads);
    m_blobAdmin = std::make_unique<BlobAdmin>(m_config.blob);
    if (m_blobAdmin->configured()) {
        registry->setBlobRemoval([admin = m_blobAdmin.get()](const QString &c, const QString &n) {
            admin->deleteBlob(c, n);
        });
    }
    m_datasets = std::move(registry);
    m_handler = std::make_unique<RequestHandler>(m_config.basePath(), m_authenticator, m_sessions,
                                                 m_methods, m_datasets.get());
}

ServerContext::~ServerContext() = default;

} // namespace orvia::server
