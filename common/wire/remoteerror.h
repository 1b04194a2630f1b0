#pragma once

#include "common/error.h"

#include <QString>

namespace orvia::wire {

// What went wrong on the far side of the protocol. The client maps each kind onto a reaction of
// its error handler; the message is the text that handler classifies and shows.
enum class ErrorKind {
    Authentication, // login id and password refused
    SessionEnded,   // the session was ended by another login, or expired: like a lost connection
    Busy,           // the database could not serve the request now
    Refused,        // a row or a request this account may not make
    BadRequest,     // malformed request
    NotFound,       // unknown method or provider
    Internal,       // anything else
};

QString errorKindName(ErrorKind kind);
ErrorKind errorKindFromName(const QString &name); // unknown names map to Internal
int httpStatusOf(ErrorKind kind);

// The texts the client's handler recognises by their beginning.
namespace messages {
inline const QString authenticationRejected =
    QStringLiteral("Remote error: Authentication manager rejected user credentials");
inline const QString busy = QStringLiteral(
    "Remote error: [FireDAC][Phys][MSSQL]-326. Cannot perform the action, because the previous "
    "action is in progress.");
inline const QString sessionEnded =
    QStringLiteral("HTTP/1.1 500 Session ended: the account logged in elsewhere");
} // namespace messages

class RemoteError : public Error {
public:
    RemoteError(ErrorKind kind, const QString &message) : Error(message), m_kind(kind) {}
    ErrorKind kind() const { return m_kind; }

private:
    ErrorKind m_kind;
};

} // namespace orvia::wire
