/*
 * Checks what the server's request handling answers, from login and sessions to method calls and
 * datasets, mostly once on SQLite and once on PostgreSQL. A test logs in through a ServerWorld to
 * get a token, posts JSON with it and judges the HTTP status together with the error kind or the
 * returned parameters. Time is the world's own now, which tests move forward to reach expiry and
 * pauses without waiting. Licences, roles and account holders are changed directly in the database
 * between requests, so a test sees how a session already open reacts. A refused login is 401, a
 * dead session 500 with kind sessionEnded, a malformed call 400 and a locked database 503.
 */
#include "common/catalogue/catalogue.h"
#include "common/wire/datasetjson.h"
#include "common/wire/remoteerror.h"
#include "common/wire/typedvalue.h"
#include "server/providers/provider.h"
#include "serverworld.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;
using wire::TypedValue;
using wire::ValueType;

namespace {

// Builds the 18 parameters of GetLoginUppg: seven values from the client, then eleven nulls that
// hold the places of the server's answers. The computer name is at index 5.
QJsonArray loginUppgParams(const QString &compname)
{
    QJsonArray p{wire::toJson(TypedValue::int32(1920)),
                 wire::toJson(TypedValue::int32(1080)),
                 wire::toJson(TypedValue::int32(1)),
                 wire::toJson(TypedValue::text(QStringLiteral("6.1"))),
                 wire::toJson(TypedValue::text(QStringLiteral("/home/x/"))),
                 wire::toJson(TypedValue::text(compname)),
                 wire::toJson(TypedValue::text(QStringLiteral("1.3.64.10")))};
    // These take indexes 7 to 17: six texts at 7 to 12, three integers at 13 to 15, a bool at 16
    // and a date at 17. getLoginUppg() reads the answers by these positions, so the two have to
    // change together.
    for (ValueType t : {ValueType::Text, ValueType::Text, ValueType::Text, ValueType::Text,
                        ValueType::Text, ValueType::Text, ValueType::Int32, ValueType::Int32,
                        ValueType::Int32, ValueType::Bool, ValueType::DateTime})
        p.append(wire::toJson(TypedValue::null(t)));
    return p;
}

// The role starts at -99, which is neither a real role (0 to 2) nor the server's "no role" (-1). A
// call that was not answered can therefore not pass for one that answered -1.
struct LoginFacts {
    int status = 0;
    QString markn, markort, container, upptstr, soundKey;
    int role = -99;
    bool upptagen = false;
};

// Calls the method and picks the answers out of the returned parameter array, which keeps the
// order it was sent in. The call also leaves the computer name with the session: a later login of
// the same account is told that name.
LoginFacts getLoginUppg(ServerWorld &w, const QString &token,
                        const QString &compname = QStringLiteral("dator1"))
{
    const HttpResponse r = w.post(QStringLiteral("method/GetLoginUppg"),
                                  {{QStringLiteral("params"), loginUppgParams(compname)}}, token);
    LoginFacts f;
    f.status = r.status;
    const QJsonArray p = ServerWorld::json(r).value(QStringLiteral("params")).toArray();
    // An error answer has no parameters, so only the status is filled in and the other fields keep
    // their defaults. The check also protects the fixed indexes below.
    if (p.size() != 18)
        return f;
    auto v = [&](int i) { return wire::typedValueFromJson(p[i]).value; };
    f.markn = v(7).toString();
    f.markort = v(8).toString();
    f.soundKey = v(10).toString();
    f.container = v(11).toString();
    f.upptstr = v(12).toString();
    f.role = v(13).toInt();
    f.upptagen = v(16).toBool();
    return f;
}

HttpResponse callNoParams(ServerWorld &w, const QString &method, const QString &token)
{
    return w.post(QStringLiteral("method/") + method, {{QStringLiteral("params"), QJsonArray()}},
                  token);
}

// Gives an empty string when the answer holds no error, so comparing it with an expected text
// fails instead of crashing. errorKind() behaves the same way.
QString errorMessage(const HttpResponse &r)
{
    return ServerWorld::json(r)[QStringLiteral("error")][QStringLiteral("message")].toString();
}

QString errorKind(const HttpResponse &r)
{
    return ServerWorld::json(r)[QStringLiteral("error")][QStringLiteral("kind")].toString();
}

} // namespace

// gtest builds a new fixture for each test and backend, each with a world of its own. That is why
// tests can change licences, roles and account holders without putting them back.
class ServerProtocol : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running, so the world that is left null
        // here is not dereferenced.
        if (!TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
        world = std::make_unique<ServerWorld>(GetParam());
    }
    std::unique_ptr<ServerWorld> world;
};

TEST_P(ServerProtocol, AuthenticationAcceptsOnlyTheDerivedPassword)
{
    ServerWorld &w = *world;
    const QString secret = w.secretOf(QStringLiteral("demo-elev"));
    struct Attempt {
        QString user, password;
        bool accepted;
    };
    // Spaces around the user name are accepted. The raw secret is not: only the text derived from
    // it counts as the password. Empty values and unknown users are refused like a wrong password.
    const QList<Attempt> attempts{
        {QStringLiteral("demo-elev"), derivedPasswordText(secret), true},
        {QStringLiteral(" demo-elev "), derivedPasswordText(secret), true},
        {QStringLiteral("demo-elev"), derivedPasswordText(secret + QLatin1Char('x')), false},
        {QStringLiteral("demo-elev"), secret, false},
        {QStringLiteral("demo-elev"), QString(), false},
        {QStringLiteral("nobody"), derivedPasswordText(secret), false},
        {QString(), QString(), false},
    };
    for (const Attempt &a : attempts) {
        const HttpResponse r = w.loginResponse(a.user, a.password);
        if (a.accepted) {
            EXPECT_EQ(r.status, 200) << a.user.toStdString();
            EXPECT_FALSE(ServerWorld::json(r).value(QStringLiteral("token")).toString().isEmpty());
        } else {
            // An unknown user gets the same status and the same opening words as a wrong password,
            // so neither tells whether the account exists.
            EXPECT_EQ(r.status, 401) << a.user.toStdString() << " / " << a.password.toStdString();
            EXPECT_TRUE(errorMessage(r).startsWith(
                QStringLiteral("Remote error: Authentication manager rejected")));
        }
    }
    // A free login account (given to nobody) logs in nobody, even with its right password.
    const QString freeId =
        Sql(w.database.connection(),
            QStringLiteral("SELECT inloggid FROM inloggning WHERE anvid IS NULL"))
            .scalar()
            .toString();
    // Without a free account the next check would try an empty name, which is refused anyway, and
    // would pass without testing anything.
    ASSERT_FALSE(freeId.isEmpty());
    EXPECT_EQ(w.loginResponse(freeId, derivedPasswordText(w.secretOf(freeId))).status, 401);
    // Without a token nothing but the login answers.
    EXPECT_EQ(callNoParams(w, QStringLiteral("StangDubbConn"), QString()).status, 500);
}

TEST_P(ServerProtocol, GetLoginUppgTellsRoleOrganisationAndContainer)
{
    ServerWorld &w = *world;
    const struct {
        const char *login;
        int role;
    } cases[] = {{"demo-elev", 0}, {"demo-larare", 1}, {"demo-admin", 2}};
    for (const auto &c : cases) {
        const LoginFacts f = getLoginUppg(w, w.login(QString::fromLatin1(c.login)));
        EXPECT_EQ(f.status, 200);
        EXPECT_EQ(f.role, c.role) << c.login;
        EXPECT_EQ(f.markn, QStringLiteral("Orvia demoskola"));
        EXPECT_EQ(f.markort, QStringLiteral("Lund"));
        EXPECT_FALSE(f.upptagen);
        const int id = w.accountOf(QString::fromLatin1(c.login));
        // Only the teacher role, 1, gets a container: "ljud" and the account number, followed by
        // the check value of that text. Account 7 would get "ljud7" with checkValueText("ljud7")
        // appended; the other roles get an empty string.
        const QString container = QStringLiteral("ljud%1").arg(id);
        EXPECT_EQ(f.container, c.role == 1 ? container + checkValueText(container) : QString())
            << c.login;
    }

    // An expired licence logs nobody in as anything.
    Sql(w.database.connection(), QStringLiteral("UPDATE licens SET giltigtom = :d"))
        .bind(QStringLiteral(":d"), toDatabase(w.now.addDays(-1)))
        .exec();
    // The login and the call still go through after the licence has run out. The answer is role
    // -1, not the -99 that an unanswered call would leave.
    EXPECT_EQ(getLoginUppg(w, w.login(QStringLiteral("demo-larare"))).role, -1);
    // And so does a role the program does not know.
    Sql(w.database.connection(), QStringLiteral("UPDATE licens SET giltigtom = NULL")).exec();
    // The licence has no end date any more at this point, so the -1 that follows comes from the
    // unknown role 7 and not from an expired licence.
    Sql(w.database.connection(), QStringLiteral("UPDATE anvandare SET roll = 7 WHERE anvid = :a"))
        .bind(QStringLiteral(":a"), w.accountOf(QStringLiteral("demo-elev")))
        .exec();
    EXPECT_EQ(getLoginUppg(w, w.login(QStringLiteral("demo-elev"))).role, -1);
}

TEST_P(ServerProtocol, DoubleConnectionIsReportedAndEndedByStangDubbConn)
{
    ServerWorld &w = *world;
    const QString first = w.login(QStringLiteral("demo-larare"));
    // Nobody else is connected to the account yet, so nothing is reported. The call gives this
    // session the name "klassrum-3", which the second login is expected to be told.
    EXPECT_FALSE(getLoginUppg(w, first, QStringLiteral("klassrum-3")).upptagen);

    const QString second = w.login(QStringLiteral("demo-larare"));
    const LoginFacts f = getLoginUppg(w, second, QStringLiteral("hemma"));
    EXPECT_TRUE(f.upptagen);
    EXPECT_TRUE(f.upptstr.contains(QStringLiteral("klassrum-3"))) << f.upptstr.toStdString();

    // Another account's session is not touched.
    const QString student = w.login(QStringLiteral("demo-elev"));

    EXPECT_EQ(callNoParams(w, QStringLiteral("StangDubbConn"), second).status, 200);
    // The same call that just worked with the second token is now refused with the first. The
    // client learns why from the error kind, while the message itself opens with the HTTP status
    // line as text.
    const HttpResponse ended = callNoParams(w, QStringLiteral("StangDubbConn"), first);
    EXPECT_EQ(ended.status, 500);
    EXPECT_EQ(errorKind(ended), QStringLiteral("sessionEnded"));
    EXPECT_TRUE(errorMessage(ended).startsWith(QStringLiteral("HTTP/1.1 500")));
    EXPECT_EQ(getLoginUppg(w, second).status, 200);
    // The second session was told of a double connection before. With the first one ended, the
    // same question is now answered with no.
    EXPECT_FALSE(getLoginUppg(w, second).upptagen);
    EXPECT_EQ(getLoginUppg(w, student).status, 200);
}

TEST_P(ServerProtocol, SessionEndEndsThisSessionOnly)
{
    ServerWorld &w = *world;
    const QString closing = w.login(QStringLiteral("demo-larare"));
    // The answer is not needed here. The call names the computer for this session, so that the
    // restart below could be told of it if ending the session had left it behind.
    getLoginUppg(w, closing, QStringLiteral("klassrum-3"));
    EXPECT_EQ(w.post(QStringLiteral("session/end"), {}, closing).status, 200);
    EXPECT_EQ(errorKind(callNoParams(w, QStringLiteral("EchoString"), closing)),
              QStringLiteral("sessionEnded"));

    // A restart on the same computer finds no live session of its own to ask about...
    const QString restarted = w.login(QStringLiteral("demo-larare"));
    EXPECT_FALSE(getLoginUppg(w, restarted, QStringLiteral("klassrum-3")).upptagen);
    // ...while a real second connection still finds the first, which goes on.
    EXPECT_TRUE(
        getLoginUppg(w, w.login(QStringLiteral("demo-larare")), QStringLiteral("hemma")).upptagen);
    EXPECT_EQ(getLoginUppg(w, restarted).status, 200);
    // Ending a session that does not exist is refused like any other call without a live session,
    // rather than passed over in silence.
    EXPECT_EQ(w.post(QStringLiteral("session/end"), {}, QStringLiteral("no-such-token")).status,
              500);
}

TEST_P(ServerProtocol, AnIdleSessionNoLongerCountsAsConnected)
{
    ServerWorld &w = *world;
    const QString first = w.login(QStringLiteral("demo-elev"));
    getLoginUppg(w, first);
    // After 91 seconds without a request the first session no longer counts as a connection, but
    // it has not ended: the two limits are separate.
    w.now = w.now.addSecs(91);
    EXPECT_FALSE(getLoginUppg(w, w.login(QStringLiteral("demo-elev"))).upptagen);
    // ...but its token still works until it expires.
    EXPECT_EQ(getLoginUppg(w, first).status, 200);
    // The call just before this counted as use, so the 13 hours run from there, and they are
    // longer than the token lives.
    w.now = w.now.addSecs(13 * 3600);
    EXPECT_EQ(getLoginUppg(w, first).status, 500);
}

TEST_P(ServerProtocol, AShortExpiryCountsFromTheLastRequestTaken)
{
    // Two servers on one database, as behind a balancer; a token used every 6 s of a 10 s expiry,
    // on one and then the other.
    ServerWorld a(GetParam(), 90, 10);
    // A second store on the same database, reading the same clock through the reference to a. It
    // stands for the other server and may only learn of requests taken by a through the database.
    SessionStore other(a.database, 90, 10, [&a] { return a.now; });
    const QString token = a.login(QStringLiteral("demo-elev"));
    for (int i = 0; i < 12; ++i) {
        a.now = a.now.addSecs(6);
        // Requests 3, 7 and 11 go to the other store. Request 2 comes at 18 s, request 3 at 24 s
        // on the other, and request 4 at 30 s is back on a. That is 12 s after the last request a
        // took itself, so it passes only if the use on the other store counts as well.
        if (i % 4 == 3)
            EXPECT_NO_THROW(other.authenticate(token)) << "request " << i << " on the other";
        else
            EXPECT_EQ(getLoginUppg(a, token).status, 200) << "request " << i;
    }
    // The last request, number 11, was taken by the other store. Eleven seconds after it the 10 s
    // expiry has passed, so a has to refuse.
    a.now = a.now.addSecs(11);
    EXPECT_EQ(getLoginUppg(a, token).status, 500);
}

TEST_P(ServerProtocol, SelectionsAreStoredPerSessionAndChecked)
{
    ServerWorld &w = *world;
    const QString token = w.login(QStringLiteral("demo-larare"));
    auto ints = [](std::initializer_list<int> values) {
        QJsonArray a;
        for (int v : values)
            a.append(wire::toJson(TypedValue::int32(v)));
        return a;
    };
    // Three numbers and then three texts, in the order the method expects; the checks further down
    // read some of them back by name.
    QJsonArray all = ints({0, 1, 0});
    for (const char *t : {"allastadier", "allarubriker", "allaforfattare"})
        all.append(wire::toJson(TypedValue::text(QString::fromLatin1(t))));
    EXPECT_EQ(
        w.post(QStringLiteral("method/GetUrvalOvningar"), {{QStringLiteral("params"), all}}, token)
            .status,
        200);
    EXPECT_EQ(w.post(QStringLiteral("method/UrvalElevResloggar"),
                     {{QStringLiteral("params"), ints({0, 0, 2})}}, token)
                  .status,
              200);
    EXPECT_EQ(w.post(QStringLiteral("method/UrvalFelstavade"),
                     {{QStringLiteral("params"), ints({-1, 1, 4})}}, token)
                  .status,
              200);

    const SessionContext s = w.session(token);
    // Each kind of selection is stored under its own name for the session. The subject comes back
    // as 1, the second number sent, and the stage as the first text.
    const auto exercises = w.sessions.selection(s.sessionId, QStringLiteral("urval_ovningar"));
    ASSERT_TRUE(exercises.has_value());
    EXPECT_EQ((*exercises)[QStringLiteral("ustadie")].toString(), QStringLiteral("allastadier"));
    EXPECT_EQ((*exercises)[QStringLiteral("uamne")].toInt(), 1);
    EXPECT_EQ((*w.sessions.selection(s.sessionId,
                                     QStringLiteral("urval_felstavade")))[QStringLiteral("uelevid")]
                  .toInt(),
              -1);
    // A selection that was not sent is absent, not empty, so it can be told from one that was
    // made.
    EXPECT_FALSE(w.sessions.selection(s.sessionId, QStringLiteral("urval_fellasta")).has_value());

    // Malformed calls: a stage that is no stage, a period out of range, wrong types, wrong count.
    QJsonArray badStage = ints({0, 1, 0});
    // The stage has the right type and place, so only a check of its content can refuse it.
    for (const char *t : {"stadgs13; DROP TABLE ovningar", "allarubriker", "allaforfattare"})
        badStage.append(wire::toJson(TypedValue::text(QString::fromLatin1(t))));
    EXPECT_EQ(w.post(QStringLiteral("method/GetUrvalOvningar"),
                     {{QStringLiteral("params"), badStage}}, token)
                  .status,
              400);
    // The same call with 4 was accepted above, so 5 is the first value past the range.
    EXPECT_EQ(w.post(QStringLiteral("method/UrvalFelstavade"),
                     {{QStringLiteral("params"), ints({-1, 1, 5})}}, token)
                  .status,
              400);
    EXPECT_EQ(w.post(QStringLiteral("method/UrvalFelstavade"),
                     {{QStringLiteral("params"), ints({-1, 1})}}, token)
                  .status,
              400);
    // An unknown method is 404, kept apart from the 400 that a known method gives for bad
    // parameters.
    EXPECT_EQ(w.post(QStringLiteral("method/NoSuchMethod"),
                     {{QStringLiteral("params"), QJsonArray()}}, token)
                  .status,
              404);
}

TEST_P(ServerProtocol, EchoStringAnswersWithTheServerTime)
{
    ServerWorld &w = *world;
    const QString token = w.login(QStringLiteral("demo-elev"));
    // The second parameter is a typed null for the server to fill in. It comes back at the same
    // index, while the text comes back as the result.
    const HttpResponse r =
        w.post(QStringLiteral("method/EchoString"),
               {{QStringLiteral("params"),
                 QJsonArray{wire::toJson(TypedValue::text(QStringLiteral("SQL Tid: "))),
                            wire::toJson(TypedValue::null(ValueType::DateTime))}}},
               token);
    ASSERT_EQ(r.status, 200);
    const QJsonObject o = ServerWorld::json(r);
    EXPECT_EQ(wire::typedValueFromJson(o[QStringLiteral("result")]).value.toString(),
              QStringLiteral("SQL Tid: "));
    // Both times are compared as ISO text, which has no milliseconds, so a time that lost them on
    // the way still matches.
    EXPECT_EQ(wire::typedValueFromJson(o[QStringLiteral("params")].toArray()[1])
                  .value.toDateTime()
                  .toString(Qt::ISODate),
              w.now.toString(Qt::ISODate));
}

TEST_P(ServerProtocol, HeadOfTheRootAnswers200AndMalformedRequestsAre400)
{
    ServerWorld &w = *world;
    // No authorization is set, so the root answers without a session.
    HttpRequest head;
    head.method = "HEAD";
    head.path = QStringLiteral("/");
    EXPECT_EQ(w.handler.handle(head).status, 200);

    HttpRequest garbage;
    garbage.method = "POST";
    garbage.path = QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/session");
    // Logging in needs no token, so this body does get parsed and its bad JSON is reported as 400.
    // On a path that needs a session the missing token is reported first.
    garbage.body = "{not json";
    EXPECT_EQ(w.handler.handle(garbage).status, 400);
}

// The name function puts the backend into each test's name, so a failure or a filter shows which
// database it concerns. gtest needs these names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ServerProtocol,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });

// Builds a second set of server objects over the same SQLite file, with a short busy timeout,
// while a third connection holds the lock. The token comes from the first set and is fetched
// before the lock is taken, since a login needs the database too.
TEST(ServerBusy, ALockedDatabaseGivesTheBusyError)
{
    ServerWorld w(Backend::Sqlite);
    const QString token = w.login(QStringLiteral("demo-elev"));
    // Small timeout, so the test waits a moment and no more.
    DatabaseSettings settings = w.db.settings();
    settings.busyTimeoutMs = 100;
    Database impatient(settings);
    SessionStore sessions(impatient, 90, 3600);
    Authenticator auth(impatient, sessions);
    ServerMethods methods(impatient, sessions, nullptr);
    RequestHandler handler(QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/"), auth, sessions,
                           methods, nullptr);

    // The connection gets a name of its own so that it does not replace another one in Qt's global
    // list.
    QSqlDatabase locker =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
    {
        locker.setDatabaseName(settings.sqlitePath);
        ASSERT_TRUE(locker.open());
        QSqlQuery q(locker);
        // Takes the write lock at once, where a plain BEGIN would wait for the first write.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        HttpRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/method/StangDubbConn");
        r.body = R"({"params": []})";
        r.authorization = "Bearer " + token.toLatin1();
        const HttpResponse busy = handler.handle(r);
        EXPECT_EQ(busy.status, 503);
        EXPECT_EQ(errorKind(busy), QStringLiteral("busy"));
        // Compared with the shared constant and then with the literal opening text. If the
        // constant were edited, the first check would still pass and the second would fail.
        EXPECT_EQ(errorMessage(busy), wire::messages::busy);
        EXPECT_TRUE(errorMessage(busy).startsWith(
            QStringLiteral("Remote error: [FireDAC][Phys][MSSQL]-326. Cannot perform the action, "
                           "because the prev")));
        q.exec(QStringLiteral("ROLLBACK"));
        // The same request and token work once the lock is gone, so the busy answer did not cost
        // the client its session.
        EXPECT_EQ(handler.handle(r).status, 200);
    }
    locker.close();
    // Qt wants no handle or query left on a connection when it is removed. The query ended with
    // the block above, and this assignment drops the last handle.
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
}

TEST_P(ServerProtocol, GuessingIsPausedAndTakenBackAccountsEndTheirSessions)
{
    ServerWorld &w = *world;
    const QString secret = w.secretOf(QStringLiteral("demo-elev"));
    // Uses up exactly the allowed number of failures with a different wrong password each time.
    // Each is an ordinary 401, the same status that the pause gives.
    for (int i = 0; i < Authenticator::kFailuresBeforePause; ++i)
        EXPECT_EQ(w.loginResponse(QStringLiteral("demo-elev"), QString::number(i)).status, 401);
    // Even the right password is refused until the pause is over.
    EXPECT_EQ(w.loginResponse(QStringLiteral("demo-elev"), derivedPasswordText(secret)).status,
              401);
    // One second past the pause, so that the check does not depend on how the exact limit is
    // treated.
    w.now = w.now.addSecs(Authenticator::kPauseSeconds + 1);
    const QString token = w.login(QStringLiteral("demo-elev"));
    ASSERT_FALSE(token.isEmpty());
    // A failure after a success starts counting from zero again.
    EXPECT_EQ(w.loginResponse(QStringLiteral("demo-elev"), QStringLiteral("1")).status, 401);
    EXPECT_FALSE(w.login(QStringLiteral("demo-elev")).isEmpty());

    // The login account taken back from its holder: the session is over.
    EXPECT_EQ(callNoParams(w, QStringLiteral("StangDubbConn"), token).status, 200);
    // The token worked in the call just before. Only the account's holder is removed, the session
    // itself is not touched, and the next call with it is still refused.
    Sql(w.database.connection(),
        QStringLiteral("UPDATE inloggning SET anvid = NULL WHERE inloggid = 'demo-elev'"))
        .exec();
    const HttpResponse ended = callNoParams(w, QStringLiteral("StangDubbConn"), token);
    EXPECT_EQ(errorKind(ended), QStringLiteral("sessionEnded"));
}

TEST_P(ServerProtocol, PastItsLicenceAnAccountHasNoRoleAndNoRows)
{
    ServerWorld &w = *world;
    const QString token = w.login(QStringLiteral("demo-larare"));
    // Reads the role while the licence is valid, which shows that the session had a role to lose.
    EXPECT_EQ(w.session(token).role, 1);
    Sql(w.database.connection(), QStringLiteral("UPDATE licens SET giltigtom = :d"))
        .bind(QStringLiteral(":d"), toDatabase(w.now.addDays(-1)))
        .exec();
    w.database.noteSessionsChanged(); // else read again within a second
    EXPECT_EQ(w.session(token).role, -1);
    const HttpResponse opened =
        w.post(QStringLiteral("dataset/RedMinaEleverDSP/open"),
               QJsonObject{{QStringLiteral("params"), QJsonObject()}}, token);
    // Opening the dataset still succeeds. Having no role shows as an empty list, not as an error.
    ASSERT_EQ(opened.status, 200);
    EXPECT_TRUE(ServerWorld::json(opened)[QStringLiteral("rows")].toArray().isEmpty());

    // The teacher still sees who she is, but cannot rename herself.
    const auto &d = *catalogue::findProvider(QStringLiteral("MinaAnvUppgDSP"));
    const dataset::Table own = wire::tableFromJson(
        ServerWorld::json(w.post(QStringLiteral("dataset/MinaAnvUppgDSP/open"),
                                 QJsonObject{{QStringLiteral("params"), QJsonObject()}}, token)));
    ASSERT_EQ(own.records.size(), 1);
    // A copy of the row just read, with only the name changed. The delta below carries the old
    // values beside the new ones.
    dataset::RowValues renamed = own.records[0].values;
    renamed[d.fieldIndex(u"namn")] = QStringLiteral("Ny Lärare");
    const HttpResponse applied =
        w.post(QStringLiteral("dataset/MinaAnvUppgDSP/apply"),
               wire::deltaToJson(
                   {d.fields, {{dataset::RowState::Modified, renamed, own.records[0].values}}}),
               token);
    // A refused change is not an HTTP error: the status is 200 and the refusal, with its message,
    // is in the apply result.
    ASSERT_EQ(applied.status, 200);
    const dataset::ApplyResult result =
        wire::applyResultFromJson(d.fields, ServerWorld::json(applied));
    EXPECT_TRUE(result.refused());
    EXPECT_EQ(result.message, Provider::noRoleRefusal());
}

TEST_P(ServerProtocol, OpenParametersOfTheWrongShapeAreBadRequests)
{
    ServerWorld &w = *world;
    const QString token = w.login(QStringLiteral("demo-larare"));
    // Takes any JSON value, so that an array can be sent where an object belongs.
    const auto open = [&](const QJsonValue &params) {
        return w.post(QStringLiteral("dataset/MinResLogDSP/open"),
                      QJsonObject{{QStringLiteral("params"), params}}, token);
    };
    EXPECT_EQ(open(QJsonObject{{QStringLiteral("PGMID"), QStringLiteral("1 OR 1=1")}}).status, 400);
    EXPECT_EQ(open(QJsonArray{1, 2}).status, 400);
    EXPECT_EQ(open(QJsonObject{{QStringLiteral("NOSUCH"), 1}}).status, 400);
    // The same dataset and parameter name with a proper number are accepted, so the refusals above
    // come from the shape of the parameters alone.
    EXPECT_EQ(open(QJsonObject{{QStringLiteral("PGMID"), 1}}).status, 200);
}

TEST_P(ServerProtocol, WithoutASessionNoBodyIsRead)
{
    ServerWorld &w = *world;
    HttpRequest r;
    r.method = "POST";
    r.path = QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/dataset/RedOvnDSP/apply");
    // This body would be a 400 if it were parsed. Getting sessionEnded shows that the missing
    // session is noticed first.
    r.body = "{not json at all";
    EXPECT_EQ(errorKind(w.handler.handle(r)), QStringLiteral("sessionEnded"));
}
