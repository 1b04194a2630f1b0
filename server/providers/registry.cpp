/*
 * Builds the set of dataset providers, finds one by the name in its catalogue definition and
 * routes opens and applies to it. Both calls exist in a typed form and in a JSON form, which
 * checks and converts the request before the provider runs and converts its answer afterwards.
 * Either form of open hands the finished table to the audit log before returning it, while apply
 * adds no read record. An unknown name ends in a NotFound error before any provider is touched.
 */
#include "server/providers/registry.h"

#include "common/wire/datasetjson.h"
#include "common/wire/remoteerror.h"
#include "server/db/cancellation.h"
#include "server/providers/scoped.h"

#include <algorithm>

namespace orvia::server {

ProviderRegistry::ProviderRegistry(Database &database, Clock clock) : m_audit(database, clock)
{
    std::vector<std::unique_ptr<Provider>> all;
    addSessionProviders(database, all);
    addExerciseProviders(database, clock, all);
    addTrainingProviders(database, clock, all);
    addResultProviders(database, clock, all);
    addOverviewProviders(database, clock, all);
    addStudentProviders(database, clock, all);
    addAdminProviders(database, clock, all);
    for (auto &p : all)
        add(std::move(p));
}

ProviderRegistry::~ProviderRegistry() = default;

// Reaches the providers registered at this moment; the constructor registers the whole set, so one
// call after construction is enough.
void ProviderRegistry::setBlobRemoval(const Provider::BlobRemoval &removal)
{
    for (const auto &p : std::as_const(m_providers))
        p->setBlobRemoval(removal);
}

void ProviderRegistry::add(std::unique_ptr<Provider> provider)
{
    // The name has to be read before the move below, which leaves `provider` null. QHash::insert
    // replaces an entry with the same key, so of two providers with one name the later would stay.
    const QString name = provider->definition().provider;
    m_providers.insert(name, std::shared_ptr<Provider>(std::move(provider)));
}

Provider *ProviderRegistry::find(const QString &provider) const
{
    // An absent key yields a default, null shared_ptr and so a null pointer here. The map keeps
    // ownership of what is returned.
    return m_providers.value(provider).get();
}

Provider &ProviderRegistry::require(const QString &provider) const
{
    Provider *p = find(provider);
    if (!p)
        throw wire::RemoteError(
            wire::ErrorKind::NotFound,
            QStringLiteral("Remote error: no provider %1").arg(provider.left(60)));
    return *p;
}

dataset::Table ProviderRegistry::open(const SessionContext &session, const QString &provider,
                                      const dataset::Params &params)
{
    dataset::Table table = require(provider).open(session, params);
    m_audit.recordRead(session, provider, table);
    return table;
}

dataset::ApplyResult ProviderRegistry::apply(const SessionContext &session, const QString &provider,
                                             const dataset::Delta &delta)
{
    return require(provider).apply(session, delta);
}

QByteArray ProviderRegistry::open(const SessionContext &session, const QString &provider,
                                  const QJsonObject &request)
{
    Provider &p = require(provider);
    // Parameters as the protocol writes them: an object of the dataset's own parameters,
    // texts as strings and the rest as numbers. Anything else is the client's error.
    const QJsonValue params = request.value(QStringLiteral("params"));
    // It always throws, so the checks below need no return after it; `def` is not dereferenced
    // once it equals cend().
    const auto badRequest = [](const QString &what) {
        throw wire::RemoteError(wire::ErrorKind::BadRequest,
                                QStringLiteral("Remote error: %1").arg(what.left(80)));
    };
    // A request without "params" passes and counts as having none, but an explicit null is
    // refused, being neither undefined nor an object.
    if (!params.isUndefined() && !params.isObject())
        badRequest(QStringLiteral("params must be an object"));
    const QJsonObject given = params.toObject();
    for (auto it = given.begin(); it != given.end(); ++it) {
        const auto &defs = p.definition().params;
        const auto def =
            std::find_if(defs.cbegin(), defs.cend(),
                         [&](const catalogue::ParamDef &d) { return d.name == it.key(); });
        if (def == defs.cend())
            badRequest(QStringLiteral("%1 has no parameter %2").arg(provider, it.key()));
        // Null suits a parameter of either kind. For a numeric one, 5 passes and the string "5"
        // does not.
        const bool fits = it.value().isNull() ||
                          (def->type == catalogue::ParamType::Text ? it.value().isString()
                                                                   : it.value().isDouble());
        if (!fits)
            badRequest(QStringLiteral("parameter %1 has the wrong type").arg(it.key()));
    }
    const dataset::Table table = p.open(session, wire::paramsFromJson(request));
    m_audit.recordRead(session, provider, table);
    return wire::tableToJsonText(table, &Cancellation::check);
}

QJsonObject ProviderRegistry::apply(const SessionContext &session, const QString &provider,
                                    const QJsonObject &request)
{
    Provider &p = require(provider);
    // The delta is converted in full before the provider sees it, so a conversion that throws
    // leaves the database unwritten.
    const dataset::Delta delta = wire::deltaFromJson(request);
    return wire::applyResultToJson(p.definition().fields, p.apply(session, delta));
}

} // namespace orvia::server
