// Login codes, session start, keep-alive and reconnect against the real server and blob store.
#include "app/clientenvironment.h"
#include "app/login/logincode.h"
#include "app/login/loginfiles.h"
#include "app/login/logintexts.h"
#include "app/login/taktiverakodform.h"
#include "app/session/session.h"
#include "app/sessionstate.h"
#include "azurite.h"
#include "common/blob/blobsigning.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "data/tclientmodule1.h"
#include "platform/ui/scripteddialogservice.h"
#include "testserver.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

const QString kKey = QStringLiteral("OrviaKodNyckel1");

struct Client {
    QTemporaryDir root;
    ClientEnvironment env;
    SessionState state;
    ui::ScriptedDialogService dialogs;
    std::unique_ptr<TClientModule1> module;
    std::unique_ptr<LoginFiles> files;
    std::unique_ptr<Session> session;
    QStringList events;

    explicit Client(const orvia::testing::TestServer *server, const QString &compname = QStringLiteral("elevdator"))
    {
        SystemFacts facts;
        facts.primaryScreen = QSize(1280, 800);
        facts.userDataFolder = root.path();
        facts.programFolder = root.path();
        facts.hostName = compname;
        env = ClientEnvironment::build(facts);
        env.createApplicationDataFolder();
        env.createTemporaryFolder();
        TClientModule1::Dependencies d;
        if (server) {
            d.settings.server.hostName = QStringLiteral("127.0.0.1");
            d.settings.server.port = QString::number(server->port());
            d.settings.caFile = server->caFile();
        }
        module = std::make_unique<TClientModule1>(std::move(d));
        files = std::make_unique<LoginFiles>(*module, env, dialogs);
        Session::Hooks hooks;
        hooks.chooseAccount = [this] {
            events << QStringLiteral("chooser");
            return false;
        };
        hooks.showOrganisation = [this](const QString &t) { events << QStringLiteral("organisation ") + t; };
        hooks.openRolePages = [this](int role, const std::function<void()> &) { events << QStringLiteral("pages %1").arg(role); };
        hooks.closeMainWindow = [this] { events << QStringLiteral("close window"); };
        session = std::make_unique<Session>(*module, env, state, *files, dialogs, hooks);
        session->setKeepAliveInterval(50);
    }

    void activate(const orvia::testing::TestServer &server, const QString &idf)
    {
        files->setStartSession({});
        ASSERT_TRUE(files->activateFromFile(server.credentialFile(idf)));
        dialogs.clear();
    }
};

QSqlDatabase serverDatabase(const orvia::testing::TestServer &server)
{
    QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("peek"))
                          ? QSqlDatabase::database(QStringLiteral("peek"))
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    db.setDatabaseName(server.databasePath());
    db.open();
    return db;
}

int scalar(const orvia::testing::TestServer &server, const QString &sql)
{
    QSqlQuery q(serverDatabase(server));
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

class SessionStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << server.error().toStdString(); }
    orvia::testing::TestServer server;
};

} // namespace

TEST_F(SessionStart, OneAccountLogsInAndKeepsTheSessionAlive)
{
    Client c(&server);
    c.activate(server, QStringLiteral("larare.idf"));
    ASSERT_TRUE(c.session->start());
    EXPECT_EQ(c.state.role, 1);
    EXPECT_TRUE(c.state.connected());
    EXPECT_TRUE(c.state.egencontainer.startsWith(QStringLiteral("ljud")));
    EXPECT_EQ(c.events, (QStringList{QStringLiteral("organisation Orvia demoskola, Lund"), QStringLiteral("pages 1")}));
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), c.env.appdata);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The keep-alive reaches the server while connected, and stops when not.
    QElapsedTimer t;
    t.start();
    while (c.session->keepAliveCalls() < 3 && t.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_GE(c.session->keepAliveCalls(), 3);
    c.state.setConnected(false);
    QTest::qWait(100);
    const int calls = c.session->keepAliveCalls();
    QTest::qWait(200);
    EXPECT_EQ(c.session->keepAliveCalls(), calls);
    c.session->stopKeepAlive();
    EXPECT_FALSE(c.session->keepAliveRunning());
}

TEST_F(SessionStart, SeveralAccountsAskWhichAndCancelLogsInNobody)
{
    Client c(&server);
    for (const char *idf : {"larare.idf", "elev.idf", "administrator.idf"})
        c.activate(server, QString::fromLatin1(idf));
    EXPECT_FALSE(c.session->start());
    EXPECT_EQ(c.events, QStringList{QStringLiteral("chooser")});
    EXPECT_FALSE(c.state.connected());
    EXPECT_FALSE(c.session->keepAliveRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SessionStart, AWrongCheckCodeIsRefusedBeforeAnythingIsSent)
{
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    dataset::Dataset *logins = c.module->dataset(u"LoginCDS");
    logins->first();
    logins->edit();
    logins->setText(u"mittnamn", QStringLiteral("Någon annan"));
    logins->post();
    c.files->saveLoginFile();
    const int sessionsBefore = scalar(server, QStringLiteral("SELECT COUNT(*) FROM sessioner"));
    EXPECT_FALSE(c.session->start());
    EXPECT_EQ(c.dialogs.texts().last(), texts::credentialsInvalid);
    EXPECT_EQ(scalar(server, QStringLiteral("SELECT COUNT(*) FROM sessioner")), sessionsBefore);
}

TEST_F(SessionStart, AnUnknownRoleLeavesTheUserNotConnected)
{
    QSqlQuery(serverDatabase(server)).exec(QStringLiteral("UPDATE anvandare SET roll = 7 WHERE namn = 'Alva Andersson'"));
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    c.session->start();
    EXPECT_FALSE(c.state.validRole());
    EXPECT_FALSE(c.state.connected());
    EXPECT_FALSE(c.session->keepAliveRunning());
    EXPECT_TRUE(c.events.contains(QStringLiteral("organisation Orvia demoskola, Lund")));
}

TEST_F(SessionStart, TheDoubleConnectionQuestionBothWays)
{
    Client first(&server, QStringLiteral("klassrum"));
    first.activate(server, QStringLiteral("elev.idf"));
    ASSERT_TRUE(first.session->start());
    first.session->stopKeepAlive();

    Client declines(&server, QStringLiteral("hemma"));
    declines.activate(server, QStringLiteral("elev.idf"));
    declines.dialogs.answerNext(false);
    EXPECT_FALSE(declines.session->start());
    ASSERT_EQ(declines.dialogs.shown().size(), 1);
    EXPECT_TRUE(declines.dialogs.texts()[0].startsWith(QStringLiteral("Det finns redan en anslutning från detta inloggningskonto. ")));
    EXPECT_TRUE(declines.dialogs.texts()[0].contains(QStringLiteral("klassrum")));
    EXPECT_TRUE(declines.dialogs.texts()[0].endsWith(QStringLiteral("\r\n\r\nVill du fortsätta och därmed avbryta sessionen för den första uppkopplingen?")));
    EXPECT_TRUE(declines.events.contains(QStringLiteral("close window")));
    EXPECT_NO_THROW(first.module->serverMethods().EchoString(QStringLiteral("x")));

    Client accepts(&server, QStringLiteral("hemma"));
    accepts.activate(server, QStringLiteral("elev.idf"));
    accepts.dialogs.answerNext(true);
    EXPECT_TRUE(accepts.session->start());
    EXPECT_ANY_THROW(first.module->serverMethods().EchoString(QStringLiteral("x")));
}

TEST_F(SessionStart, ReconnectsAfterTheServerRestarted)
{
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    ASSERT_TRUE(c.session->start());
    c.session->stopKeepAlive();
    server.stop();
    c.state.setConnected(false);
    EXPECT_ANY_THROW(c.session->reconnect()); // no host: the failure goes to the handler
    EXPECT_FALSE(c.state.connected());
    server.start();
    ASSERT_TRUE(server.running());
    c.session->reconnect();
    EXPECT_TRUE(c.state.connected());
    EXPECT_EQ(c.state.markn, QStringLiteral("Orvia demoskola"));
    QSqlQuery q(serverDatabase(server));
    q.exec(QStringLiteral("SELECT compname FROM sessioner WHERE avslutad = 0 ORDER BY sessionid DESC"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("elevdator(RC)"));
    // The session from before the restart was ended without a question.
    EXPECT_TRUE(c.dialogs.shown().isEmpty());
    EXPECT_EQ(scalar(server, QStringLiteral("SELECT COUNT(*) FROM sessioner WHERE avslutad = 0")), 1);
}

TEST_F(SessionStart, NoHostMeansNoSessionAndNoMessage)
{
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    server.stop();
    EXPECT_ANY_THROW(c.session->start()); // "Socket Error …" for the handler
    EXPECT_FALSE(c.state.connected());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// Puts a credential file into a public container of the blob store, as a teacher's program does.
void publish(const orvia::testing::Azurite &azurite, const QString &container, const QString &name,
             const QByteArray &bytes)
{
    net::HttpClient http({});
    for (const auto &[path, query, body, extra] :
         {std::tuple{container, QStringLiteral("restype=container"), QByteArray(),
                     QByteArrayLiteral("x-ms-blob-public-access")},
          std::tuple{container + QLatin1Char('/') + name, QString(), bytes, QByteArrayLiteral("x-ms-blob-type")}}) {
        QUrl url(azurite.endpoint() + QLatin1Char('/') + path);
        url.setQuery(query);
        blob::SharedKeyRequest r{QByteArrayLiteral("PUT"), url, {}, body.size()};
        r.headers = {{QByteArrayLiteral("x-ms-date"), blob::httpDate(QDateTime::currentDateTimeUtc())},
                     {QByteArrayLiteral("x-ms-version"), blob::kApiVersion},
                     {extra, extra.endsWith("access") ? QByteArrayLiteral("blob") : QByteArrayLiteral("BlockBlob")}};
        net::Headers headers = r.headers;
        headers.append({QByteArrayLiteral("Authorization"),
                        blob::sharedKeyAuthorization(orvia::testing::Azurite::account(), orvia::testing::Azurite::key(), r)});
        ASSERT_EQ(http.put(url, body, headers).status, 201) << path.toStdString();
    }
}

} // namespace

TEST(LoginCodeDialog, EnablingFollowsTheTrimmedText)
{
    Client c(nullptr);
    TAktiveraKodForm form({kKey, QStringLiteral("http://127.0.0.1:9/none"), &c.env, &c.module->http(), c.files.get(), &c.dialogs});
    form.show();
    const struct {
        const char *text;
        bool enabled;
    } cases[] = {{"==abcdefghijkl==", true},       {"==abcdefghijk==", false}, // 15 characters
                 {"  ==abcdefghijkl==\r\n", true}, {"hej\n==abcdefghijkl==", false},
                 {"==abcdefghijkl", false},        {"", false}};
    for (const auto &t : cases) {
        form.codeBox()->setPlainText(QString::fromLatin1(t.text));
        EXPECT_EQ(form.activateButton()->isEnabled(), t.enabled) << t.text;
        EXPECT_EQ(form.codeBox()->toPlainText(), QString::fromLatin1(t.text).trimmed());
    }
    QApplication::clipboard()->setText(QStringLiteral("==abcdefghijklmn==\n"));
    form.codeBox()->clear();
    form.paste();
    EXPECT_TRUE(form.activateButton()->isEnabled());
    EXPECT_EQ(form.codeBox()->toPlainText(), QStringLiteral("==abcdefghijklmn=="));
}

TEST(LoginCodeDialog, ACodeActivatesTheFileItNames)
{
    orvia::testing::Azurite azurite;
    ASSERT_TRUE(azurite.started()) << azurite.error().toStdString();
    Credential anna;
    anna.loginid = QStringLiteral("anna");
    anna.guid = QStringLiteral("secret");
    anna.skapad = QStringLiteral("2026-12-01");
    anna.skapadav = QStringLiteral("3");
    anna.mittnamn = Credential::displayName(QStringLiteral("Anna Ek"), QStringLiteral("Skolan"));
    anna.chkkod = Credential::checkCodeOf(anna.loginid, anna.guid, anna.mittnamn);
    publish(azurite, QStringLiteral("ljud3-123"), QStringLiteral("idf_anna_77.idf"),
            dataset::writeDataPacket(issuedCredentialTable(anna)));

    Client c(nullptr);
    c.files->setStartSession({});
    const auto run = [&](const QString &code) {
        TAktiveraKodForm form({kKey, azurite.endpoint(), &c.env, &c.module->http(), c.files.get(), &c.dialogs});
        form.show();
        form.codeBox()->setPlainText(code);
        form.activate();
        EXPECT_FALSE(form.isVisible());
    };
    run(LoginCode::encode(QStringLiteral("ljud3-123/idf_anna_77.idf"), kKey));
    ASSERT_TRUE(c.files->loginFileExists());
    EXPECT_EQ(c.dialogs.texts().last(), texts::activated(anna.mittnamn));
    EXPECT_FALSE(QFile::exists(c.env.tempFolder + QStringLiteral("Temp.idf")));

    // A file that is not there, and a code that tries to leave the container, both fail alike.
    for (const QString &location : {QStringLiteral("ljud3-123/idf_nobody.idf"), QStringLiteral("ljud3-123/../x/y.idf")}) {
        run(LoginCode::encode(location, kKey));
        EXPECT_EQ(c.dialogs.texts().last(), texts::codeInvalid) << location.toStdString();
    }
}
