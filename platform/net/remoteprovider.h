#pragma once

#include "platform/dataset/provider.h"
#include "platform/net/serverconnection.h"

namespace orvia::net {

// A dataset provider on the application server, reached through the connection.
class RemoteProvider final : public dataset::DatasetProvider {
public:
    RemoteProvider(ServerConnection &connection, QString providerName)
        : m_connection(connection), m_name(std::move(providerName))
    {}

    const QString &name() const { return m_name; }
    dataset::Table open(const dataset::Params &params) override;
    dataset::ApplyResult apply(const dataset::Delta &delta) override;

private:
    ServerConnection &m_connection;
    QString m_name;
};

} // namespace orvia::net
