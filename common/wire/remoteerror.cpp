/*
 * Turns an ErrorKind into a text name, a name back into a kind, and a kind into an HTTP status.
 * The backward lookup compares against what errorKindName returns, so a name's spelling stands in
 * one switch. Internal is the fallback throughout.
 */
#include "common/wire/remoteerror.h"

namespace orvia::wire {

QString errorKindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Authentication:
        return QStringLiteral("authentication");
    case ErrorKind::SessionEnded:
        return QStringLiteral("sessionEnded");
    case ErrorKind::Busy:
        return QStringLiteral("busy");
    case ErrorKind::Refused:
        return QStringLiteral("refused");
    case ErrorKind::BadRequest:
        return QStringLiteral("badRequest");
    case ErrorKind::NotFound:
        return QStringLiteral("notFound");
    case ErrorKind::Internal:
        break;
    }
    return QStringLiteral("internal");
}

ErrorKind errorKindFromName(const QString &name)
{
    // A new kind has to be added here as well as to the switch above, or its name reads back as
    // Internal.
    for (ErrorKind kind : {ErrorKind::Authentication, ErrorKind::SessionEnded, ErrorKind::Busy,
                           ErrorKind::Refused, ErrorKind::BadRequest, ErrorKind::NotFound}) {
        if (errorKindName(kind) == name)
            return kind;
    }
    return ErrorKind::Internal;
}

int httpStatusOf(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Authentication:
        return 401;
    case ErrorKind::Busy:
        return 503;
    case ErrorKind::Refused:
        return 403;
    case ErrorKind::BadRequest:
        return 400;
    case ErrorKind::NotFound:
        return 404;
    // Both kinds share 500, so the status alone does not tell an ended session from an internal
    // error.
    case ErrorKind::SessionEnded:
    case ErrorKind::Internal:
        break;
    }
    return 500;
}

} // namespace orvia::wire
