// Login codes, session start, keep-alive and reconnect against the real server and blob store.
#include "app/clientenvironment.h"
#include "app/login/loginfiles.h"
#include "app/login/logintexts.h"
#include "app/login/taktiverakodform.h"
#include "app/orviaprogram.h"
#include "app/session/session.h"
#include "app/session/twelcomebild.h"
#include "app/sessionstate.h"
#include "app/thuvudform.h"
#include "app/update/publicationrecord.h"
#include "app/update/publishedfiles.h"
#include "app/update/updatewindow.h"
#include "azurite.h"
#include "common/blob/blobsigning.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "common/logincode.h"
#include "common/signing.h"
#include "data/tclientmodule1.h"
#include "platform/ui/scripteddialogservice.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/exercisestart.h"
#include "training/trainingsession.h"
#include "training/tvisaform.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// Checks login, keep-alive, reconnect, login codes, signed published files, updates and the splash
// against local servers. Client puts together the environment, module, login files and session by
// hand, with hooks that write down their calls; a test activates a credential file, starts the
// session and then reads events, state and dialogs. Published adds a blob store and a signing key
// to such a client. The Program tests drive the whole program through TestProgram instead.
// Activation has to come before the session start, because the start logs in with the stored
// account.
const QString kKey = QStringLiteral("OrviaKodNyckel1");

// Members are destroyed in reverse order of declaration, so the session goes before the login
// files, the module, the dialogs and the state it was built on, and the temporary folder goes last
// of them.
struct Client {
    QTemporaryDir root;
    ClientEnvironment env;
    SessionState state;
    ui::ScriptedDialogService dialogs;
    std::unique_ptr<TClientModule1> module;
    std::unique_ptr<LoginFiles> files;
    std::unique_ptr<Session> session;
    // The hook calls in the order they came, with their arguments in the text, so that one
    // comparison checks both what happened and in which order.
    QStringList events;

    // A null server leaves the connection settings at their defaults, which is enough for tests
    // that use the dialogs or the blob store alone. The compname is the computer name that the
    // server stores with the session.
    explicit Client(const orvia::testing::TestServer *server,
                    const QString &compname = QStringLiteral("elevdator"))
    {
        SystemFacts facts;
        facts.primaryScreen = QSize(1280, 800);
        // User data and program folder both lie in the temporary root, so tests don't share login
        // files or touch those of the machine's user.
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
            // The test server's certificate is accepted through this CA file; without it the https
            // connection would fail.
            d.settings.caFile = server->caFile();
        }
        module = std::make_unique<TClientModule1>(std::move(d));
        files = std::make_unique<LoginFiles>(*module, env, dialogs);
        Session::Hooks hooks;
        // Returns false, as a user who cancels the account chooser. A test with several accounts
        // therefore ends without a login.
        hooks.chooseAccount = [this] {
            events << QStringLiteral("chooser");
            return false;
        };
        hooks.showOrganisation = [this](const QString &t) {
            events << QStringLiteral("organisation ") + t;
        };
        hooks.openRolePages = [this](int role, const std::function<void()> &) {
            events << QStringLiteral("pages %1").arg(role);
        };
        hooks.closeMainWindow = [this] { events << QStringLiteral("close window"); };
        session = std::make_unique<Session>(*module, env, state, *files, dialogs, hooks);
        // A short interval of 50 ms, so that several keep-alive calls fit into a test.
        session->setKeepAliveInterval(50);
    }

    // Stores an account without starting a session: the start callback is emptied first, and the
    // test calls start() itself. Dialogs shown by the activation are cleared, so later checks see
    // those of the start. A failed ASSERT leaves this method but not the test that called it.
    void activate(const orvia::testing::TestServer &server, const QString &idf)
    {
        files->setStartSession({});
        ASSERT_TRUE(files->activateFromFile(server.credentialFile(idf)));
        dialogs.clear();
    }
};

// Opens the server's SQLite file beside the running server. The connection named "peek" is made
// once and reused, and its file name is set on every call because each test has a server of its
// own with another path.
QSqlDatabase serverDatabase(const orvia::testing::TestServer &server)
{
    QSqlDatabase db =
        QSqlDatabase::contains(QStringLiteral("peek"))
            ? QSqlDatabase::database(QStringLiteral("peek"))
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    db.setDatabaseName(server.databasePath());
    db.open();
    return db;
}

// Gives the first column of the first row, or -1 when there is no row or the statement failed, so
// that an error isn't mistaken for a count of 0.
int scalar(const orvia::testing::TestServer &server, const QString &sql)
{
    QSqlQuery q(serverDatabase(server));
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

class SessionStart : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture, and so a new server, for each test. A failed ASSERT here
    // keeps the test body from running against a server that isn't up.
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
    // The organisation has to be shown before the pages of the role are opened; the comparison
    // covers the order as well.
    EXPECT_EQ(c.events, (QStringList{QStringLiteral("organisation Orvia demoskola, Lund"),
                                     QStringLiteral("pages 1")}));
    // Starting the session makes the application data folder the current directory. The slash is
    // added because appdata ends in one.
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), c.env.appdata);
    // The start must take back a wait cursor it has set, or the pointer would stay an hourglass
    // over the whole program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The keep-alive reaches the server while connected, and stops when not.
    QElapsedTimer t;
    t.start();
    // Three calls take about 150 ms at this interval; the 5 s are a cap for a slow machine.
    while (c.session->keepAliveCalls() < 3 && t.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_GE(c.session->keepAliveCalls(), 3);
    c.state.setConnected(false);
    // A call that was already on its way may still be counted, so 100 ms pass before the number is
    // taken. The 200 ms after that would hold about four more ticks if the timer still sent.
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
    // Three activations put three accounts in the same login file, and with more than one the
    // start has to ask. The hook answers with a cancel.
    for (const char *idf : {"larare.idf", "elev.idf", "administrator.idf"})
        c.activate(server, QString::fromLatin1(idf));
    EXPECT_FALSE(c.session->start());
    EXPECT_EQ(c.events, QStringList{QStringLiteral("chooser")});
    EXPECT_FALSE(c.state.connected());
    EXPECT_FALSE(c.session->keepAliveRunning());
    // The way out through a cancelled chooser must leave the cursor as it was, just like a
    // successful start.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SessionStart, AWrongCheckCodeIsRefusedBeforeAnythingIsSent)
{
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    dataset::Dataset *logins = c.module->dataset(u"LoginCDS");
    logins->first();
    logins->edit();
    // The check code is computed from login id, guid and shown name. Changing the name alone
    // leaves the old code in the row, so the two no longer agree.
    logins->setText(u"mittnamn", QStringLiteral("Någon annan"));
    logins->post();
    c.files->saveLoginFile();
    const int sessionsBefore = scalar(server, QStringLiteral("SELECT COUNT(*) FROM sessioner"));
    EXPECT_FALSE(c.session->start());
    EXPECT_EQ(c.dialogs.texts().last(), texts::credentialsInvalid);
    // The session count on the server is the same as before, so the refusal came from the client's
    // own check of the code.
    EXPECT_EQ(scalar(server, QStringLiteral("SELECT COUNT(*) FROM sessioner")), sessionsBefore);
}

TEST_F(SessionStart, AnUnknownRoleLeavesTheUserNotConnected)
{
    // The role is changed in the server's database before the login, so the client receives a
    // number it has no pages for.
    QSqlQuery(serverDatabase(server))
        .exec(QStringLiteral("UPDATE anvandare SET roll = 7 WHERE namn = 'Alva Andersson'"));
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    c.session->start();
    EXPECT_FALSE(c.state.validRole());
    EXPECT_FALSE(c.state.connected());
    EXPECT_FALSE(c.session->keepAliveRunning());
    // The login itself succeeded and the organisation was shown; the role is judged after that,
    // and it is what keeps the state from becoming connected.
    EXPECT_TRUE(c.events.contains(QStringLiteral("organisation Orvia demoskola, Lund")));
}

TEST_F(SessionStart, TheDoubleConnectionQuestionBothWays)
{
    Client first(&server, QStringLiteral("klassrum"));
    first.activate(server, QStringLiteral("elev.idf"));
    ASSERT_TRUE(first.session->start());
    // The first client's timer is stopped, so its next call to the server is the EchoString below,
    // made when the test wants it.
    first.session->stopKeepAlive();

    Client declines(&server, QStringLiteral("hemma"));
    declines.activate(server, QStringLiteral("elev.idf"));
    declines.dialogs.answerNext(false);
    EXPECT_FALSE(declines.session->start());
    ASSERT_EQ(declines.dialogs.shown().size(), 1);
    EXPECT_TRUE(declines.dialogs.texts()[0].startsWith(
        QStringLiteral("Det finns redan en anslutning från detta inloggningskonto. ")));
    // The question names the computer of the session that is already open, which is why the
    // clients are given different computer names.
    EXPECT_TRUE(declines.dialogs.texts()[0].contains(QStringLiteral("klassrum")));
    EXPECT_TRUE(declines.dialogs.texts()[0].endsWith(QStringLiteral(
        "\r\n\r\nVill du fortsätta och därmed avbryta sessionen för den första uppkopplingen?")));
    EXPECT_TRUE(declines.events.contains(QStringLiteral("close window")));
    // Declining must leave the first session alive. The echo needs a valid session, so its success
    // shows that nothing was ended.
    EXPECT_NO_THROW(first.module->serverMethods().EchoString(QStringLiteral("x")));

    Client accepts(&server, QStringLiteral("hemma"));
    accepts.activate(server, QStringLiteral("elev.idf"));
    accepts.dialogs.answerNext(true);
    EXPECT_TRUE(accepts.session->start());
    // The yes ends the first session on the server, so the same call that worked above now throws.
    EXPECT_ANY_THROW(first.module->serverMethods().EchoString(QStringLiteral("x")));
}

namespace {

// A server that takes its time: the wait for each answer runs the event loop, as a slow network
// would, and what was sent is logged with the moments the requests began and ended.
class SlowHttp final : public net::HttpClient {
public:
    using HttpClient::HttpClient;
    // "begin" and "end" entries in the order the requests ran. A request made inside another would
    // put its "begin" between the two entries of the outer one.
    QStringList log;
    // Zero adds no wait, so the login runs at full speed; a test raises it afterwards for the one
    // call it wants to be slow.
    int delayMs = 0;
    net::HttpResponse doSend(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                             const net::Headers &headers) override
    {
        // Keeps the last two parts of the path, so a URL ending in "/method/EchoString" is logged
        // as "method/EchoString".
        const QString name = url.path().section(QLatin1Char('/'), -2);
        log << QStringLiteral("begin ") + name;
        if (delayMs > 0) {
            // A nested event loop holds the request back while timers keep firing, which gives a
            // keep-alive the chance to run in the middle of it. User input is held until the loop
            // is over.
            QEventLoop wait;
            QTimer::singleShot(delayMs, &wait, &QEventLoop::quit);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        net::HttpResponse r = HttpClient::doSend(verb, url, body, headers);
        log << QStringLiteral("end ") + name;
        return r;
    }
};

} // namespace

TEST_F(SessionStart, NoKeepAliveRunsInsideARequestThatIsWaitingForItsAnswer)
{
    Client c(&server);
    // The session refers to the login files and the module, and the login files to the module, so
    // they are taken down in that order before the module is replaced.
    c.session.reset();
    c.files.reset();
    TClientModule1::Dependencies d;
    d.settings.server.hostName = QStringLiteral("127.0.0.1");
    d.settings.server.port = QString::number(server.port());
    d.settings.caFile = server.caFile();
    auto http = std::make_unique<SlowHttp>(net::HttpClient::Options{5000, server.caFile(), {}});
    // The plain pointer is taken before ownership moves to the module. It can be used for as long
    // as that module lives, here to the end of the test.
    SlowHttp *slow = http.get();
    d.http = std::move(http);
    c.module = std::make_unique<TClientModule1>(std::move(d));
    c.files = std::make_unique<LoginFiles>(*c.module, c.env, c.dialogs);
    c.session =
        std::make_unique<Session>(*c.module, c.env, c.state, *c.files, c.dialogs, Session::Hooks{});
    c.session->setKeepAliveInterval(20);
    c.activate(server, QStringLiteral("larare.idf"));
    ASSERT_TRUE(c.session->start());

    slow->delayMs = 300; // fifteen keep-alive ticks while one answer is awaited
    slow->log.clear();
    c.module->serverMethods().EchoString(QStringLiteral("slow"));
    // Stopped before the log is read, so that no further request adds to it during the checks.
    c.session->stopKeepAlive();
    ASSERT_GE(slow->log.size(), 2);
    // Had a keep-alive slipped in, the second entry would be its "begin" and not the end of the
    // echo. Requests after the first pair are allowed, so the rest of the log isn't compared.
    EXPECT_EQ(slow->log.mid(0, 2), (QStringList{QStringLiteral("begin method/EchoString"),
                                                QStringLiteral("end method/EchoString")}))
        << slow->log.join(u',').toStdString();
}

TEST_F(SessionStart, AClosedProgramHasEndedItsSessionSoARestartAsksNothing)
{
    {
        Client closing(&server, QStringLiteral("klassrum"));
        closing.activate(server, QStringLiteral("elev.idf"));
        ASSERT_TRUE(closing.session->start());
        closing.session->stopKeepAlive();
        // Ends the session on the server and closes the connection. A session left open there
        // would bring up the double connection question at the next login with the same account.
        closing.session->end();
        EXPECT_FALSE(closing.module->connection().isOpen());
    }
    Client restarted(&server, QStringLiteral("klassrum"));
    restarted.activate(server, QStringLiteral("elev.idf"));
    EXPECT_TRUE(restarted.session->start());
    // A start that returns true could still have asked something first; the empty list of dialogs
    // shows that it didn't.
    EXPECT_TRUE(restarted.dialogs.shown().isEmpty())
        << restarted.dialogs.texts().join(u'|').toStdString();
}

TEST_F(SessionStart, ReconnectsAfterTheServerRestarted)
{
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    ASSERT_TRUE(c.session->start());
    c.session->stopKeepAlive();
    server.stop();
    // The state is set by hand, standing in for the program's own discovery that the connection is
    // gone. The reconnect then begins from a client that knows it is offline.
    c.state.setConnected(false);
    EXPECT_ANY_THROW(c.session->reconnect()); // no host: the failure goes to the handler
    EXPECT_FALSE(c.state.connected());
    server.start();
    ASSERT_TRUE(server.running());
    int renewed = 0;
    // Hooks can be replaced after the session is built. This one is set after the failed attempt,
    // so it counts the successful reconnect alone.
    c.session->hooks().reconnected = [&] { ++renewed; };
    c.session->reconnect();
    EXPECT_TRUE(c.state.connected());
    EXPECT_EQ(renewed, 1); // the keys of the new login reach what holds them
    EXPECT_EQ(c.state.markn, QStringLiteral("Orvia demoskola"));
    QSqlQuery q(serverDatabase(server));
    // Sorted by falling sessionid, so the first row is the newest open session. Its computer name
    // carries the suffix "(RC)", which tells a reconnect from an ordinary start.
    q.exec(QStringLiteral(
        "SELECT compname FROM sessioner WHERE avslutad = 0 ORDER BY sessionid DESC"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("elevdator(RC)"));
    // The session from before the restart was ended without a question.
    EXPECT_TRUE(c.dialogs.shown().isEmpty());
    // The server kept its database over the restart, so the old session was still in it; one open
    // row means the reconnect closed that one.
    EXPECT_EQ(scalar(server, QStringLiteral("SELECT COUNT(*) FROM sessioner WHERE avslutad = 0")),
              1);
}

TEST_F(SessionStart, NoHostMeansNoSessionAndNoMessage)
{
    Client c(&server);
    c.activate(server, QStringLiteral("elev.idf"));
    // Stopped after the activation, which reads a local credential file. The start is then the
    // first step that needs the host.
    server.stop();
    EXPECT_ANY_THROW(c.session->start()); // "Socket Error …" for the handler
    EXPECT_FALSE(c.state.connected());
    // The start leaves by an exception here, and the cursor has to be restored on that way out
    // too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LoginCodeDialog, TakesTheOneCodeOutOfAPastedTextAndSaysWhatIsWrongOtherwise)
{
    Client c(nullptr);
    // The address has nothing listening on it, and this test doesn't activate a code: it looks at
    // the text box, the button and the message alone.
    TAktiveraKodForm form({kKey, QStringLiteral("http://127.0.0.1:9/none"), &c.env,
                           &c.module->http(), c.files.get(), &c.dialogs});
    form.show();
    // Sixteen characters: two equals signs, twelve letters, two equals signs. The cases below vary
    // this one code.
    const QString code = QStringLiteral("==abcdefghijkl==");
    const QString none, notFound = texts::codeNotFound, partial = texts::codeIncomplete,
                        several = texts::codeSeveral;
    // A row with an empty "kept" expects a disabled button and the text left in place, trimmed.
    // The same code pasted twice counts as one, while two different codes are refused, since the
    // form can't tell which was meant.
    const struct {
        const char *text;
        QString kept; // what the box holds afterwards; empty: the text trimmed
        QString problem;
    } cases[] = {
        {"==abcdefghijkl==", code, none},
        {"  ==abcdefghijkl==\r\n", code, none},
        // What "Kopiera texten ovanför" puts on the clipboard.
        {"Inloggning i Orvia\nAktiveringskod för Tove Test\n==abcdefghijkl==\n", code, none},
        {"==abcdef\nghijkl==", code, none}, // wrapped by a mail program
        {"==abcdefghijkl==\n==abcdefghijkl==", code, none},
        {"==abcdefghijk==", {}, partial}, // 15 characters
        {"==abcdefghijkl", {}, partial},
        {"==abcdefghijkq==", {}, partial}, // "q" is no code letter
        {"God morgon!", {}, notFound},
        {"==abcdefghijkl==\n==mnopabcdefgh==", {}, several},
        {"", {}, none},
    };
    for (const auto &t : cases) {
        const QString text = QString::fromUtf8(t.text);
        form.codeBox()->setPlainText(text);
        // The check runs as soon as the text changes, so the button is right directly after
        // setPlainText without a turn of the event loop.
        EXPECT_EQ(form.activateButton()->isEnabled(), !t.kept.isEmpty()) << t.text;
        EXPECT_EQ(form.codeBox()->toPlainText(), t.kept.isEmpty() ? text.trimmed() : t.kept)
            << t.text;
        // A hidden label counts as no problem, whatever text it still holds from the case before.
        // isVisibleTo asks about the label itself and doesn't depend on the form being on screen.
        EXPECT_EQ(form.problemLabel()->isVisibleTo(&form) ? form.problemLabel()->text() : none,
                  t.problem)
            << t.text;
    }
    // Goes through the clipboard and paste(), with a code of 18 characters: sixteen is a length
    // that is accepted, not the length a code must have.
    QApplication::clipboard()->setText(QStringLiteral("Aktiveringskod\n==abcdefghijklmn==\n"));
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
    // Computed last, because the shown name is one of its three inputs; set the name afterwards
    // and the credential would be refused at login.
    anna.chkkod = Credential::checkCodeOf(anna.loginid, anna.guid, anna.mittnamn);
    // Published under the container and file name that the code encodes further down. The two must
    // agree, as the code holds the location and not the credential.
    ASSERT_TRUE(azurite.publish(QStringLiteral("ljud3-123"), QStringLiteral("idf_anna_77.idf"),
                                dataset::writeDataPacket(issuedCredentialTable(anna))));

    Client c(nullptr);
    c.files->setStartSession({});
    // Each code gets a form of its own, and the form must close whether the activation worked or
    // not; the outcome is told in a dialog.
    const auto run = [&](const QString &code) {
        TAktiveraKodForm form(
            {kKey, azurite.endpoint(), &c.env, &c.module->http(), c.files.get(), &c.dialogs});
        form.show();
        form.codeBox()->setPlainText(code);
        form.activate();
        EXPECT_FALSE(form.isVisible());
    };
    // A "Temp.idf" already lying in the temporary folder, a link to a file of the user's, is
    // neither written through nor given other permissions.
    const QString victim = c.root.filePath(QStringLiteral("victim.txt"));
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("the user's own");
    }
    // Noted before the activation, so that a change of permissions through the link shows up even
    // when the contents are untouched.
    const QFileDevice::Permissions victimPermissions = QFile::permissions(victim);
    ASSERT_TRUE(QFile::link(victim, c.env.tempFolder + QStringLiteral("Temp.idf")));

    run(LoginCode::encode(QStringLiteral("ljud3-123/idf_anna_77.idf"), kKey));
    // The login file exists now although none did before, so the credential was fetched and
    // stored. The start callback is empty, so no session is tried.
    ASSERT_TRUE(c.files->loginFileExists());
    EXPECT_EQ(c.dialogs.texts().last(), texts::activated(anna.mittnamn));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("the user's own"));
    EXPECT_EQ(QFile::permissions(victim), victimPermissions);
    // No directory may be left behind in the temporary folder after the download. The planted link
    // is not a directory and isn't counted.
    EXPECT_EQ(QDir(c.env.tempFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);

    // A file that is not there, and a code that tries to leave the container, both fail alike.
    for (const QString &location :
         {QStringLiteral("ljud3-123/idf_nobody.idf"), QStringLiteral("ljud3-123/../x/y.idf")}) {
        // Both locations are encoded with the right key, so the code itself is readable and it is
        // the location that fails. The user gets the same message in both cases.
        run(LoginCode::encode(location, kKey));
        EXPECT_EQ(c.dialogs.texts().last(), texts::codeInvalid) << location.toStdString();
    }
}

namespace {

// A client without a server, plus a blob store and a publisher's key pair made anew for each test.
// The public half goes into the settings, the private half signs. files is declared after settings
// and client, and so is destroyed before what it was built on.
struct Published {
    orvia::testing::Azurite azurite;
    ClientSettings settings;
    Client client{nullptr};
    std::unique_ptr<PublishedFiles> files;
    signing::KeyPair publisher = signing::generateKeyPair();
    QStringList warnings;

    Published()
    {
        // Settings and sounds are fetched from the same local store; the containers keep them
        // apart.
        settings.configStoreUrl = azurite.endpoint();
        settings.soundStoreUrl = azurite.endpoint();
        settings.productSignature = QStringLiteral("Orvia Programmen 2015");
        settings.publisherKey = publisher.publicKey;
        files = std::make_unique<PublishedFiles>(*client.module, settings, client.env);
        // Notices are collected instead of shown, so a test can count them and compare their text.
        files->setWarning([this](const QString &text) { warnings << text; });
    }

    // As "orvia-server publish --sign-key" does: the file, and its signature beside it.
    bool publishSigned(const QString &container, const QString &name, const QByteArray &bytes,
                       const QByteArray &privatePem)
    {
        // Published now and without an end date: the ordinary case, in which neither the age nor
        // the expiry of the file is a reason to refuse it.
        return publishSigned(container, name, bytes, privatePem, QDateTime::currentDateTimeUtc(),
                             {});
    }
    bool publishSigned(const QString &container, const QString &name, const QByteArray &bytes,
                       const QByteArray &privatePem, const QDateTime &published,
                       const QDateTime &expires)
    {
        // The signature is made from the same bytes and stored under the name that signatureName
        // derives. It is uploaded second, and not at all if the file itself could not be stored.
        return azurite.publish(container, name, bytes) &&
               azurite.publish(container, signing::signatureName(name),
                               signing::makeSignatureFile(privatePem, bytes, published, expires));
    }
    bool publishSigned(const QString &container, const QString &name, const QByteArray &bytes)
    {
        // Signs with the key whose public half the settings hold, which makes this the overload
        // for a file that should be accepted.
        return publishSigned(container, name, bytes, publisher.privatePem);
    }
    // The update window of an installed 1.3.64.10 reading the control file at `control`.
    UpdateWindow::Context updateContext(const QUrl &control)
    {
        // The package folder and the log lie in the client's temporary root, and the record of
        // publication times in its application data folder, so windows made from the same context
        // share log and record.
        return {&client.module->http(),
                control,
                QStringLiteral("1.3.64.10"),
                settings.productSignature,
                client.root.filePath(QStringLiteral("program")),
                {},
                client.root.filePath(QStringLiteral("OrviaProgUppdat.log")),
                qint64(512) << 20,
                publisher.publicKey,
                PublicationRecord::pathIn(client.env.appdata)};
    }
    // Signed as published at `published`, counting until `expires` when that is given.
    bool publishSigned(const QString &container, const QString &name, const QByteArray &bytes,
                       const QDateTime &published, const QDateTime &expires = {})
    {
        // A date in fourth place picks this overload, a private key the ones above. The file is
        // signed by the publisher, so its dates are what a test varies.
        return publishSigned(container, name, bytes, publisher.privatePem, published, expires);
    }
};

// A complete settings file that differs in the host name alone, so the host in the connection
// settings tells which file was taken last.
QByteArray settingsFileFor(const QString &host)
{
    return QStringLiteral("[DataSnapCONNECTION]\nHostName=%1\nPort=8443\n"
                          "CommunicationProtocol=https\nURLPath=datasnap/D10RestISAPI.dll\n"
                          "DatasnapContext=datasnap/\nFilters={}\n")
        .arg(host)
        .toUtf8();
}

// The hash is put in as given, in hex. A caller that passes 64 times "b" gets a well-formed
// control file that the packages of these tests don't match.
QByteArray controlFile(const QString &version, const QByteArray &sha256)
{
    return QStringLiteral(
               R"({"product": "Orvia Programmen 2015", "version": "%1", "package": "orvia.tar.gz",
                              "sha256": "%2", "notes": "Rättningar"})")
        .arg(version, QString::fromLatin1(sha256))
        .toUtf8();
}

} // namespace

TEST(PublishedFiles, NothingPublishedKeepsTheBuiltInSettings)
{
    Published p;
    ASSERT_TRUE(p.azurite.started()) << p.azurite.error().toStdString();
    const net::ConnectionParams before = p.client.module->connectionParams();
    EXPECT_FALSE(p.files->downloadConfiguration());
    QTextBrowser viewer;
    // A text set beforehand shows that a missing document leaves the viewer alone instead of
    // emptying it.
    viewer.setHtml(QStringLiteral("tidigare"));
    EXPECT_FALSE(p.files->loadInformationDocument(viewer));
    EXPECT_EQ(viewer.toPlainText(), QStringLiteral("tidigare"));
    EXPECT_EQ(p.client.module->connectionParams().server.hostName, before.server.hostName);
}

TEST(PublishedFiles, PublishedSettingsReplaceTheConnectionSoTheSessionGoesThere)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    Published p;
    ASSERT_TRUE(p.azurite.started()) << p.azurite.error().toStdString();
    Client &c = p.client;
    // Built in: a port where nobody listens.
    net::ConnectionParams wrong = c.module->connectionParams();
    wrong.server.hostName = QStringLiteral("127.0.0.1");
    wrong.server.port = QStringLiteral("9");
    c.module->setConnectionParams(wrong);
    const QByteArray settingsFile =
        QStringLiteral("[DataSnapCONNECTION]\nDriverName=DataSnap\nHostName=127.0.0.1\nPort=%1\n"
                       "CommunicationProtocol=https\nURLPath=datasnap/D10RestISAPI.dll\n"
                       "DatasnapContext=datasnap/\nFilters={}\n")
            .arg(server.port())
            .toUtf8();
    // Unsigned, or signed by somebody else: reported, and the built-in settings stay.
    const signing::KeyPair stranger = signing::generateKeyPair();
    // No signature has been published beside the file yet, so this is the unsigned case. The next
    // upload puts the same bytes there with a signature from a foreign key.
    ASSERT_TRUE(p.azurite.publish(QStringLiteral("update"),
                                  QStringLiteral("FilterSQLConnection.ini"), settingsFile));
    EXPECT_FALSE(p.files->downloadConfiguration());
    ASSERT_TRUE(p.publishSigned(QStringLiteral("update"), QStringLiteral("FilterSQLConnection.ini"),
                                settingsFile, stranger.privatePem));
    EXPECT_FALSE(p.files->downloadConfiguration());
    EXPECT_EQ(c.module->connectionParams().server.port, QStringLiteral("9"));
    // One notice for each refusal, in order: first the missing signature, then the foreign one.
    ASSERT_EQ(p.warnings.size(), 2);
    EXPECT_TRUE(p.warnings[0].contains(QStringLiteral("inte signerad")));
    EXPECT_TRUE(p.warnings[1].contains(QStringLiteral("inte utgivarens")));
    // Signed, but sending the password in the clear to another machine: refused all the same.
    QByteArray plain = settingsFile;
    // "=https" occurs once, in the protocol line, so these two replacements give a plain http
    // connection to a host that isn't this machine. The signature is made from the changed bytes
    // and is valid; the content is the ground for refusal.
    plain.replace("HostName=127.0.0.1", "HostName=192.0.2.10").replace("=https", "=http");
    ASSERT_TRUE(p.publishSigned(QStringLiteral("update"), QStringLiteral("FilterSQLConnection.ini"),
                                plain));
    EXPECT_FALSE(p.files->downloadConfiguration());
    EXPECT_EQ(p.warnings.last(),
              PublishedFiles::plainConnectionRefused(QStringLiteral("192.0.2.10")));
    EXPECT_EQ(c.module->connectionParams().server.port, QStringLiteral("9"));

    ASSERT_TRUE(p.publishSigned(QStringLiteral("update"), QStringLiteral("FilterSQLConnection.ini"),
                                settingsFile));
    ASSERT_TRUE(p.azurite.publish(QStringLiteral("orviainfo"), QStringLiteral("OrviaInfo.rte"),
                                  QByteArray("<h2>Nyheter</h2><p>Höstlovet börjar på måndag.</p>"),
                                  "text/html"));

    EXPECT_TRUE(p.files->downloadConfiguration());
    EXPECT_EQ(c.module->connectionParams().server.port, QString::number(server.port()));
    // No downloaded copy is left in the temporary folder once the settings have been read.
    EXPECT_FALSE(QFile::exists(c.env.tempFolder + QStringLiteral("FilterSQLConnection.ini")));
    QTextBrowser viewer;
    // The document was published without a signature and is shown all the same: the signature is
    // asked of the settings file, which decides where the login goes, but not of a text that is
    // displayed.
    EXPECT_TRUE(p.files->loadInformationDocument(viewer));
    EXPECT_TRUE(viewer.toPlainText().contains(QStringLiteral("Höstlovet börjar på måndag.")));

    // The module trusts the server's certificate through the settings of a real installation.
    TClientModule1::Dependencies d;
    d.settings.caFile = server.caFile();
    // The old module is destroyed here, so the published files, the login files and the session
    // are all built again before the next call uses them.
    c.module = std::make_unique<TClientModule1>(std::move(d));
    // The new module gets the dead port as well, so a successful start further down can only come
    // from the downloaded settings.
    c.module->setConnectionParams(wrong);
    p.files = std::make_unique<PublishedFiles>(*c.module, p.settings, c.env);
    p.files->setWarning([&](const QString &text) { p.warnings << text; });
    c.files = std::make_unique<LoginFiles>(*c.module, c.env, c.dialogs);
    // The hooks are read from the old session while it still exists; it goes when the assignment
    // takes effect.
    c.session = std::make_unique<Session>(*c.module, c.env, c.state, *c.files, c.dialogs,
                                          c.session->hooks());
    c.activate(server, QStringLiteral("elev.idf"));
    // Tried before the download on purpose: the same start that fails here succeeds after it, so
    // the download is what makes the difference.
    EXPECT_ANY_THROW(c.session->start()); // the built-in port answers nothing
    p.files->downloadConfiguration();
    EXPECT_TRUE(c.session->start());
    EXPECT_TRUE(c.state.connected());
}

TEST(PublishedFiles, UpdatesAreFoundAndAFalsePackageIsRefused)
{
    Published p;
    ASSERT_TRUE(p.azurite.started()) << p.azurite.error().toStdString();
    const QUrl control = p.files->updateControlUrl();
    // Nothing has been published in the store so far, and a missing control file must answer with
    // false and not with an error.
    EXPECT_FALSE(p.files->exists(control));

    const QByteArray package("not what the control file promised");
    ASSERT_TRUE(
        p.azurite.publish(QStringLiteral("update"), QStringLiteral("orvia.tar.gz"), package));
    ASSERT_TRUE(p.publishSigned(QStringLiteral("update"), QStringLiteral("controlfile64.inf"),
                                controlFile(QStringLiteral("1.3.64.10"), QByteArray(64, 'b'))));
    UpdateWindow::Context context = p.updateContext(control);
    {
        UpdateWindow same(context);
        same.search();
        EXPECT_EQ(same.statusLabel()->text(), texts::update::noNewVersion);
        EXPECT_FALSE(same.button(QStringLiteral("HamtaBtn"))->isEnabled());
    }
    // A newer version whose control file is not signed by the publisher is not offered.
    ASSERT_TRUE(p.azurite.publish(QStringLiteral("update"), QStringLiteral("controlfile64.inf"),
                                  controlFile(QStringLiteral("1.4.0.0"), QByteArray(64, 'b'))));
    {
        UpdateWindow unsignedControl(context);
        unsignedControl.search();
        EXPECT_FALSE(unsignedControl.button(QStringLiteral("HamtaBtn"))->isEnabled());
        // The higher version number alone isn't enough: the signature beside the file belongs to
        // the earlier contents, so the file counts as not signed by the publisher and no version
        // is found.
        EXPECT_FALSE(unsignedControl.found().has_value());
    }
    ASSERT_TRUE(p.publishSigned(QStringLiteral("update"), QStringLiteral("controlfile64.inf"),
                                controlFile(QStringLiteral("1.4.0.0"), QByteArray(64, 'b'))));
    UpdateWindow newer(context);
    newer.search();
    EXPECT_EQ(newer.statusLabel()->text(), texts::update::found);
    ASSERT_TRUE(newer.button(QStringLiteral("HamtaBtn"))->isEnabled());
    // The package's SHA-256 isn't the 64 "b" of the control file, so the download is rejected. The
    // program folder must not even be created, and the restart button stays off.
    newer.download();
    EXPECT_EQ(newer.statusLabel()->text(), texts::update::downloadFailed);
    EXPECT_FALSE(newer.button(QStringLiteral("StartaOmBtn"))->isEnabled());
    EXPECT_FALSE(QDir(context.programFolder).exists());

    // A true package of this product installs, with its progress shown.
    QTemporaryDir staging;
    QFile program(staging.filePath(QStringLiteral("orvia")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(QByteArray(200000, 'x'));
    // Closed before tar runs, so that the buffered bytes are on disk when it reads them.
    program.close();
    QFile product(staging.filePath(QStringLiteral("ORVIA-PRODUCT")));
    ASSERT_TRUE(product.open(QIODevice::WriteOnly));
    // The same text as the product signature in the settings; the package says with this file
    // which product it belongs to.
    product.write("Orvia Programmen 2015");
    product.close();
    QProcess tar;
    tar.setWorkingDirectory(staging.path());
    // "-f -" writes the archive to standard output, from where it is taken without a file of its
    // own. Run inside the staging folder, tar stores the two names without a path.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), QStringLiteral("-"),
                                      QStringLiteral("orvia"), QStringLiteral("ORVIA-PRODUCT")});
    ASSERT_TRUE(tar.waitForFinished());
    const QByteArray good = tar.readAllStandardOutput();
    ASSERT_TRUE(p.azurite.publish(QStringLiteral("update"), QStringLiteral("orvia.tar.gz"), good));
    // The control file now carries the hash of the real archive. Its bytes have changed, so it
    // needs a new signature too.
    ASSERT_TRUE(p.publishSigned(
        QStringLiteral("update"), QStringLiteral("controlfile64.inf"),
        controlFile(QStringLiteral("1.4.0.0"),
                    QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex())));
    // A new window, because the one above has already read the old control file. The context is
    // the same, so it writes to the same log.
    UpdateWindow fine(context);
    fine.search();
    fine.download();
    EXPECT_TRUE(fine.statusLabel()->text().startsWith(texts::update::complete));
    EXPECT_TRUE(fine.button(QStringLiteral("StartaOmBtn"))->isEnabled());
    EXPECT_EQ(fine.currentFileProgress()->value(), 100);
    EXPECT_EQ(fine.totalProgress()->value(), 100);
    // The size of the unpacked file equals the bytes written in the staging folder, so the package
    // was unpacked whole.
    EXPECT_EQ(QFileInfo(QDir(context.programFolder).filePath(QStringLiteral("orvia"))).size(),
              200000);

    // Every search and download is in the update log, a dated line each.
    QFile log(context.logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Date, time to the minute and two spaces, at the start of the line. Each non-empty line has
    // to begin like this.
    const QRegularExpression dated(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}  "));
    for (const QString &line : lines)
        EXPECT_TRUE(dated.match(line).hasMatch()) << line.toStdString();
    const QString all = lines.join(u'\n');
    // The windows above shared one log file, so the outcomes of the separate searches and
    // downloads are found in it together.
    for (const QString &event : {texts::update::noNewVersion, texts::update::found,
                                 texts::update::downloadFailed, texts::update::complete})
        EXPECT_TRUE(all.contains(event)) << event.toStdString();
}

TEST(PublishedFiles, EveryRefusedFileGetsANoticeAndTheStartGoesOn)
{
    Published p;
    ASSERT_TRUE(p.azurite.started()) << p.azurite.error().toStdString();
    const QString update = QStringLiteral("update");
    const QString name = QStringLiteral("FilterSQLConnection.ini");
    const QByteArray small = settingsFileFor(QStringLiteral("elak.example"));
    // Exactly one byte over the limit: the text "; " adds 2 and the padding 1048576 - small.size()
    // - 1, which comes to 1048577 whatever the length of the small file.
    QByteArray large = small + "; " + QByteArray((1 << 20) - small.size() - 1, 'x');
    ASSERT_EQ(large.size(), (1 << 20) + 1);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The bare signature as text, valid for the file but with no publication time, without which
    // the age of the file can't be judged.
    const QByteArray bare =
        signing::toText(signing::sign(p.publisher.privatePem, small)).toLatin1();
    const struct {
        const char *what;
        QByteArray file;
        QByteArray signature; // empty: none published
        const char *why;
    } cases[] = {
        {"unsigned", small, {}, "inte signerad"},
        {"one byte past 1 MiB, signed", large,
         signing::makeSignatureFile(p.publisher.privatePem, large, now), "större än 1048576 byte"},
        {"a signature file past 1024 bytes", small,
         signing::makeSignatureFile(p.publisher.privatePem, small, now) + QByteArray(1024, '\n'),
         "större än 1024 byte"},
        {"a signature without a publication time", small, bare, "publiceringstid"},
    };
    // The order matters: nothing takes a published signature away again, so the case that has none
    // must come first. The others overwrite both the file and its signature.
    for (const auto &c : cases) {
        ASSERT_TRUE(p.azurite.publish(update, name, c.file));
        if (!c.signature.isEmpty()) {
            ASSERT_TRUE(p.azurite.publish(update, signing::signatureName(name), c.signature));
        }
        p.warnings.clear();
        // Starts as true, so that a call which throws before it assigns a value fails the next
        // check as well.
        bool used = true;
        EXPECT_NO_THROW(used = p.files->downloadConfiguration()) << c.what;
        EXPECT_FALSE(used) << c.what;
        EXPECT_EQ(p.warnings.size(), 1) << c.what;
        // value(0) gives an empty string if no notice came, so the checks below fail with a
        // message instead of reading outside the list.
        const QString warning = p.warnings.value(0);
        EXPECT_TRUE(warning.startsWith(
            QStringLiteral("Den hämtade filen FilterSQLConnection.ini används inte")))
            << c.what << ": " << warning.toStdString();
        EXPECT_TRUE(warning.contains(QString::fromUtf8(c.why)))
            << c.what << ": " << warning.toStdString();
    }

    // The information document is only shown, so 1 MiB is plenty; a larger one is not shown
    // and the notice says why.
    ASSERT_TRUE(p.azurite.publish(QStringLiteral("orviainfo"), QStringLiteral("OrviaInfo.rte"),
                                  "<p>" + QByteArray(1 << 20, 'x') + "</p>", "text/html"));
    // The document just published is seven bytes over 1 MiB: 1048576 times "x" and the two tags.
    QTextBrowser viewer;
    viewer.setHtml(QStringLiteral("tidigare"));
    p.warnings.clear();
    bool shown = true;
    EXPECT_NO_THROW(shown = p.files->loadInformationDocument(viewer));
    EXPECT_FALSE(shown);
    EXPECT_EQ(viewer.toPlainText(), QStringLiteral("tidigare"));
    EXPECT_EQ(p.warnings.size(), 1);
    EXPECT_EQ(p.warnings.value(0), PublishedFiles::informationDocumentTooLarge());
}

TEST(PublishedFiles, ASignedFileOlderThanOneAlreadyUsedOrPastItsTimeIsRefused)
{
    Published p;
    ASSERT_TRUE(p.azurite.started()) << p.azurite.error().toStdString();
    const QString update = QStringLiteral("update");
    const QString name = QStringLiteral("FilterSQLConnection.ini");
    // Fixed times in UTC, so the order of the files doesn't depend on how fast the uploads run.
    const QDateTime monday(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    const QDateTime tuesday = monday.addDays(1);
    // Asks the module each time it is called, so the checks see the connection in use at that
    // moment.
    const auto host = [&] { return p.client.module->connectionParams().server.hostName; };

    // Tuesday's file sends the program to the new server...
    ASSERT_TRUE(
        p.publishSigned(update, name, settingsFileFor(QStringLiteral("ny.skolan.se")), tuesday));
    EXPECT_TRUE(p.files->downloadConfiguration());
    EXPECT_EQ(host(), QStringLiteral("ny.skolan.se"));
    // ...and Monday's, served again to send it back to the old one, is refused: now and by
    // every later start. The same file as before is taken again, as every start takes it.
    ASSERT_TRUE(
        p.publishSigned(update, name, settingsFileFor(QStringLiteral("gammal.skolan.se")), monday));
    EXPECT_FALSE(p.files->downloadConfiguration());
    EXPECT_EQ(host(), QStringLiteral("ny.skolan.se"));
    ASSERT_FALSE(p.warnings.isEmpty());
    // A new object with the same environment stands for the next start of the program. It refuses
    // Monday's file as well, so the time of the newest file used is kept outside the object.
    PublishedFiles nextStart(*p.client.module, p.settings, p.client.env);
    EXPECT_FALSE(nextStart.downloadConfiguration());
    ASSERT_TRUE(
        p.publishSigned(update, name, settingsFileFor(QStringLiteral("ny.skolan.se")), tuesday));
    // A file with the same publication time as the recorded one is accepted; it is an earlier time
    // that is refused.
    EXPECT_TRUE(nextStart.downloadConfiguration());
    // A file published later but past the time it was to count is not taken either.
    ASSERT_TRUE(p.publishSigned(update, name, settingsFileFor(QStringLiteral("sen.skolan.se")),
                                tuesday.addDays(1), QDateTime::currentDateTimeUtc().addSecs(-60)));
    // Published a day after the recorded file, so its age is in order. Its end time is a minute in
    // the past, and that is enough to refuse it.
    EXPECT_FALSE(p.files->downloadConfiguration());
    EXPECT_EQ(host(), QStringLiteral("ny.skolan.se"));

    // An update control file of 1.3.66 is no longer offered once that of 1.4 was read.
    const QUrl control = p.files->updateControlUrl();
    UpdateWindow::Context context = p.updateContext(control);
    const auto offered = [&](const QString &version, const QDateTime &published) {
        // EXPECT and not ASSERT, since this lambda returns a value and a fatal check can only
        // stand in a function returning void.
        EXPECT_TRUE(p.publishSigned(update, QStringLiteral("controlfile64.inf"),
                                    controlFile(version, QByteArray(64, 'b')), published));
        UpdateWindow window(context);
        window.search();
        return window.found().has_value();
    };
    EXPECT_TRUE(offered(QStringLiteral("1.4.0.0"), tuesday));
    EXPECT_FALSE(offered(QStringLiteral("1.3.66.0"), monday));
}

TEST(Program, LogsInAsEachRoleWithItsPages)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // The number of pages each role may see. Pages of other roles stay in the tab widget but are
    // hidden, so the loop below counts the visible ones and doesn't use count().
    const struct {
        const char *idf;
        int tabs;
    } cases[] = {{"elev.idf", 3}, {"larare.idf", 7}, {"administrator.idf", 2}};
    for (const auto &c : cases) {
        // Each role gets a program of its own against the same server, closed at the end of the
        // round before the next one logs in.
        orvia::testing::TestProgram test(server);
        ASSERT_TRUE(test.logIn(server.credentialFile(QString::fromLatin1(c.idf))));
        OrviaProgram &program = test.program();

        THuvudForm &w = program.mainWindow();
        int visible = 0;
        for (int i = 0; i < w.pages()->count(); ++i)
            visible += w.pages()->isTabVisible(i);
        EXPECT_EQ(visible, c.tabs) << c.idf;
        EXPECT_EQ(w.organisationLabel()->text(), QStringLiteral("Orvia demoskola, Lund"));
        EXPECT_TRUE(program.session().connected());
        EXPECT_FALSE(w.userNameLabel()->text().isEmpty());
        EXPECT_TRUE(w.findChild<QMenu *>(QStringLiteral("PersonligaInstallningar"))->isEnabled());

        if (QString::fromLatin1(c.idf) == u"elev.idf") {
            // The newest message shows when the to-do page is chosen.
            dataset::Dataset *messages = program.clientModule().dataset(u"ElevMeddCDS");
            ASSERT_GE(messages->recordCount(), 1);
            // The cursor is put on the first message so that choosing the page has something to
            // move; afterwards it must be on the last one.
            messages->first();
            w.pages()->setCurrentWidget(w.page(QStringLiteral("MinaOvnPage")));
            EXPECT_EQ(messages->recNo(), messages->recordCount());
        }
        test.close();
        // Closing the program also closes its datasets. The program object itself lives until the
        // end of the round, so it can still be asked.
        EXPECT_FALSE(program.clientModule().dataset(u"MinaAnvUppgCDS")->isOpen());
    }
}

TEST(Program, AStudentStartsASpellingExerciseOfTheDemonstrationSchool)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = test.program();
    ASSERT_TRUE(program.session().connected());

    // Choosing a spelling row of the to-do list: the program's settings rows exist afterwards.
    dataset::Dataset *toDo = program.clientModule().dataset(u"AttGoraCDS");
    ASSERT_TRUE(toDo->isOpen());
    bool found = false;
    // Rows are numbered from 1. The loop stops as soon as a match is found, which leaves the
    // cursor on that row, and the start takes the exercise from there.
    for (int r = 1; r <= toDo->recordCount() && !found; ++r) {
        toDo->moveTo(r);
        found = toDo->integer(u"program") == 1;
    }
    ASSERT_TRUE(found) << "the demonstration student has no spelling exercise to do";
    dataset::Dataset *presentation = program.clientModule().dataset(u"OberPlatIniCDS");
    ASSERT_TRUE(presentation->locate(u"program", 1));
    EXPECT_EQ(presentation->integer(u"vistid"), 1000); // the demonstration defaults

    int runs = 0;
    // Replaces the runner with a counter: start() prepares the training table and then calls the
    // hook, so the table can be examined before a word is shown.
    program.exerciseStart().hooks().runSpelling = [&] { ++runs; };
    program.exerciseStart().start();
    EXPECT_EQ(runs, 1);
    dataset::Dataset *table = program.clientModule().dataset(u"TraningTable");
    dataset::Dataset *words = program.clientModule().dataset(u"GetOvnOrdCDS");
    // More than the two test words, or there would be nothing to train.
    ASSERT_GT(words->recordCount(), 2);
    ASSERT_EQ(table->recordCount(), words->recordCount());
    QList<int> orders;
    for (table->first(); !table->eof(); table->next())
        orders << table->integer(u"visordning");
    QList<int> expected;
    for (int i = 1; i <= table->recordCount(); ++i)
        expected << i;
    // Read in the table's own order, the rows must run 1, 2, 3 up to the number of words, without
    // a gap or a duplicate.
    EXPECT_EQ(orders, expected);
    EXPECT_EQ(program.training().currentProgram, 1);
    EXPECT_TRUE(program.training().visual);
    test.close();
}

// The spelling runner in the program, on its real timers, through a whole exercise of the
// demonstration school. With ORVIA_SCREENSHOTS set to a folder it saves pictures of a part
// group on screen, the answer prompt and a verdict (run it under xvfb-run for a real window).
TEST(Program, ASpellingExerciseIsTrainedStartToFinish)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = test.program();
    ui::ScriptedDialogService &dialogs = test.dialogs;

    TClientModule1 &data = program.clientModule();
    dataset::Dataset *toDo = data.dataset(u"AttGoraCDS");
    // The current row is looked at before the cursor moves, so the loop ends standing on the first
    // match. If none is found it ends on the last row, and the ASSERT reports it.
    for (int r = 1; r <= toDo->recordCount() && toDo->integer(u"program") != 1; ++r)
        toDo->moveTo(r);
    ASSERT_EQ(toDo->integer(u"program"), 1);
    // What the to-do page's controls would set: a short display time, two parts a step.
    dataset::Dataset *presentation = data.dataset(u"OberPlatIniCDS");
    ASSERT_TRUE(presentation->locate(u"program", 1));
    // The changes count once they are posted, and they have to be in place before start(), which
    // takes them over for the exercise.
    presentation->edit();
    presentation->setInteger(u"vistid", 120);
    presentation->setInteger(u"antalrimeseg", 2);
    presentation->setInteger(u"slump", 0);
    presentation->post();

    const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    TVisaForm &runner = program.spellingRunner();
    // Does nothing without a folder, so the calls below can stay in the ordinary run.
    const auto grab = [&](const char *name) {
        if (!shots.isEmpty())
            runner.grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
    };
    int groups = 0;
    QObject::connect(&runner, &TVisaForm::groupShown, &runner, [&] {
        if (++groups == 7)
            grab("spelling-part-group.png");
    });
    dataset::Dataset *table = data.dataset(u"TraningTable");
    int answered = 0;
    QObject::connect(&runner, &TVisaForm::answerReady, &runner, [&] {
        // Put off to the next turn of the event loop, so that the runner is done with sending the
        // signal before it is given an answer.
        QTimer::singleShot(0, &runner, [&] {
            const QString word = table->text(u"helord");
            if (answered == 2)
                grab("spelling-answer-prompt.png");
            // Every third word wrong, the rest right.
            runner.answerEdit()->setText(answered % 3 == 2 ? word + QStringLiteral("x") : word);
            runner.RattaBtnClick();
            if (answered == 2)
                grab("spelling-verdict.png");
            // Raised before the next word is asked for, so the number is right when the next
            // answer is due.
            ++answered;
            runner.NastaBtnClick();
        });
    });
    // "Ja" on the ready dialog, as the student would.
    QTimer::singleShot(200, [] {
        if (auto *ready = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            ready->accept();
    });
    dialogs.answerNext(false); // "Vill du se resultatet?" at the end
    program.exerciseStart().start();
    QElapsedTimer guard;
    guard.start();
    // The runner closes itself after the last word. qWait lets its real timers run, and the 60 s
    // cap ends a run that has got stuck.
    while (runner.isVisible() && guard.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_FALSE(runner.isVisible());
    const int words = table->recordCount();
    ASSERT_GT(words, 2);
    // The test words are answered too, so this number is two higher than the tally's.
    EXPECT_EQ(answered, words);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Övningen är slut! Vill du se resultatet?"));

    // The tally counts the words after the two test words; every row holds its answer.
    const SessionTally &t = program.training().tally;
    EXPECT_EQ(t.answered, words - 2);
    int wrong = 0;
    for (table->first(); !table->eof(); table->next()) {
        EXPECT_FALSE(table->text(u"vkelevsvar").isEmpty());
        EXPECT_EQ(table->integer(u"vistid"), 120);
        // Counts the wrong answers from the stored rows, leaving out the test words. With twelve
        // words the rows 3, 6, 9 and 12 are wrong: ten answered, four wrong, six correct.
        if (table->integer(u"visordning") > 2)
            wrong += table->text(u"vkelevsvar") != table->text(u"helord");
    }
    EXPECT_EQ(t.wrong, wrong);
    EXPECT_EQ(t.correct, words - 2 - wrong);
    test.close();
}

TEST(Splash, SaysWhatTheLoginWaitsForAndStepsAsideForEveryModalWindow)
{
    TWelcomeBild splash;
    splash.show();
    splash.step(texts::splashLoggingIn);
    EXPECT_EQ(splash.waitingFor(), texts::splashLoggingIn);
    EXPECT_EQ(splash.progress(), 10);
    // The account chooser, then a notice while it is still up: neither is hidden behind it.
    QDialog chooser;
    chooser.setModal(true);
    chooser.show();
    // The splash goes away the moment a modal window is shown, without a call from the code that
    // opens it.
    EXPECT_FALSE(splash.isVisible());
    QDialog notice;
    notice.setModal(true);
    notice.show();
    // One modal window is gone but the notice is still up, so the splash must stay hidden. It
    // comes back when the last of them closes.
    chooser.hide();
    EXPECT_FALSE(splash.isVisible());
    notice.hide();
    EXPECT_TRUE(splash.isVisible());
    splash.hide();
    // Once the login is over, a modal window leaves it hidden.
    chooser.show();
    // The splash was hidden by a call of its own and not by a modal window, so the closing of this
    // one must not bring it back.
    chooser.hide();
    EXPECT_FALSE(splash.isVisible());
}

TEST(PublishedFiles, TheSearchForAnUpdateAtStartIsInTheUpdateLog)
{
    Published p;
    ASSERT_TRUE(p.azurite.started()) << p.azurite.error().toStdString();
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // Publishes first and builds the program after that, because the search runs during the start.
    // The program is handed back alive, so that its window and its log can be examined later.
    const auto startWith = [&](const std::function<void()> &publish) {
        publish();
        // The callback changes the settings before the program is built: it points at the local
        // store, accepts this test's publisher and has the search for updates switched on.
        auto test = std::make_unique<orvia::testing::TestProgram>(server, [&](ClientSettings &s) {
            s.configStoreUrl = p.settings.configStoreUrl;
            s.productSignature = p.settings.productSignature;
            s.publisherKey = p.settings.publisherKey;
            s.selfUpdate = true;
        });
        EXPECT_TRUE(test->logIn(server.credentialFile(QStringLiteral("elev.idf"))));
        return test;
    };
    // Nothing published yet, then a newer version.
    auto nothing = startWith([] {});
    auto newer = startWith([&] {
        ASSERT_TRUE(p.publishSigned(QStringLiteral("update"), QStringLiteral("controlfile64.inf"),
                                    controlFile(QStringLiteral("99.0.0.1"), QByteArray(64, 'b'))));
    });
    // isVisibleTo asks whether the indicator would be seen with the main window shown, so the
    // check doesn't depend on that window being on screen.
    EXPECT_TRUE(newer->program().mainWindow().newVersionIndicator()->isVisibleTo(
        &newer->program().mainWindow()));
    // The one group catches what follows the address, which is the outcome. The version and the
    // address before it are checked for their form alone.
    const QRegularExpression dated(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}  Sökning vid start: Aktuell version "
                       "[0-9.]+ \\(https?://[^)]*controlfile64.inf\\): (.*)$"));
    const struct {
        orvia::testing::TestProgram *program;
        QString outcome;
    } cases[] = {{nothing.get(), texts::update::noUpdateOnServer},
                 {newer.get(), texts::update::found + QStringLiteral(" 99.0.0.1")}};
    for (const auto &c : cases) {
        QFile log(c.program->program().environment().updateLog);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Each program has its own environment and so its own log, and one start writes one line.
        ASSERT_EQ(lines.size(), 1);
        const auto match = dated.match(lines[0]);
        ASSERT_TRUE(match.hasMatch()) << lines[0].toStdString();
        EXPECT_EQ(match.captured(1), c.outcome);
    }
}
