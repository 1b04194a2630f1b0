/*
 * Turns each dataset call into one POST to dataset/<name>/open or dataset/<name>/apply and decodes
 * the JSON answer; the connection logs in first when needed, and its errors pass through to the
 * caller.
 */
#include "platform/net/remoteprovider.h"

#include "common/wire/datasetjson.h"

namespace orvia::net {

dataset::Table RemoteProvider::open(const dataset::Params &params)
{
    return wire::tableFromJson(m_connection.post(QStringLiteral("dataset/%1/open").arg(m_name),
                                                 wire::paramsToJson(params)));
}

dataset::ApplyResult RemoteProvider::apply(const dataset::Delta &delta)
{
    return wire::applyResultFromJson(
        delta.fields, m_connection.post(QStringLiteral("dataset/%1/apply").arg(m_name),
                                        wire::deltaToJson(delta)));
}

} // namespace orvia::net
