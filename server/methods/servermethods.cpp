/*
 * Answers one remote call by name: the call is checked against its declared signature, then routed
 * to a small inline answer, to the login details or to storing a selection. Input problems leave
 * as RemoteError, while a normal return carries the full parameter list plus an optional result.
 * Session state stays in the session store, which the login, the closing of other sessions and the
 * selections all go through. The helpers index parameters directly, so they depend on the count
 * check made before routing.
 */
#include "server/methods/servermethods.h"

#include "common/checkvalue.h"
#include "common/soundcontainer.h"
#include "common/wire/remoteerror.h"

#include <QJsonObject>

namespace orvia::server {
namespace {

using wire::ErrorKind;
using wire::RemoteError;
using wire::TypedValue;

// Does not return, so callers need no code after it. The prefix is added here: checkRange(7, 0, 6,
// "uprogram") ends as "Remote error: uprogram out of range".
[[noreturn]] void badRequest(const QString &what)
{
    throw RemoteError(ErrorKind::BadRequest, QStringLiteral("Remote error: %1").arg(what));
}

// A null parameter reads as 0, so it passes a range check whose lower bound is 0. The ordinal must
// exist.
int intIn(const QList<TypedValue> &p, int ordinal)
{
    return p[ordinal].isNull() ? 0 : p[ordinal].value.toInt();
}

QString textIn(const QList<TypedValue> &p, int ordinal)
{
    return p[ordinal].isNull() ? QString() : p[ordinal].value.toString();
}

// Stage names accepted by GetUrvalOvningar. The match is exact and case-sensitive.
const QStringList kStages{QStringLiteral("allastadier"), QStringLiteral("stadgs13"),
                          QStringLiteral("stadgs46"),    QStringLiteral("stadgs79"),
                          QStringLiteral("stadgyhf"),    QStringLiteral("stadgyyp"),
                          QStringLiteral("stadgysarsk"), QStringLiteral("stadvuxutb")};

// Both bounds are inclusive.
void checkRange(int value, int low, int high, const char *name)
{
    if (value < low || value > high)
        badRequest(QStringLiteral("%1 out of range").arg(QLatin1String(name)));
}

} // namespace

MethodResult ServerMethods::call(const SessionContext &session, const QString &name,
                                 const QList<TypedValue> &parameters)
{
    const wire::MethodSignature *signature = wire::findServerMethod(name);
    // The name comes from the caller, so at most 60 characters of it are repeated in the message.
    if (!signature)
        throw RemoteError(ErrorKind::NotFound,
                          QStringLiteral("Remote error: unknown method %1").arg(name.left(60)));
    // Must come before the loop and the handlers, which index by ordinal without checking the
    // size.
    if (parameters.size() != signature->parameters.size())
        badRequest(
            QStringLiteral("%1 takes %2 parameters").arg(name).arg(signature->parameters.size()));
    // Starts as a copy so that inputs are echoed back. Values sent for Out parameters are replaced
    // by typed nulls, which stay null unless a handler fills them.
    MethodResult r;
    r.parameters = parameters;
    for (int i = 0; i < parameters.size(); ++i) {
        const wire::MethodParameter &declared = signature->parameters[i];
        if (declared.direction == wire::Direction::In && parameters[i].type != declared.type)
            badRequest(QStringLiteral("parameter %1 of %2 has the wrong type").arg(i).arg(name));
        if (declared.direction == wire::Direction::Out)
            r.parameters[i] = TypedValue::null(declared.type);
    }

    if (name == u"EchoString") {
        r.parameters[1] = TypedValue::dateTime(m_sessions.now());
        r.result = TypedValue::text(textIn(parameters, 0));
    } else if (name == u"GetLoginUppg") {
        // Works on the result's own list, since this method writes its outputs in place.
        getLoginUppg(session, r.parameters);
    } else if (name == u"StangDubbConn") {
        m_sessions.endOtherSessions(session);
    } else if (name == u"ElevExport") {
        // Without an installed export function the method is answered like an unknown name.
        if (!m_studentExport)
            throw RemoteError(ErrorKind::NotFound,
                              QStringLiteral("Remote error: unknown method %1").arg(name));
        r.result = TypedValue::text(m_studentExport(session, intIn(parameters, 0)));
    } else {
        // Catches the remaining names in the signature table. A method added there needs its own
        // branch above, or its parameters are stored as a selection.
        storeSelection(session, name, parameters);
    }
    return r;
}

// Reads ordinals 0 to 6 and writes 7 to 17, so the declared signature must have at least 18
// parameters.
void ServerMethods::getLoginUppg(const SessionContext &session, QList<TypedValue> &p)
{
    ClientFacts facts;
    facts.scrw = intIn(p, 0);
    facts.scrh = intIn(p, 1);
    facts.plattform = intIn(p, 2);
    facts.winver = textIn(p, 3);
    facts.appdata = textIn(p, 4);
    facts.compname = textIn(p, 5);
    facts.klientver = textIn(p, 6);
    m_sessions.recordClientFacts(session.sessionId, facts);

    Sql q(
        m_database.connection(),
        QStringLiteral("SELECT l.markn, l.markort, l.giltigtom FROM licens l WHERE l.licid = :l"));
    q.bind(QStringLiteral(":l"), session.licid).exec();
    QString markn, markort;
    QDateTime validUntil;
    if (q.next()) {
        markn = q.value(0).toString();
        markort = q.value(1).toString();
        validUntil = dateTimeFromDatabase(q.value(2));
    }
    // A licence without an end date does not expire. Only dates are compared, so one ending today
    // is still valid for the rest of the day.
    const bool licenceValid = !validUntil.isValid() || validUntil.date() >= m_sessions.now().date();
    const bool knownRole = session.role >= 0 && session.role <= 2;
    // Roles outside 0 to 2, and any role under an expired licence, are reported as -1. A session
    // with role 1 thus gets 1 on the last licence day and -1 the day after.
    const int role = knownRole && licenceValid ? session.role : -1;

    QString container, soundKey;
    // Tests the reported role, not the session's, so an expired licence yields neither container
    // nor key. With no grants object the container is still returned and the key stays empty.
    if (role == 1) {
        container = soundContainerOf(session.anvid);
        if (m_grants)
            soundKey = m_grants->grantForContainer(container);
    }

    // The other session is only reported here; StangDubbConn is the call that ends it.
    const auto other = m_sessions.otherLiveSession(session);
    QString otherText;
    if (other) {
        // Both values go into a single arg call, so a computer name that contains "%2" is not
        // taken for a placeholder.
        otherText =
            QStringLiteral("Den andra anslutningen kommer från datorn %1 och startade %2.")
                .arg(other->compname.isEmpty() ? QStringLiteral("(okänd)") : other->compname,
                     other->since.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }

    p[7] = TypedValue::text(markn);
    p[8] = TypedValue::text(markort);
    p[9] = TypedValue::text(QString()); // the configuration store is read anonymously
    p[10] = TypedValue::text(soundKey);
    p[11] = TypedValue::text(container);
    p[12] = TypedValue::text(otherText);
    p[13] = TypedValue::int32(role);
    p[14] = TypedValue::int32(0);
    p[15] = TypedValue::int32(0);
    p[16] = TypedValue::boolean(other.has_value());
    p[17] = validUntil.isValid() ? TypedValue::dateTime(validUntil)
                                 : TypedValue::null(wire::ValueType::DateTime);
}

void ServerMethods::storeSelection(const SessionContext &session, const QString &method,
                                   const QList<TypedValue> &p)
{
    // Checks come before the write, so a rejected selection leaves the stored one untouched.
    QJsonObject selection;
    QString column;
    if (method == u"GetUrvalOvningar") {
        checkRange(intIn(p, 0), 0, 6, "uprogram");
        checkRange(intIn(p, 2), 0, 4, "uskapadnar");
        // A null stage reads as an empty string, which is not in the list and is rejected.
        if (!kStages.contains(textIn(p, 3)))
            badRequest(QStringLiteral("ustadie is not a stage"));
        selection = {{QStringLiteral("uprogram"), intIn(p, 0)},
                     {QStringLiteral("uamne"), intIn(p, 1)},
                     {QStringLiteral("uskapadnar"), intIn(p, 2)},
                     {QStringLiteral("ustadie"), textIn(p, 3)},
                     {QStringLiteral("urubrik"), textIn(p, 4)},
                     {QStringLiteral("uforfattare"), textIn(p, 5)}};
        column = QStringLiteral("urval_ovningar");
    } else {
        checkRange(intIn(p, 1), 0, 6, "uprogram");
        checkRange(intIn(p, 2), 0, 4, "ugenomford");
        selection = {{QStringLiteral("uelevid"), intIn(p, 0)},
                     {QStringLiteral("uprogram"), intIn(p, 1)},
                     {QStringLiteral("ugenomford"), intIn(p, 2)}};
        // The three methods share one parameter layout and differ only in the column. The column
        // name is always a literal from this method, never text from the caller.
        if (method == u"UrvalElevResloggar")
            column = QStringLiteral("urval_resloggar");
        else if (method == u"UrvalFelstavade")
            column = QStringLiteral("urval_felstavade");
        else
            column = QStringLiteral("urval_fellasta");
    }
    m_sessions.storeSelection(session.sessionId, column, selection);
}

} // namespace orvia::server
