#pragma once

#include "server/auth/sessionstore.h"

namespace orvia::server {

// Checks a login id and the password derived from the account's secret, and opens a session.
class Authenticator {
public:
    Authenticator(Database &database, SessionStore &sessions)
        : m_database(database), m_sessions(sessions)
    {}

    // Returns the new session's token; throws RemoteError(Authentication) on any refusal,
    // with one message for every reason so a caller learns nothing about which part was wrong.
    QString login(const QString &loginId, const QString &password);

    static constexpr int kFailuresBeforePause = 10;
    static constexpr int kPauseSeconds = 300;

private:
    Database &m_database;
    SessionStore &m_sessions;
};

} // namespace orvia::server
