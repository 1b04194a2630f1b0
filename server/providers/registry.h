#pragma once

#include "server/http/requesthandler.h"
#include "server/providers/auditlog.h"
#include "server/providers/provider.h"

#include <QHash>

#include <memory>

namespace orvia::server {

// The providers this server serves, by provider name, behind the protocol's JSON.
class ProviderRegistry final : public DatasetService {
public:
    // clock: "now" for creation times and the periods of the selections (tests move it).
    explicit ProviderRegistry(Database &database, Clock clock = {});
    ~ProviderRegistry() override;

    Provider *find(const QString &provider) const;

    // Direct use, without JSON (tests and the demonstration data).
    dataset::Table open(const SessionContext &session, const QString &provider,
                        const dataset::Params &params);
    dataset::ApplyResult apply(const SessionContext &session, const QString &provider,
                               const dataset::Delta &delta);

    QByteArray open(const SessionContext &session, const QString &provider,
                    const QJsonObject &request) override;
    QJsonObject apply(const SessionContext &session, const QString &provider,
                      const QJsonObject &request) override;

    void setAuditReads(bool enabled) { m_audit.setEnabled(enabled); }
    // A read of one student's data outside the datasets, for the audit log.
    void recordStudentRead(const SessionContext &session, const QString &what, int student)
    {
        m_audit.recordStudentRead(session, what, student);
    }
    // The audit log's waiting rows written now.
    void flushAuditLog() { m_audit.flush(); }
    // Where the providers remove files that a committed change made worthless.
    void setBlobRemoval(const Provider::BlobRemoval &removal);

private:
    Provider &require(const QString &provider) const;
    void add(std::unique_ptr<Provider> provider);

    QHash<QString, std::shared_ptr<Provider>> m_providers;
    AuditLog m_audit;
};

// Each group of providers adds itself.
void addSessionProviders(Database &database, std::vector<std::unique_ptr<Provider>> &out);

} // namespace orvia::server
