#pragma once

#include "common/wire/methods.h"
#include "server/auth/sessionstore.h"

#include <QList>

#include <functional>
#include <optional>

namespace orvia::server {

// Access to the sound store handed to a teacher at login: makes sure the container exists and
// returns a signature limited to it. Empty when no store is configured.
class SoundStoreGrants {
public:
    virtual ~SoundStoreGrants() = default;
    virtual QString grantForContainer(const QString &container) = 0;
};

struct MethodResult {
    QList<wire::TypedValue> parameters; // every ordinal; outputs filled, inputs echoed
    std::optional<wire::TypedValue> result;
};

// The remote methods of the server class.
class ServerMethods {
public:
    ServerMethods(Database &database, SessionStore &sessions, SoundStoreGrants *grants)
        : m_database(database), m_sessions(sessions), m_grants(grants)
    {}

    // What ElevExport answers for a session and a student; throws RemoteError when it may not.
    using StudentExport = std::function<QString(const SessionContext &, int student)>;
    void setStudentExport(StudentExport studentExport)
    {
        m_studentExport = std::move(studentExport);
    }

    // parameters: one value per ordinal (outputs may be null). Throws RemoteError.
    MethodResult call(const SessionContext &session, const QString &name,
                      const QList<wire::TypedValue> &parameters);

private:
    void getLoginUppg(const SessionContext &session, QList<wire::TypedValue> &p);
    void storeSelection(const SessionContext &session, const QString &method,
                        const QList<wire::TypedValue> &p);

    Database &m_database;
    SessionStore &m_sessions;
    SoundStoreGrants *m_grants;
    StudentExport m_studentExport;
};

} // namespace orvia::server
