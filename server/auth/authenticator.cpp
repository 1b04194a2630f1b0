/*
 * Looks up the account by login id, refuses during a pause after repeated failures, compares the
 * derived password, and asks the session store for a token. Every refusal goes through rejected(),
 * and time comes from the session store's clock.
 */
#include "server/auth/authenticator.h"

#include "common/checkvalue.h"
#include "common/wire/remoteerror.h"

namespace orvia::server {
namespace {

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over all bytes, so the time taken does not show where the first
    // mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

[[noreturn]] void rejected()
{
    throw wire::RemoteError(wire::ErrorKind::Authentication,
                            wire::messages::authenticationRejected);
}

} // namespace

QString Authenticator::login(const QString &loginId, const QString &password)
{
    const QString id = loginId.trimmed();
    if (id.isEmpty() || password.isEmpty())
        rejected();
    QSqlDatabase db = m_database.connection();
    Sql q(db, QStringLiteral("SELECT inloggningid, loginguid, anvid, misslyckade, senastmisslyckad "
                             "FROM inloggning WHERE inloggid = :i"));
    q.bind(QStringLiteral(":i"), id).exec();
    if (!q.next() || q.value(2).isNull())
        rejected();
    const int account = q.value(0).toInt();
    const QDateTime now = m_sessions.now();
    // The derived password holds fewer bits than the secret: after a run of failures the
    // account answers nothing but refusals for a while, whatever is tried.
    const QDateTime lastFailure = dateTimeFromDatabase(q.value(4));
    // After 10 failures, a try 120 seconds after the last one is refused and one after 300 seconds
    // is checked. Refusals here write nothing, so they do not lengthen the pause.
    if (q.value(3).toInt() >= kFailuresBeforePause && lastFailure.isValid() &&
        lastFailure.secsTo(now) < kPauseSeconds)
        rejected();
    const QString expected = derivedPasswordText(q.value(1).toString());
    const int holder = q.value(2).toInt();
    const int failures = q.value(3).toInt();
    q.finish();
    if (!equalInConstantTime(expected.toUtf8(), password.trimmed().toUtf8())) {
        // The database adds the one itself, so failures arriving together are each counted.
        Sql(db, QStringLiteral(
                    "UPDATE inloggning SET misslyckade = misslyckade + 1, senastmisslyckad = :t "
                    "WHERE inloggningid = :k"))
            .bind(QStringLiteral(":t"), toDatabase(now))
            .bind(QStringLiteral(":k"), account)
            .exec();
        qWarning("login refused for login id %s", qPrintable(id));
        rejected();
    }
    // A successful login ends the run of failures; the write is skipped when there is nothing to
    // reset.
    if (failures != 0)
        Sql(db, QStringLiteral("UPDATE inloggning SET misslyckade = 0 WHERE inloggningid = :k"))
            .bind(QStringLiteral(":k"), account)
            .exec();
    return m_sessions.create(holder, account);
}

} // namespace orvia::server
