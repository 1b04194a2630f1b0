/*
 * Builds the server's parts in one constructor and wires them together: database, sessions,
 * authenticator and methods first, then the dataset providers, and last the request handler that
 * is given them. Two callbacks tie parts that don't otherwise know each other: the registry
 * removes blobs through the blob administrator, and the student export writes to the registry's
 * audit log. Both hold raw pointers to objects the context owns.
 */
#include "server/servercontext.h"

#include "common/wire/remoteerror.h"
#include "server/blob/soundstoregrants.h"
#include "server/ops/studentrecords.h"
#include "server/providers/registry.h"

#include <QJsonDocument>

namespace orvia::server {

// Members are initialised in declaration order, not in the order listed here, so m_config must be
// declared before those that read it. config itself has been moved from by then.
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
        // The callback is installed only when blob storage is configured.
        registry->setBlobRemoval([admin = m_blobAdmin.get()](const QString &c, const QString &n) {
            admin->deleteBlob(c, n);
        });
    }
    // The administrator's export of a student: the operator's export-student, as JSON, and a read
    // of everything the audit log writes down.
    m_methods.setStudentExport([this, audit = registry.get()](const SessionContext &s,
                                                              int student) {
        using wire::ErrorKind;
        using wire::RemoteError;
        if (s.role != 2)
            throw RemoteError(
                ErrorKind::Refused,
                QStringLiteral("Bara skolans administratör kan ta ut en elevs data."));
        // The student must exist, have role 0 and share the administrator's licid; otherwise the
        // count is 0 and the export is refused.
        const bool ours =
            Sql(m_database.connection(),
                QStringLiteral("SELECT COUNT(*) FROM anvandare WHERE anvid = :a AND roll = 0 AND "
                               "licid = :l"))
                .bind(QStringLiteral(":a"), student)
                .bind(QStringLiteral(":l"), s.licid)
                .scalar()
                .toInt() == 1;
        if (!ours)
            throw RemoteError(ErrorKind::Refused,
                              QStringLiteral("Eleven hör inte till din organisation."));
        StudentRecords records(m_database, student);
        const QByteArray data = QJsonDocument(records.collect()).toJson(QJsonDocument::Compact);
        // Logged after the data is collected but before it is returned, so a failed collection
        // leaves no entry and a failure to log by exception returns no data.
        audit->recordStudentRead(s, QStringLiteral("ElevExport"), student);
        return QString::fromUtf8(data);
    });
    // Moving the unique_ptr hands over ownership without moving the registry, so the audit pointer
    // captured above stays valid. The handler below needs m_datasets to be set.
    m_datasets = std::move(registry);
    m_handler = std::make_unique<RequestHandler>(m_config.basePath(), m_authenticator, m_sessions,
                                                 m_methods, m_datasets.get());
}

ServerContext::~ServerContext() = default;

} // namespace orvia::server
