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
    m_datasets = std::make_unique<ProviderRegistry>(m_database, clock);
    m_handler = std::make_unique<RequestHandler>(m_config.basePath(), m_authenticator, m_sessions,
                                                 m_methods, m_datasets.get());
}

ServerContext::~ServerContext() = default;

} // namespace orvia::server
