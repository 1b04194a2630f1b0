/*
 * Owns the server's parts as members and hands out references to them. Members are constructed in
 * declaration order and destroyed in reverse, so a part must be declared after the ones it uses.
 */
#pragma once

#include "server/auth/authenticator.h"
#include "server/blob/blobadmin.h"
#include "server/config/serverconfig.h"
#include "server/db/database.h"
#include "server/http/requesthandler.h"
#include "server/methods/servermethods.h"

#include <memory>

namespace orvia::server {

// Everything one server process serves with, wired together once.
class ServerContext {
public:
    explicit ServerContext(ServerConfig config, Clock clock = {});
    ~ServerContext();

    const ServerConfig &config() const { return m_config; }
    Database &database() { return m_database; }
    SessionStore &sessions() { return m_sessions; }
    RequestHandler &handler() { return *m_handler; }

private:
    // Stays first: the constructor moves its parameter in here, and the initializers that follow
    // read m_config instead.
    ServerConfig m_config;
    Database m_database;
    SessionStore m_sessions;
    Authenticator m_authenticator;
    std::unique_ptr<SoundStoreGrants> m_grants;
    std::unique_ptr<BlobAdmin> m_blobAdmin;
    ServerMethods m_methods;
    std::unique_ptr<DatasetService> m_datasets;
    std::unique_ptr<RequestHandler> m_handler;
};

} // namespace orvia::server
