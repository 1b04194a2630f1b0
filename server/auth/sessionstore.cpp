#include "server/auth/sessionstore.h"

#include "common/wire/remoteerror.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace orvia::server {
namespace {

// How stale a session's "last seen" in the database may be; far below the idle time that makes
// it count as gone (90 s by default), and a quarter of the expiry at most, so that another
// server sharing the database does not find a session in use expired.
constexpr qint64 kTouchMs = 15000;

QString hashOf(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString newToken()
{
    // The 32 bytes are filled as eight 32-bit numbers and become 43 characters of URL-friendly
    // Base64 once the padding is dropped.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

const QStringList kSelectionColumns{
    QStringLiteral("urval_ovningar"), QStringLiteral("urval_resloggar"),
    QStringLiteral("urval_felstavade"), QStringLiteral("urval_fellasta")};

void checkColumn(const QString &column)
{
    // The column name goes into SQL text; only these four ever may.
    if (!kSelectionColumns.contains(column))
        throw wire::RemoteError(wire::ErrorKind::Internal,
                                QStringLiteral("Remote error: unknown selection"));
}

// Unknown, ended and expired sessions share this one error, so a caller cannot tell them apart.
[[noreturn]] void sessionEnded()
{
    throw wire::RemoteError(wire::ErrorKind::SessionEnded, wire::messages::sessionEnded);
}

} // namespace

SessionStore::SessionStore(Database &database, int idleSeconds, int expirySeconds, Clock clock)
    : m_database(database), m_idleSeconds(idleSeconds), m_expirySeconds(expirySeconds),
      m_clock(std::move(clock))
{}

// The plain token exists only in the return value; the row keeps its hash. "Last seen" starts at
// the creation time, so the session counts as live before its first request.
QString SessionStore::create(int anvid, int loginAccountId)
{
    const QString token = newToken();
    const QDateTime t = now();
    Sql(m_database.connection(),
        QStringLiteral("INSERT INTO sessioner (tokenhash, anvid, inloggningid, skapad, senast, "
                       "avslutad) VALUES (:h, :a, :l, :t, :t2, 0)"))
        .bind(QStringLiteral(":h"), hashOf(token))
        .bind(QStringLiteral(":a"), anvid)
        .bind(QStringLiteral(":l"), loginAccountId)
        .bind(QStringLiteral(":t"), toDatabase(t))
        .bind(QStringLiteral(":t2"), toDatabase(t))
        .exec();
    return token;
}

SessionStore::Known SessionStore::load(const QString &tokenHash)
{
    // The login account must still belong to the session's account: one taken back ends it.
    Sql q(
        m_database.connection(),
        QStringLiteral("SELECT s.sessionid, s.anvid, s.avslutad, s.senast, a.roll, a.licid, "
                       "a.overordnadanv, i.inloggid, l.giltigtom FROM sessioner s "
                       "JOIN anvandare a ON a.anvid = s.anvid "
                       "JOIN licens l ON l.licid = a.licid "
                       "JOIN inloggning i ON i.inloggningid = s.inloggningid AND i.anvid = s.anvid "
                       "WHERE s.tokenhash = :h"));
    q.bind(QStringLiteral(":h"), tokenHash).exec();
    // The inner joins make a missing account, licence or login row look like an unknown token.
    if (!q.next() || q.value(2).toInt() != 0)
        sessionEnded();
    Known known;
    known.context.sessionId = q.value(0).toLongLong();
    known.context.anvid = q.value(1).toInt();
    known.context.role = q.value(4).toInt();
    known.context.licid = q.value(5).toInt();
    // A null teacher becomes 0, the context's value for having none.
    known.context.teacherId = q.value(6).isNull() ? 0 : q.value(6).toInt();
    known.context.loginId = q.value(7).toString();
    known.lastSeen = dateTimeFromDatabase(q.value(3));
    known.validUntil = dateTimeFromDatabase(q.value(8));
    q.finish();
    return known;
}

SessionContext SessionStore::authenticate(const QString &token)
{
    if (token.isEmpty())
        sessionEnded();
    const QString tokenHash = hashOf(token);
    // Every request names its session: what was read of it a moment ago is used again, unless
    // a session changed through this process since.
    const int epoch = m_database.sessionsEpoch();
    std::optional<Known> known;
    QDateTime lastRequestHere;
    {
        QMutexLocker lock(&m_knownLock);
        const auto it = m_known.constFind(tokenHash);
        if (it != m_known.constEnd()) {
            lastRequestHere = it->lastRequest;
            if (it->epoch == epoch && !it->fresh.hasExpired())
                known = *it;
        }
    }
    const auto readAgain = [&] {
        known = load(tokenHash);
        known->epoch = epoch;
        known->fresh = QDeadlineTimer(kReadAgainMs);
        known->lastRequest = lastRequestHere;
    };
    const bool cached = known.has_value();
    if (!cached)
        readAgain();
    const QDateTime t = now();
    // Expiry counts from the last request any server took: the database's "last seen", or this
    // process's own newer one that was not worth a write.
    const auto expired = [&] {
        const QDateTime last = known->lastRequest.isValid() && known->lastRequest > known->lastSeen
                                   ? known->lastRequest
                                   : known->lastSeen;
        return last.msecsTo(t) > qint64(m_expirySeconds) * 1000;
    };
    if (expired() && cached)
        readAgain(); // another server may have taken a request since this one read it
    if (expired()) {
        QMutexLocker lock(&m_knownLock);
        m_known.remove(tokenHash);
        sessionEnded();
    }
    known->lastRequest = t;
    SessionContext ctx = known->context;
    // Past its licence the account keeps the session but no role.
    if (known->validUntil.isValid() && known->validUntil.date() < t.date())
        ctx.role = -1;

    // "Last seen" needs no finer grain than the keep-alive's half minute (a live session is
    // one seen within the idle time); and it is worth no wait: when the database is busy
    // writing, the next request touches it.
    if (known->lastSeen.msecsTo(t) >= std::min(kTouchMs, qint64(m_expirySeconds) * 250)) {
        QSqlDatabase db = m_database.connection();
        // SQLite would wait for a writer up to the busy time-out; this write is not worth it.
        // (On PostgreSQL it locks only this session's row.)
        const bool sqlite = m_database.dialect() == Dialect::Sqlite;
        if (sqlite)
            execDirect(db, QStringLiteral("PRAGMA busy_timeout = 0"));
        try {
            Sql(db, QStringLiteral("UPDATE sessioner SET senast = :t WHERE sessionid = :s"))
                .bind(QStringLiteral(":t"), toDatabase(t))
                .bind(QStringLiteral(":s"), ctx.sessionId)
                .exec();
            known->lastSeen = t;
        } catch (const wire::RemoteError &error) {
            if (error.kind() != wire::ErrorKind::Busy)
                throw;
        }
        if (sqlite)
            execDirect(db, QStringLiteral("PRAGMA busy_timeout = %1")
                               .arg(m_database.settings().busyTimeoutMs));
    }
    QMutexLocker lock(&m_knownLock);
    if (m_known.size() > 20000)
        m_known.clear(); // a bound, not a policy: the next requests read their sessions again
    m_known.insert(tokenHash, *known);
    return ctx;
}

// Longer texts are cut silently to the lengths given here. None of these columns is part of the
// remembered copy, so the epoch need not change.
void SessionStore::recordClientFacts(qint64 sessionId, const ClientFacts &f)
{
    Sql(m_database.connection(),
        QStringLiteral("UPDATE sessioner SET compname = :c, winver = :w, appdata = :a, "
                       "klientver = :k, plattform = :p, scrw = :sw, scrh = :sh "
                       "WHERE sessionid = :s"))
        .bind(QStringLiteral(":c"), f.compname.left(100))
        .bind(QStringLiteral(":w"), f.winver.left(20))
        .bind(QStringLiteral(":a"), f.appdata.left(260))
        .bind(QStringLiteral(":k"), f.klientver.left(20))
        .bind(QStringLiteral(":p"), f.plattform)
        .bind(QStringLiteral(":sw"), f.scrw)
        .bind(QStringLiteral(":sh"), f.scrh)
        .bind(QStringLiteral(":s"), sessionId)
        .exec();
}

// With an idle time of 90 seconds, a call at 12:00:00 accepts sessions seen since 11:58:30.
// Sightings are recorded at most every kTouchSeconds, so the idle time must stay well above that.
std::optional<OtherConnection> SessionStore::otherLiveSession(const SessionContext &session)
{
    Sql q(m_database.connection(),
          QStringLiteral("SELECT compname, skapad FROM sessioner WHERE anvid = :a AND "
                         "avslutad = 0 AND sessionid <> :s AND senast >= :since "
                         "ORDER BY skapad DESC"));
    q.bind(QStringLiteral(":a"), session.anvid)
        .bind(QStringLiteral(":s"), session.sessionId)
        .bind(QStringLiteral(":since"), toDatabase(now().addSecs(-m_idleSeconds)))
        .exec();
    if (!q.next())
        return std::nullopt;
    return OtherConnection{q.value(0).toString(), dateTimeFromDatabase(q.value(1))};
}

void SessionStore::endOtherSessions(const SessionContext &session)
{
    Sql(m_database.connection(),
        QStringLiteral("UPDATE sessioner SET avslutad = 1 WHERE anvid = :a AND sessionid <> :s"))
        .bind(QStringLiteral(":a"), session.anvid)
        .bind(QStringLiteral(":s"), session.sessionId)
        .exec();
    // This must follow the update. Raised earlier, the epoch could be picked up by a request that
    // still reads the row as live, and that copy would then pass as current.
    m_database.noteSessionsChanged();
}

void SessionStore::endSession(const SessionContext &session)
{
    Sql(m_database.connection(),
        QStringLiteral("UPDATE sessioner SET avslutad = 1 WHERE sessionid = :s"))
        .bind(QStringLiteral(":s"), session.sessionId)
        .exec();
    // The epoch covers all sessions, so the others are merely read again on their next request.
    m_database.noteSessionsChanged();
}

void SessionStore::storeSelection(qint64 sessionId, const QString &column,
                                  const QJsonObject &selection)
{
    // A column name cannot be bound as a parameter, so it is checked before it is placed in the
    // statement.
    checkColumn(column);
    Sql(m_database.connection(),
        QStringLiteral("UPDATE sessioner SET %1 = :v WHERE sessionid = :s").arg(column))
        .bind(QStringLiteral(":v"),
              QString::fromUtf8(QJsonDocument(selection).toJson(QJsonDocument::Compact)))
        .bind(QStringLiteral(":s"), sessionId)
        .exec();
}

std::optional<QJsonObject> SessionStore::selection(qint64 sessionId, const QString &column)
{
    checkColumn(column);
    Sql q(m_database.connection(),
          QStringLiteral("SELECT %1 FROM sessioner WHERE sessionid = :s").arg(column));
    q.bind(QStringLiteral(":s"), sessionId).exec();
    // A missing row and a column never filled both give no value, while stored text that is not a
    // JSON object gives an empty one. Reading leaves the selection in place.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
}

} // namespace orvia::server
