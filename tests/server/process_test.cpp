// The real orvia-server binary over real HTTPS: what a client meets.
#include "common/checkvalue.h"
#include "server/auth/sessionstore.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/ops/demodata.h"
#include "testdatabase.h"
#include "testserver.h"
#include "tlsprobe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

// Listening on port 0 makes the system pick an unused port. The number is read while the probe
// still listens. The probe then closes as it goes out of scope, which leaves the port for the
// server process to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

using orvia::testing::TestCertificate;

// Runs one server process for as long as the object lives. The constructor returns once the server
// reports that it listens, so a test can connect on its next line. The tests declare it after the
// database and the certificate, and C++ destroys locals in reverse order, so the process is
// stopped before the things it uses go away.
class ServerProcess {
public:
    // The name becomes the name of the ini file, so two servers in one folder need different
    // names. Lines in moreListen are written before the database section and therefore belong to
    // [listen].
    ServerProcess(const QString &folder, const QString &name, const QString &databaseSection,
                  const TestCertificate &certificate, const QString &moreListen = {})
        : m_port(freePort())
    {
        const QString config = folder + QLatin1Char('/') + name + QStringLiteral(".ini");
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        // The first arg() fills %1. The second takes four strings and replaces %2 to %5 in one
        // pass, so a percent sign inside a path is not taken for a placeholder. An empty
        // moreListen only leaves a blank line.
        f.write(
            QStringLiteral("[listen]\nAddress=127.0.0.1\nPort=%1\nCertificate=%2\nKey=%3\n%4\n%5")
                .arg(m_port)
                .arg(certificate.cert, certificate.key, moreListen, databaseSection)
                .toUtf8());
        f.close();
        // With both channels merged, the start message is found on whichever one it is written to,
        // and a failed start shows all that the server printed.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(ORVIA_SERVER_BINARY),
                        {QStringLiteral("serve"), QStringLiteral("--config"), config});
        QByteArray output;
        // The ten seconds count for each wait, not for the whole start. The output is gathered
        // across reads, so "listening on" is found even when it arrives in two pieces. The loop
        // ends without success when a wait times out or the process exits.
        while (m_process.waitForReadyRead(10000)) {
            output += m_process.readAll();
            if (output.contains("listening on"))
                return;
        }
        // The fatal gtest assertions cannot be used in a constructor, so the failure is recorded
        // here and the test body still runs.
        ADD_FAILURE() << "server did not start: " << output.toStdString();
    }
    ~ServerProcess()
    {
        // The server is first asked to stop and gets five seconds to do so before it is killed.
        // The last wait collects the killed process, so that QProcess is not destroyed while its
        // child still runs.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    // Resident memory of the server process, in KiB.
    qint64 residentKiB() const { return orvia::testing::residentKiB(m_process.processId()); }

private:
    quint16 m_port;
    QProcess m_process;
};

// A blocking HTTPS client that trusts the test certificate. It keeps no token: login() returns one
// and the caller hands it to method(), so one client can act for several sessions and against
// several servers.
class Client {
public:
    explicit Client(const TestCertificate &certificate)
    {
        QFile f(certificate.cert);
        f.open(QIODevice::ReadOnly);
        m_ssl = QSslConfiguration::defaultConfiguration();
        // The certificate is added to this client's own copy of the configuration, not to the
        // default one. Other network managers in the process still distrust it, which the
        // handshake check in the first test relies on.
        m_ssl.addCaCertificates(QSslCertificate::fromData(f.readAll()));
    }

    // The status stays 0 when no HTTP answer came, and json is empty when the body is not a JSON
    // object. An error text is also set for 4xx and 5xx answers, because Qt reports those as
    // errors too.
    struct Answer {
        int status = 0;
        QJsonObject json;
        QString error;
    };

    // Any verb but "HEAD" is sent as a POST, and a HEAD drops the body. An empty token leaves the
    // Authorization header out altogether.
    Answer send(const QString &url, const QByteArray &verb, const QJsonObject &body = {},
                const QString &token = {})
    {
        QNetworkRequest request{QUrl(url)};
        request.setSslConfiguration(m_ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = verb == "HEAD"
                                   ? m_network.head(request)
                                   : m_network.post(request, QJsonDocument(body).toJson());
        QEventLoop loop;
        // The reply finishes from within the event loop, so connecting after the request was
        // started misses nothing.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Keeps a silent server from hanging the test. The loop is the timer's context object, so
        // a timer still pending when send() returns is dropped along with it.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.json = QJsonDocument::fromJson(reply->readAll()).object();
        if (reply->error() != QNetworkReply::NoError)
            a.error = reply->errorString();
        reply->deleteLater();
        return a;
    }

    // What is sent is the text derived from the secret, not the secret itself. A refused login has
    // no token in its answer and gives an empty string, so callers check for that before going on.
    QString login(const QString &base, const QString &loginId, const QString &secret)
    {
        return send(base + QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/session"), "POST",
                    {{QStringLiteral("user"), loginId},
                     {QStringLiteral("password"), derivedPasswordText(secret)}})
            .json.value(QStringLiteral("token"))
            .toString();
    }

    Answer method(const QString &base, const QString &name, const QJsonArray &params,
                  const QString &token)
    {
        return send(base + QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/method/") + name,
                    "POST", {{QStringLiteral("params"), params}}, token);
    }

private:
    QNetworkAccessManager m_network;
    QSslConfiguration m_ssl;
};

// Reads the value that login() derives the password from, straight from the database, as no
// request in these tests hands it out.
QString secretOf(Database &db, const QString &loginId)
{
    return Sql(db.connection(),
               QStringLiteral("SELECT loginguid FROM inloggning WHERE inloggid = :i"))
        .bind(QStringLiteral(":i"), loginId)
        .scalar()
        .toString();
}

QJsonArray echoParams()
{
    return orvia::testing::echoCall().value(QStringLiteral("params")).toArray();
}

} // namespace

TEST(ServerProcess, ServesTheProtocolOverHttps)
{
    TestDatabase db(Backend::Sqlite);
    // This connection prepares the tables and the demo accounts before the server starts. The
    // server reaches the same database through configSection().
    Database database(db.settings());
    Schema::migrate(database);
    createDemoSchool(database, db.folder());
    const QString secret = secretOf(database, QStringLiteral("demo-larare"));
    TestCertificate certificate(db.folder());
    ServerProcess server(db.folder(), QStringLiteral("a"), db.configSection(), certificate);
    Client client(certificate);

    EXPECT_EQ(client.send(server.base() + QStringLiteral("/"), "HEAD").status, 200);
    const QString token = client.login(server.base(), QStringLiteral("demo-larare"), secret);
    ASSERT_FALSE(token.isEmpty());
    const Client::Answer echo =
        client.method(server.base(), QStringLiteral("EchoString"), echoParams(), token);
    EXPECT_EQ(echo.status, 200) << echo.error.toStdString();
    EXPECT_EQ(echo.json[QStringLiteral("result")][QStringLiteral("value")].toString(),
              QStringLiteral("SQL Tid: "));

    // "1" is not the derived text for this account. The refusal has to be 401, which sets it apart
    // from the 500 that calls without a live session get.
    const Client::Answer refused = client.send(
        server.base() + QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/session"), "POST",
        {{QStringLiteral("user"), QStringLiteral("demo-larare")},
         {QStringLiteral("password"), QStringLiteral("1")}});
    EXPECT_EQ(refused.status, 401);

    // A client that does not trust the certificate gets no answer at all.
    QNetworkAccessManager plain;
    QNetworkReply *reply = plain.head(QNetworkRequest(QUrl(server.base() + QStringLiteral("/"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->error(), QNetworkReply::SslHandshakeFailedError);
    delete reply;
}

TEST(ServerProcess, TlsOffersOnlyForwardSecretAuthenticatedSuites)
{
    TestDatabase db(Backend::Sqlite);
    Database database(db.settings());
    Schema::migrate(database);
    TestCertificate certificate(db.folder());
    ServerProcess server(db.folder(), QStringLiteral("a"), db.configSection(), certificate);

    using namespace orvia::testing;
    EXPECT_EQ(acceptedTls12Suites(server.port()), kExpectedTls12Suites);
    EXPECT_EQ(acceptedTls13Suites(server.port()), kExpectedTls13Suites);
    // The cipher string lowers OpenSSL's security level on the probing side. Without it the client
    // itself could refuse to offer TLS 1.0 or 1.1, and a failed handshake would say nothing about
    // the server.
    for (const char *old : {"-tls1", "-tls1_1"})
        EXPECT_FALSE(tlsHandshakes(server.port(), {QLatin1String(old), QStringLiteral("-cipher"),
                                                   QStringLiteral("ALL:@SECLEVEL=0")}))
            << old;
}

TEST(ServerProcess, TwoServersShareOneSessionOnPostgres)
{
    if (!TestDatabase::available(Backend::Postgres))
        GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
    TestDatabase db(Backend::Postgres);
    // Declared outside the block so that it outlives the Database, which is closed before the two
    // servers start.
    QString secret;
    {
        Database database(db.settings());
        Schema::migrate(database);
        createDemoSchool(database, db.folder());
        secret = secretOf(database, QStringLiteral("demo-elev"));
    }
    TestCertificate certificate(db.folder());
    ServerProcess a(db.folder(), QStringLiteral("a"), db.configSection(), certificate);
    ServerProcess b(db.folder(), QStringLiteral("b"), db.configSection(), certificate);
    Client client(certificate);

    const QString first = client.login(a.base(), QStringLiteral("demo-elev"), secret);
    ASSERT_FALSE(first.isEmpty());
    // A token given out by a works on b, so the session has to be found through the shared
    // database. The call also makes b read the first session, which the wait further down depends
    // on.
    EXPECT_EQ(client.method(b.base(), QStringLiteral("EchoString"), echoParams(), first).status,
              200);

    // A second login through b ends the first one for both servers.
    const QString second = client.login(b.base(), QStringLiteral("demo-elev"), secret);
    // Logging in again does not end the earlier session. This call does, made with the second
    // token and sent to a, the server that did not issue it.
    EXPECT_EQ(client.method(a.base(), QStringLiteral("StangDubbConn"), {}, second).status, 200);
    EXPECT_EQ(client.method(a.base(), QStringLiteral("EchoString"), echoParams(), first).status,
              500);
    // b had read the first session a moment ago: it refuses it within its reading time.
    QElapsedTimer clock;
    clock.start();
    int status = 200;
    // Asks b again every 50 ms, since it may go on accepting the token from what it read earlier.
    // Three seconds is the bound if the refusal never comes.
    while (status == 200 && clock.elapsed() < 3000) {
        status = client.method(b.base(), QStringLiteral("EchoString"), echoParams(), first).status;
        if (status == 200)
            QTest::qWait(50);
    }
    EXPECT_EQ(status, 500);
    // The extra 500 ms leave room for the pause between attempts and for the requests themselves.
    EXPECT_LE(clock.elapsed(), SessionStore::kReadAgainMs + 500);
    EXPECT_EQ(client.method(b.base(), QStringLiteral("EchoString"), echoParams(), second).status,
              200);
}

TEST(ServerProcess, HelpListsEachCommandApartFromItsDescription)
{
    QProcess help;
    help.start(QStringLiteral(ORVIA_SERVER_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(help.readAllStandardOutput()).split(u'\n');
    int commands = 0;
    for (const QString &line : lines) {
        // Command lines are told from headings and blank lines by their two leading spaces.
        if (!line.startsWith(QStringLiteral("  ")))
            continue;
        ++commands;
        const QString name = line.trimmed().section(u' ', 0, 0);
        EXPECT_FALSE(name.isEmpty());
        // At least two spaces must follow the name. For "make-login-file", 15 characters long, the
        // check looks from position 2 + 15 = 17. A name that filled its column and ran into its
        // description would fail here.
        EXPECT_TRUE(line.mid(2 + name.size()).startsWith(QStringLiteral("  ")))
            << line.toStdString();
    }
    EXPECT_GE(commands, 9); // every operator command, make-login-file among them
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("  make-login-file  ")));
}

namespace {

// A raw HTTP/1.1 exchange on plain HTTP: what was answered, "" when the server closed first.
QByteArray rawExchange(quint16 port, const QByteArray &head, qint64 bodyBytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(head);
    // The body goes out in whole chunks of 1 MiB, so bodyBytes is rounded up: 40 or 65536 still
    // sends one full chunk, 64 MiB sends at most 64, and 0 sends none.
    const QByteArray chunk(1 << 20, 'x');
    QByteArray answer;
    for (qint64 sent = 0; sent < bodyBytes && socket.state() == QAbstractSocket::ConnectedState;
         sent += chunk.size()) {
        socket.write(chunk);
        socket.waitForBytesWritten(2000);
        answer += socket.readAll();
        if (!answer.isEmpty())
            break; // answered from the headers
    }
    // Reads until the server closes or stays silent for three seconds, so a connection that is
    // kept open does not block the test.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    // Data that arrived together with the close is still in the buffer when the loop ends, and
    // this last read picks it up.
    return answer + socket.readAll();
}

} // namespace

TEST(ServerProcess, RequestsAreJudgedByTheirHeadersAndConnectionsKeepToTheirLimits)
{
    TestDatabase db(Backend::Sqlite);
    Database database(db.settings());
    Schema::migrate(database);
    TestCertificate certificate(db.folder());
    // PlainHttp lets the raw sockets below talk without TLS. The short times and the low
    // connection limit let each limit be reached within seconds.
    ServerProcess server(
        db.folder(), QStringLiteral("limits"), db.configSection(), certificate,
        QStringLiteral(
            "PlainHttp=true\nRequestTimeoutMs=600\nIdleTimeoutMs=1500\nMaxConnections=6"));
    const QByteArray path = "/datasnap/D10RestISAPI.dll/datasnap/method/EchoString";
    // Taken before any large request as the baseline for the growth check. A reading of 0 would
    // make that comparison meaningless, hence the assertion.
    const qint64 before = server.residentKiB();
    ASSERT_GT(before, 0);

    // Four 64 MiB bodies: refused from their headers, never read.
    const qint64 big = qint64(64) << 20;
    for (int i = 0; i < 4; ++i) {
        const QByteArray answer = rawExchange(
            server.port(),
            "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(big) +
                "\r\n\r\n",
            big);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(80).constData();
    }
    // Under the limit but without a session: answered from the headers too.
    const QByteArray noToken = rawExchange(
        server.port(), "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 4194304\r\n\r\n",
        4194304);
    EXPECT_TRUE(noToken.startsWith("HTTP/1.1 500")) << noToken.left(80).constData();
    EXPECT_TRUE(noToken.contains("sessionEnded"));
    // Growth has to stay under 32 MiB. Even one of the four 64 MiB bodies held in memory would
    // exceed that.
    EXPECT_LT(server.residentKiB() - before, 32 * 1024) << "the server's memory grew";

    // A login is small, a folded header line or two different lengths are no request.
    const QByteArray login = "POST /datasnap/D10RestISAPI.dll/datasnap/session HTTP/1.1\r\n";
    // 64 KiB is too much for a login, although the method path above let 4 MiB through its size
    // check: the limit depends on the path.
    EXPECT_TRUE(rawExchange(server.port(), login + "Content-Length: 65536\r\n\r\n", 65536)
                    .startsWith("HTTP/1.1 413"));
    // The line that begins with a space continues the X header under the old folding rule. One
    // reader would see an Authorization header where another sees part of X, so the request is
    // refused as a whole.
    EXPECT_TRUE(
        rawExchange(server.port(),
                    "POST " + path + " HTTP/1.1\r\nX: a\r\n Authorization: Bearer t\r\n\r\n", 0)
            .startsWith("HTTP/1.1 400"));
    // With lengths 0 and 40 it is undecided where the request ends and whether the 40 bytes belong
    // to it.
    EXPECT_TRUE(
        rawExchange(server.port(),
                    "POST " + path + " HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 40\r\n\r\n",
                    40)
            .startsWith("HTTP/1.1 400"));

    // A request that drips in is ended at its deadline; so is a connection that says nothing.
    QTcpSocket drip;
    drip.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(drip.waitForConnected(5000));
    // Stops in the middle of a header name, so the request can never be complete and only the 600
    // ms deadline can end it.
    drip.write("POST " + path + " HTTP/1.1\r\nHo");
    drip.waitForBytesWritten(1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(drip.waitForDisconnected(5000));
    EXPECT_LT(clock.elapsed(), 4000);

    // No more connections than allowed are kept.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Six is the MaxConnections set above, so these take every place.
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(held.back()->waitForConnected(5000));
    }
    // A client counts as connected once the system has completed the handshake, possibly before
    // the server has taken the connection in. The pause lets it count all six and stays well below
    // the 1500 ms idle time.
    QTest::qWait(200);
    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(extra.waitForConnected(5000));
    EXPECT_TRUE(extra.waitForDisconnected(3000)); // closed at once
    for (auto &socket : held)
        EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    // An idle connection goes after its idle time, and makes room again.
    EXPECT_TRUE(held.front()->waitForDisconnected(4000));
    // A full answer shows that the place of the closed connection can be used again.
    const QByteArray head = rawExchange(server.port(), "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n", 0);
    EXPECT_TRUE(head.startsWith("HTTP/1.1 200")) << head.constData();
}
