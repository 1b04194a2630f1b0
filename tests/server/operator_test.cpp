/*
 * Runs the operator's account functions directly against a temporary SQLite world, with no server
 * process. The first test takes each credential file from disk through the packet loader to a
 * Credential and then a login, so a file counts as good only when the server accepts it. The
 * second follows an overlong name from account creation to a saved and reloaded file.
 */
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "common/error.h"
#include "server/ops/accounts.h"
#include "serverworld.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

TEST(Operator, DemoCredentialFilesLoadCheckAndLogIn)
{
    ServerWorld w(Backend::Sqlite);
    for (const QString &path : {w.demo.administratorFile, w.demo.teacherFile, w.demo.studentFile}) {
        const dataset::Table t = dataset::loadDataPacketFile(path);
        ASSERT_EQ(t.fields, credentialFields());
        ASSERT_EQ(t.records.size(), 1);
        EXPECT_EQ(t.records[0].state, dataset::RowState::Inserted);
        const Credential c = Credential::fromRow(t.records[0].values);
        EXPECT_TRUE(c.isValid()) << path.toStdString();
        EXPECT_TRUE(c.mittnamn.endsWith(QStringLiteral("@Orvia demoskola")));
        // A set read bit for group or others leaves the masked value non-zero, so the login file
        // must be closed to both.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  0);
        const HttpResponse r = w.loginResponse(c.loginid, derivedPasswordText(c.guid));
        EXPECT_EQ(r.status, 200) << path.toStdString();
    }
    // The world already holds the demo school, so creating it again must throw, and migrating
    // again must return 0.
    EXPECT_THROW(createDemoSchool(w.database, w.db.folder()), Error);
    EXPECT_EQ(Schema::migrate(w.database), 0);
}

TEST(Operator, LongNamesAreCutBeforeTheCheckCode)
{
    ServerWorld w(Backend::Sqlite);
    Accounts accounts(w.database);
    // Sixty letters alone exceed the 50 that the name may have. The reloaded file must still pass
    // isValid after the cut.
    const int id = accounts.addAccount(1001, 0, QString(60, QLatin1Char('a')));
    const LoginAccount login = accounts.addLoginAccount(1001, id, {}, QStringLiteral("lång"));
    const Credential c = accounts.credentialFor(login.loginId);
    EXPECT_EQ(c.mittnamn.size(), 50);
    const QString path = w.db.folder() + QStringLiteral("/long.idf");
    saveCredentialFile(path, issuedCredentialTable(c));
    EXPECT_TRUE(Credential::fromRow(dataset::loadDataPacketFile(path).records[0].values).isValid());
    EXPECT_THROW(accounts.credentialFor(QStringLiteral("no-such-login")), Error);
}
