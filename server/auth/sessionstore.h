#pragma once

#include "server/db/database.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

namespace orvia::server {

// Who is asking: loaded from the session token on every request.
struct SessionContext {
    qint64 sessionId = 0;
    int anvid = 0;     // the logged-in account
    int role = -1;     // 0 student, 1 teacher, 2 administrator
    int licid = 0;     // the account's organisation
    int teacherId = 0; // for a student: the responsible teacher (overordnadanv), else 0
    QString loginId;
};

struct ClientFacts {
    int scrw = 0;
    int scrh = 0;
    int plattform = 0;
    QString winver;
    QString appdata;
    QString compname;
    QString klientver;
};

struct OtherConnection {
    QString compname;
    QDateTime since;
};

using Clock = std::function<QDateTime()>;

// Sessions live in the database, so any server process can serve any request. Tokens are
// random 256-bit values; only their SHA-256 is stored.
class SessionStore {
public:
    SessionStore(Database &database, int idleSeconds, int expirySeconds, Clock clock = {});

    QString create(int anvid, int loginAccountId);
    // Throws RemoteError(SessionEnded) for an unknown, ended or expired token.
    SessionContext authenticate(const QString &token);

    void recordClientFacts(qint64 sessionId, const ClientFacts &facts);
    // The newest other session of the same account that was seen recently and not ended.
    std::optional<OtherConnection> otherLiveSession(const SessionContext &session);
    void endOtherSessions(const SessionContext &session);
    // The program closed: this session ends, the account's others go on.
    void endSession(const SessionContext &session);

    // Selections stored by one call for the next opening of their dataset.
    void storeSelection(qint64 sessionId, const QString &column, const QJsonObject &selection);
    std::optional<QJsonObject> selection(qint64 sessionId, const QString &column);

    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // How long what was read of a session is used without reading it again. Sessions ended
    // through this process are refused at once; ended by another server sharing the database,
    // within this time.
    static constexpr int kReadAgainMs = 1000;

private:
    struct Known {
        SessionContext context;
        QDateTime lastSeen;    // as the database has it
        QDateTime lastRequest; // the newest this process took
        QDateTime validUntil;
        int epoch = 0;
        QDeadlineTimer fresh;
    };
    Known load(const QString &tokenHash);

    Database &m_database;
    int m_idleSeconds;
    int m_expirySeconds;
    Clock m_clock;
    QMutex m_knownLock;
    QHash<QString, Known> m_known; // by token hash
};

} // namespace orvia::server
