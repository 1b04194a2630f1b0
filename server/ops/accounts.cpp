/*
 * Creates organisations, users and login accounts in the database, and builds the credential for a
 * login account. A licence row is what users refer to by licid, and a login account may then point
 * at a user as its holder. Building a credential follows that chain back from login id to holder
 * to licence, so it works only once a holder is set. Optional values are stored as SQL nulls.
 */
#include "server/ops/accounts.h"

#include "common/checkvalue.h"
#include "common/error.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

namespace orvia::server {

QString Accounts::newSecret()
{
    // 122 random bits from the system generator, in text form.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString Accounts::newLoginId()
{
    // The alphabet leaves out i, l, o, 0 and 1, which are easily confused in print. It has 31
    // characters, and sizeof also counts the terminating zero, hence the minus one: bounded then
    // gives 0 to 30. The result is "orv" plus nine characters, 12 in all.
    static const char letters[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString id = QStringLiteral("orv");
    for (int i = 0; i < 9; ++i)
        id += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return id;
}

void Accounts::addOrganisation(int licid, const QString &name, const QString &town,
                               const std::optional<QDate> &validUntil, std::optional<int> teachers)
{
    // The end date is stored as 23:59:59, so the last day is included. A missing date or teacher
    // limit is stored as null, the limit as a null of integer type. Values are bound by name, so
    // the order of the bind calls does not matter.
    Sql(m_database.connection(),
        QStringLiteral("INSERT INTO licens (licid, markn, markort, giltigtom, maxlarare) VALUES "
                       "(:l, :n, :t, :g, :m)"))
        .bind(QStringLiteral(":m"),
              teachers ? QVariant(*teachers) : QVariant(QMetaType::fromType<int>()))
        .bind(QStringLiteral(":l"), licid)
        .bind(QStringLiteral(":n"), name)
        .bind(QStringLiteral(":t"), town)
        .bind(QStringLiteral(":g"), validUntil
                                        ? toDatabase(QDateTime(*validUntil, QTime(23, 59, 59)))
                                        : toDatabase(QDateTime()))
        .exec();
}

int Accounts::addAccount(int licid, int role, const QString &name, std::optional<int> teacherId,
                         const QString &orgavd)
{
    // RETURNING hands back the generated key from the insert itself, so no second query is needed
    // to find the new row.
    Sql q(m_database.connection(),
          QStringLiteral("INSERT INTO anvandare (licid, roll, namn, overordnadanv, orgavd, skapad, "
                         "tabortovn, anvguid) VALUES (:l, :r, :n, :o, :d, :s, 0, :g) "
                         "RETURNING anvid"));
    q.bind(QStringLiteral(":l"), licid)
        .bind(QStringLiteral(":r"), role)
        .bind(QStringLiteral(":n"), name)
        .bind(QStringLiteral(":o"),
              teacherId ? QVariant(*teacherId) : QVariant(QMetaType::fromType<int>()))
        .bind(QStringLiteral(":d"), orgavd)
        .bind(QStringLiteral(":s"), toDatabase(QDateTime::currentDateTime()))
        .bind(QStringLiteral(":g"), newSecret());
    return q.scalar().toInt();
}

LoginAccount Accounts::addLoginAccount(int licid, std::optional<int> holder,
                                       std::optional<int> managingTeacher,
                                       const QString &description, const QString &loginId)
{
    // The returned account carries the same login id, secret and key as the stored row, so the
    // caller need not read it back.
    LoginAccount account;
    // An empty login id means one is generated; a given one is used unchanged.
    account.loginId = loginId.isEmpty() ? newLoginId() : loginId;
    account.guid = newSecret();
    Sql q(m_database.connection(),
          QStringLiteral("INSERT INTO inloggning (inloggid, loginguid, beskrivning, licid, anvid, "
                         "tillhorlarare, andringstid) VALUES (:i, :g, :b, :l, :a, :t, :d) "
                         "RETURNING inloggningid"));
    // A null that still has integer type, for the two optional user references.
    const QVariant noInt(QMetaType::fromType<int>());
    q.bind(QStringLiteral(":i"), account.loginId)
        .bind(QStringLiteral(":g"), account.guid)
        .bind(QStringLiteral(":b"), description)
        .bind(QStringLiteral(":l"), licid)
        .bind(QStringLiteral(":a"), holder ? QVariant(*holder) : noInt)
        .bind(QStringLiteral(":t"), managingTeacher ? QVariant(*managingTeacher) : noInt)
        .bind(QStringLiteral(":d"), toDatabase(QDateTime::currentDateTime()));
    account.id = q.scalar().toInt();
    return account;
}

Credential Accounts::credentialFor(const QString &loginId, int issuedBy)
{
    // Inner joins drop a login account without a holder, so it ends in the same error as an
    // unknown login id. The organisation name comes from the holder's licence, not from the licid
    // on the login row.
    Sql q(m_database.connection(),
          QStringLiteral("SELECT i.inloggid, i.loginguid, a.namn, l.markn FROM inloggning i "
                         "JOIN anvandare a ON a.anvid = i.anvid "
                         "JOIN licens l ON l.licid = a.licid WHERE i.inloggid = :i"));
    q.bind(QStringLiteral(":i"), loginId).exec();
    if (!q.next())
        throw Error(QStringLiteral("No login account %1 that is given to someone").arg(loginId));
    Credential r;
    r.loginid = q.value(0).toString();
    r.guid = q.value(1).toString();
    r.skapad = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.skapadav = QString::number(issuedBy);
    r.mittnamn = Credential::displayName(q.value(2).toString(), q.value(3).toString());
    // Computed last because it covers the login id, secret and display name set above. Changing
    // any of them afterwards requires a new code; the creation time and issuer are not part of it.
    r.chkkod = Credential::checkCodeOf(r.loginid, r.guid, r.mittnamn);
    return r;
}

} // namespace orvia::server
