// The data module against the real server on loopback.
#include "app/errorhandler.h"
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "common/wire/remoteerror.h"
#include "data/tclientmodule1.h"
#include "platform/ui/reconciledialog.h"
#include "testserver.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;

namespace {

// Without trustServer the CA file stays unset, which leaves the client no ground for accepting the
// test server's certificate.
ClientSettings settingsFor(const orvia::testing::TestServer &server, bool trustServer = true)
{
    ClientSettings s;
    s.server.hostName = QStringLiteral("127.0.0.1");
    s.server.port = QString::number(server.port());
    if (trustServer)
        s.caFile = server.caFile();
    return s;
}

// Builds a module that has its credentials but has not logged in: the first serverMethods() call
// does that. Two modules made for the same idf therefore hold separate sessions, which several
// tests use to play a second program.
std::unique_ptr<TClientModule1> moduleFor(const orvia::testing::TestServer &server,
                                          const QString &idf,
                                          ui::ReconcileDialog *reconcile = nullptr,
                                          bool trustServer = true,
                                          std::function<bool()> override = {})
{
    TClientModule1::Dependencies d;
    d.settings = settingsFor(server, trustServer);
    d.reconcileDialog = reconcile;
    d.certificateOverride = std::move(override);
    auto module = std::make_unique<TClientModule1>(std::move(d));
    // The credential file must hold at least one row, as the first is taken unchecked.
    const Credential c = Credential::fromRow(
        dataset::loadDataPacketFile(server.credentialFile(idf)).records[0].values);
    // The login id is trimmed before use, and the password is worked out from the guid rather than
    // read from the row.
    module->setAuthentication(c.loginid.trimmed(), derivedPasswordText(c.guid));
    return module;
}

// Turns a thrown exception into its text, the form classifyError takes. An empty string means that
// nothing was thrown, which is how the certificate test recognises success.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

// googletest makes a new fixture for each test, so each one talks to its own TestServer. A failed
// assertion in SetUp skips the test body, so a server that did not start is reported once with its
// own error text.
class ClientModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << server.error().toStdString(); }
    orvia::testing::TestServer server;
};

} // namespace

TEST_F(ClientModule, LogsInAndReadsTheTeachersDatasets)
{
    auto module = moduleFor(server, QStringLiteral("larare.idf"));
    // Creating the module and handing it credentials must not connect; the proxy appears with the
    // first serverMethods() call.
    EXPECT_FALSE(module->hasProxy());
    const net::LoginFacts facts = module->serverMethods().GetLoginUppg(
        {1280, 800, 1, QStringLiteral("6.1"), QStringLiteral("/home/l/"), QStringLiteral("pc"),
         QStringLiteral("1.3.64.10")});
    EXPECT_EQ(facts.larare, 1);
    EXPECT_EQ(facts.markn, QStringLiteral("Orvia demoskola"));
    EXPECT_TRUE(facts.egencontainer.startsWith(QStringLiteral("ljud")));
    module->serverMethods().EchoString(QStringLiteral("SQL Tid: "));
    module->serverMethods().EchoString(QStringLiteral("SQL Tid: "));
    // Three calls but two methods: GetLoginUppg takes one command, and the second EchoString
    // reuses the one prepared by the first.
    EXPECT_EQ(module->serverMethods().preparedCommands(), 2); // one per method, reused

    for (const char *name : {"MinaAnvUppgCDS", "BokamnenCDS", "OberPlatDefCDS", "PlatBerDefCDS",
                             "OberPlatIniCDS", "PlatBerIniCDS", "LjudIniCDS"}) {
        Dataset *ds = module->dataset(QString::fromLatin1(name));
        ASSERT_NE(ds, nullptr) << name;
        ds->open();
        EXPECT_TRUE(ds->isOpen()) << name;
    }
    EXPECT_EQ(module->dataset(u"MinaAnvUppgCDS")->text(u"namn"), QStringLiteral("Lena Lärare"));
    EXPECT_EQ(module->dataset(u"BokamnenCDS")->recordCount(), 4);
    EXPECT_EQ(module->dataset(u"OberPlatDefCDS")->recordCount(), 6);
    // The test never sets USER, so the value must have been filled in by the module itself.
    EXPECT_EQ(module->dataset(u"OberPlatIniCDS")->param(QStringLiteral("USER")).toInt(), 3132);
}

TEST_F(ClientModule, ChangesReachTheServerWithRealKeysAndAreSavedOnClose)
{
    auto module = moduleFor(server, QStringLiteral("elev.idf"));
    Dataset *speech = module->dataset(u"LjudIniCDS");
    // The parameter has to be set before open, since it decides which rows the server returns. No
    // row exists yet for this client, hence the empty dataset below.
    speech->setParam(QStringLiteral("KLIENTID"), 4711);
    speech->open();
    ASSERT_TRUE(speech->isEmpty());
    speech->append();
    speech->setInteger(u"clientident", 4711);
    speech->setInteger(u"ttsvolym", 70);
    speech->post();
    // applyUpdates returns the number of refused rows. After a clean apply the current row carries
    // a key above zero and nothing is left in the change log.
    EXPECT_EQ(speech->applyUpdates(0), 0);
    EXPECT_GT(speech->integer(u"ljudiniid"), 0);
    EXPECT_EQ(speech->changeCount(), 0);

    // Closing with an edit pending saves it (and the own record notes the session's time).
    Dataset *me = module->dataset(u"MinaAnvUppgCDS");
    me->open();
    me->edit();
    me->setText(u"epost", QStringLiteral("alva@skolan.se"));
    // There is no post() or applyUpdates() here on purpose: close() alone has to post the edit and
    // send it.
    me->close();
    // A second module has no rows in memory, so what it reads must have come from the server.
    auto again = moduleFor(server, QStringLiteral("elev.idf"));
    Dataset *fresh = again->dataset(u"MinaAnvUppgCDS");
    fresh->open();
    EXPECT_EQ(fresh->text(u"epost"), QStringLiteral("alva@skolan.se"));
    EXPECT_FALSE(fresh->isNull(u"senastinloggad"));
    Dataset *speechAgain = again->dataset(u"LjudIniCDS");
    speechAgain->setParam(QStringLiteral("KLIENTID"), 4711);
    speechAgain->open();
    EXPECT_EQ(speechAgain->integer(u"ttsvolym"), 70);
}

TEST_F(ClientModule, ARefusedRowIsFetchedAgain)
{
    auto module = moduleFor(server, QStringLiteral("elev.idf"));
    auto other = moduleFor(server, QStringLiteral("elev.idf"));
    Dataset *mine = module->dataset(u"LjudIniCDS");
    Dataset *theirs = other->dataset(u"LjudIniCDS");
    // Both datasets are opened before either inserts, so each sees an empty table and believes
    // that its row for client 99 is the first.
    for (Dataset *ds : {mine, theirs}) {
        ds->setParam(QStringLiteral("KLIENTID"), 99);
        ds->open();
    }
    theirs->append();
    theirs->setInteger(u"clientident", 99);
    theirs->post();
    theirs->applyUpdates(0);
    // The second program does not know the row exists: its insert is refused and refreshed away.
    mine->append();
    mine->setInteger(u"clientident", 99);
    mine->post();
    // One refused row is counted, and yet no change is left pending: the insert has been dropped
    // instead of waiting to be sent again.
    EXPECT_EQ(mine->applyUpdates(0), 1);
    EXPECT_EQ(mine->changeCount(), 0);
    mine->refresh();
    // The single row is the one the other module stored, and its positive key shows that it came
    // from the server.
    EXPECT_EQ(mine->recordCount(), 1);
    EXPECT_GT(mine->integer(u"ljudiniid"), 0);
}

TEST_F(ClientModule, ErrorsCarryTheTextsTheHandlerKnows)
{
    // Refused credentials.
    auto module = moduleFor(server, QStringLiteral("elev.idf"));
    // The new password is set before any call is made, so the refusal shows up in the login done
    // by serverMethods().
    module->setAuthentication(QStringLiteral("demo-elev"), QStringLiteral("12345"));
    EXPECT_EQ(classifyError(failureOf([&] { module->serverMethods(); })),
              ErrorReaction::AuthenticationRejected);

    // A certificate nobody vouches for is refused, and accepted only under the override.
    bool override = false;
    // The lambda captures the flag by reference, so the test can change the answer between two
    // attempts on the same module. The second attempt also shows that a refused certificate does
    // not block later ones.
    auto untrusting =
        moduleFor(server, QStringLiteral("elev.idf"), nullptr, false, [&] { return override; });
    EXPECT_EQ(classifyError(failureOf([&] { untrusting->serverMethods(); })),
              ErrorReaction::CertificateRefused);
    override = true;
    EXPECT_EQ(failureOf([&] { untrusting->serverMethods().EchoString(QStringLiteral("x")); }),
              QString());

    // Ended by another login of the same account: like a lost connection.
    auto first = moduleFor(server, QStringLiteral("elev.idf"));
    // The first module must be logged in before the second, otherwise there would be no session
    // for StangDubbConn to end.
    first->serverMethods();
    auto second = moduleFor(server, QStringLiteral("elev.idf"));
    second->serverMethods().StangDubbConn();
    EXPECT_EQ(
        classifyError(failureOf([&] { first->serverMethods().EchoString(QStringLiteral("x")); })),
        ErrorReaction::ConnectionLost);

    // No server at all.
    auto alive = moduleFor(server, QStringLiteral("elev.idf"));
    alive->serverMethods();
    // Stopping the server comes last because the cases above share it. The module is already
    // logged in, so the failure is met by a call in an existing session and not by the login.
    server.stop();
    const QString lost = failureOf([&] { alive->serverMethods().EchoString(QStringLiteral("x")); });
    EXPECT_EQ(classifyError(lost), ErrorReaction::ConnectionLost) << lost.toStdString();
}

// Uses its own server in place of the fixture's, because the busy timeout must be given at
// construction. At 100 ms the blocked call gives up quickly and the test stays short.
TEST(ClientModuleBusy, ABusyDatabaseGivesTheBusyText)
{
    orvia::testing::TestServer::Options options;
    options.busyTimeoutMs = 100;
    orvia::testing::TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto module = moduleFor(server, QStringLiteral("elev.idf"));
    // Logs in while the database is still free, so that the lock below hits StangDubbConn and not
    // the login.
    module->serverMethods();
    {
        // The connection and its query live in an inner scope: Qt wants every copy of a connection
        // gone before removeDatabase() is called for its name.
        QSqlDatabase locker =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker.setDatabaseName(server.databasePath());
        ASSERT_TRUE(locker.open());
        QSqlQuery q(locker);
        // An exclusive SQLite transaction keeps other connections from writing until the rollback,
        // so the server's own write runs into its timeout.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        EXPECT_EQ(classifyError(failureOf([&] { module->serverMethods().StangDubbConn(); })),
                  ErrorReaction::ServerBusy);
        q.exec(QStringLiteral("ROLLBACK"));
        locker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
}

TEST(ClientModuleRules, LocalTablesAndCountersAreInPlace)
{
    // Default dependencies name no server, so the whole test has to manage without a connection.
    TClientModule1 module(TClientModule1::Dependencies{});
    for (const QString &name : TClientModule1::localTables()) {
        Dataset *ds = module.dataset(name);
        ASSERT_NE(ds, nullptr);
        ds->open();
        ds->append();
    }
    // Three new exercises get −1, −2, −3 without a server.
    Dataset *exercises = module.dataset(u"RedOvnCDS");
    // With no provider, open() gives an empty table built from the field definitions instead of
    // asking the server.
    exercises->setProvider(nullptr);
    exercises->open();
    for (int expected : {-1, -2, -3}) {
        exercises->append();
        EXPECT_EQ(exercises->integer(u"ovnid"), expected);
        exercises->post();
    }
    // The counter starts over at −1 even though a row with that key is still in the table; reset()
    // does not look at the rows.
    module.keys(u"RedOvnCDS")->reset();
    exercises->append();
    EXPECT_EQ(exercises->integer(u"ovnid"), -1);
    // The count takes in every Dataset below the module, so adding or removing one means changing
    // this number.
    EXPECT_EQ(module.findChildren<Dataset *>().size(), 40);
}

TEST_F(ClientModule, TheTeacherOpensEveryDatasetOfTheRoleAndChangesReachTheServer)
{
    auto module = moduleFor(server, QStringLiteral("larare.idf"));
    net::TServerMethods1Client &methods = module->serverMethods();
    // Closes before opening so that parameters set since the last open take effect, and returns
    // the dataset so that a caller can check its rows in the same expression.
    const auto open = [&](const char *name) {
        Dataset *ds = module->dataset(QString::fromLatin1(name));
        ds->close();
        ds->open();
        EXPECT_TRUE(ds->isOpen()) << name;
        return ds;
    };
    for (const char *name :
         {"MinaAnvUppgCDS", "RedMinaEleverCDS", "MinaElevInloggCDS", "UpplaggElevCDS",
          "GetLoginEleverCDS", "BokamnenCDS", "OvnPaketCDS", "OberPlatDefCDS", "PlatBerDefCDS"})
        open(name);
    EXPECT_GT(module->dataset(u"RedMinaEleverCDS")->recordCount(), 0);

    Dataset *exercises = module->dataset(u"RedOvnCDS");
    exercises->setParam(QStringLiteral("RUBURVAL"), QStringLiteral("%"));
    open("RedOvnCDS");
    ASSERT_GT(exercises->recordCount(), 0);
    // The exercises must be open and on a row by now, because that row's key becomes the OVNID
    // parameter.
    open("RedOrdlistaCDS"); // its OVNID comes from the current exercise
    EXPECT_GT(module->dataset(u"RedOrdlistaCDS")->recordCount(), 0);
    EXPECT_EQ(module->dataset(u"RedOrdlistaCDS")->param(QStringLiteral("OVNID")),
              exercises->value(u"ovnid"));

    // The selections and the lists they choose.
    methods.GetUrvalOvningar(0, 1, 0, QStringLiteral("allastadier"), QStringLiteral("allarubriker"),
                             QStringLiteral("allaforfattare"));
    // The selection is made by the method call before it, and the list is then opened without
    // parameters from the test. The order matters for each of the four pairs.
    EXPECT_GT(open("GetAllOvnCDS")->recordCount(), 0);
    methods.UrvalElevResloggar(0, 0, 0);
    EXPECT_GT(open("ElevLoggarCDS")->recordCount(), 0);
    methods.UrvalFelstavade(-1, 0, 0);
    // Only a successful open is checked here; no row count is required of this list or the next.
    open("FelstavadeCDS");
    methods.UrvalFelZervaSvar(-1, 0, 0);
    open("FellastaCDS");

    Dataset *students = module->dataset(u"UpplaggElevCDS");
    students->first();
    module->dataset(u"ElevToDoCDS")->setParam(QStringLiteral("ELEVID"), students->value(u"anvid"));
    open("ElevToDoCDS");
    module->dataset(u"OvnPaketCDS")->first();
    module->dataset(u"RelOvnPaketCDS")
        ->setParam(QStringLiteral("OVNPAKET"),
                   module->dataset(u"OvnPaketCDS")->value(u"idovnpaket"));
    open("RelOvnPaketCDS");
    module->dataset(u"VisaEnOvnCDS")->setParam(QStringLiteral("OVNID"), exercises->value(u"ovnid"));
    module->dataset(u"GetOvnOrdCDS")->setParam(QStringLiteral("OVNID"), exercises->value(u"ovnid"));
    EXPECT_EQ(open("VisaEnOvnCDS")->recordCount(), 1);
    EXPECT_GT(open("GetOvnOrdCDS")->recordCount(), 0);

    // A new exercise: temporary key −1 until the server gives it a real one.
    module->keys(u"RedOvnCDS")->reset();
    exercises->append();
    EXPECT_EQ(exercises->integer(u"ovnid"), -1);
    exercises->setText(u"rubrik", QStringLiteral("Nya ord från testet"));
    exercises->setInteger(u"program", 1);
    exercises->setInteger(u"niva", 2);
    exercises->post();
    EXPECT_EQ(exercises->applyUpdates(0), 0);
    const int key = exercises->integer(u"ovnid");
    EXPECT_GT(key, 0);
    // Reopening replaces the rows in memory, so locate() finds the new key only if the server
    // stored the exercise.
    exercises->close();
    exercises->open();
    EXPECT_TRUE(exercises->locate(u"ovnid", key));
    EXPECT_EQ(exercises->text(u"rubrik"), QStringLiteral("Nya ord från testet"));
}

TEST_F(ClientModule, AnotherAccountsCredentialsMeanANewLogin)
{
    auto module = moduleFor(server, QStringLiteral("larare.idf"));
    const net::LoginEnvironment env{1280,
                                    800,
                                    1,
                                    QStringLiteral("6.1"),
                                    QStringLiteral("/h/"),
                                    QStringLiteral("pc"),
                                    QStringLiteral("1.3.64.10")};
    EXPECT_EQ(module->serverMethods().GetLoginUppg(env).larare, 1);
    const Credential student = Credential::fromRow(
        dataset::loadDataPacketFile(server.credentialFile(QStringLiteral("elev.idf")))
            .records[0]
            .values);
    module->setAuthentication(student.loginid.trimmed(), derivedPasswordText(student.guid));
    // New credentials drop the proxy at once, while the login waits for the next serverMethods()
    // call. That call reports larare 0 where the teacher's reported 1.
    EXPECT_FALSE(module->hasProxy());
    EXPECT_EQ(module->serverMethods().GetLoginUppg(env).larare, 0);
    // The same credentials again keep the session.
    module->setAuthentication(student.loginid.trimmed(), derivedPasswordText(student.guid));
    // Setting identical credentials must not cost a new login, so the proxy is still there.
    EXPECT_TRUE(module->hasProxy());
}
