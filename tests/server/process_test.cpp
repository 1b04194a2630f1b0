// The real orvia-server binary over real HTTPS: what a client meets.
#include "common/checkvalue.h"
#include "common/wire/typedvalue.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/ops/demodata.h"
#include "testdatabase.h"
#include "testserver.h"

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
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

using orvia::testing::TestCertificate;

class ServerProcess {
public:
    ServerProcess(const QString &folder, const QString &name, const QString &databaseSection,
                  const TestCertificate &certificate)
        : m_port(freePort())
    {
        const QString config = folder + QLatin1Char('/') + name + QStringLiteral(".ini");
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[listen]\nAddress=127.0.0.1\nPort=%1\nCertificate=%2\nKey=%3\n%4")
                    .arg(m_port)
                    .arg(certificate.cert, certificate.key, databaseSection)
                    .toUtf8());
        f.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(ORVIA_SERVER_BINARY),
                        {QStringLiteral("serve"), QStringLiteral("--config"), config});
        QByteArray output;
        while (m_process.waitForReadyRead(10000)) {
            output += m_process.readAll();
            if (output.contains("listening on"))
                return;
        }
        ADD_FAILURE() << "server did not start: " << output.toStdString();
    }
    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

private:
    quint16 m_port;
    QProcess m_process;
};

class Client {
public:
    explicit Client(const TestCertificate &certificate)
    {
        QFile f(certificate.cert);
        f.open(QIODevice::ReadOnly);
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl.addCaCertificates(QSslCertificate::fromData(f.readAll()));
    }

    struct Answer {
        int status = 0;
        QJsonObject json;
        QString error;
    };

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
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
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
    return {wire::toJson(wire::TypedValue::text(QStringLiteral("SQL Tid: "))),
            wire::toJson(wire::TypedValue::null(wire::ValueType::DateTime))};
}

} // namespace

TEST(ServerProcess, ServesTheProtocolOverHttps)
{
    TestDatabase db(Backend::Sqlite);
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

TEST(ServerProcess, TwoServersShareOneSessionOnPostgres)
{
    if (!TestDatabase::available(Backend::Postgres))
        GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
    TestDatabase db(Backend::Postgres);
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
    EXPECT_EQ(client.method(b.base(), QStringLiteral("EchoString"), echoParams(), first).status,
              200);

    // A second login through b ends the first one for both servers.
    const QString second = client.login(b.base(), QStringLiteral("demo-elev"), secret);
    EXPECT_EQ(client.method(a.base(), QStringLiteral("StangDubbConn"), {}, second).status, 200);
    EXPECT_EQ(client.method(a.base(), QStringLiteral("EchoString"), echoParams(), first).status,
              500);
    EXPECT_EQ(client.method(b.base(), QStringLiteral("EchoString"), echoParams(), first).status,
              500);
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
        if (!line.startsWith(QStringLiteral("  ")))
            continue;
        ++commands;
        const QString name = line.trimmed().section(u' ', 0, 0);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(line.mid(2 + name.size()).startsWith(QStringLiteral("  ")))
            << line.toStdString();
    }
    EXPECT_GE(commands, 9); // every operator command, make-login-file among them
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("  make-login-file  ")));
}
