// The operator's backup taken from a running server while students save, restored into a fresh
// database that another server then serves.
#include "azurite.h"
#include "common/checkvalue.h"
#include "data/tclientmodule1.h"
#include "server/blob/blobadmin.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/ops/accounts.h"
#include "servercommand.h"
#include "testdatabase.h"
#include "testserver.h"
#include "training/resultsaving.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

constexpr int kLicence = 1001; // the demonstration school

// The secret is the guid that addLoginAccount returned; clientOf derives the password text from it
// at login.
struct Login {
    QString id, secret;
};

// The server gets its database as configuration text, the same text configFor writes to disk, so a
// server and a command line run given the same TestDatabase work on the same data.
orvia::testing::TestServer::Options serving(const TestDatabase &db, bool demo)
{
    orvia::testing::TestServer::Options options;
    options.databaseSection = db.configSection();
    options.demo = demo;
    return options;
}

// Port and CA file are read from the running server, so it must have started before a client is
// made, and the client stays tied to that server.
std::unique_ptr<TClientModule1> clientOf(const orvia::testing::TestServer &server,
                                         const Login &login)
{
    TClientModule1::Dependencies d;
    d.settings.server.hostName = QStringLiteral("127.0.0.1");
    d.settings.server.port = QString::number(server.port());
    d.settings.caFile = server.caFile();
    auto module = std::make_unique<TClientModule1>(std::move(d));
    module->setAuthentication(login.id, derivedPasswordText(login.secret));
    return module;
}

// The lambda fills the new log row, and the returned key is the one the server confirmed. The
// tests later look for that key as reslogid in resloggar.
int saveResult(TClientModule1 &client, const QString &heading)
{
    return resultsaving::sendLog(*client.dataset(u"MinResLogCDS"), [&](dataset::Dataset &log) {
        log.setValue(u"pgm", 1);
        log.setValue(u"datum", QDateTime::currentDateTime());
        log.setValue(u"rubrik", heading);
    });
}

// Every row of a table as text, by key, with date-times in one form for both databases.
QMap<QString, QString> rowsOf(Database &database, const TableShape &table)
{
    QSqlQuery q(database.connection());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1").arg(table.name)));
    QMap<QString, QString> rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Null is tested first, so a missing date-time becomes "null" and never reaches the
            // conversion. Real date-times go through dateTimeFromDatabase and back through
            // toDatabase, since the two backends may hand the same moment over in different forms.
            values << (v.isNull() ? QStringLiteral("null")
                       : table.dateTimes.contains(q.record().fieldName(i))
                           ? toDatabase(dateTimeFromDatabase(v)).toString()
                           : v.toString());
        }
        // A table without an identity column uses the whole joined row as its own key, so two
        // identical rows there count as one. With an identity, a changed row keeps its key and
        // shows up as a differing value.
        rows.insert(table.identity.isEmpty() ? values.join(u'|')
                                             : q.value(table.identity).toString(),
                    values.join(u'|'));
    }
    return rows;
}

// The file is closed, and so flushed, when f goes out of scope on return. The returned path can
// therefore be handed straight to a command that reads it.
QString configFor(const QTemporaryDir &dir, const QString &name, const TestDatabase &db)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(db.configSection().toUtf8());
    return path;
}

// Only the TEST_P case runs once for each backend, under the instantiation's prefix. The plain
// TEST cases with the same suite name need no fixture and run once.
class Backup : public ::testing::TestWithParam<Backend> {};

} // namespace

TEST_P(Backup, TakenWhileStudentsSaveItRestoresEveryAcknowledgedResultIntoAFreshServer)
{
    if (!TestDatabase::available(GetParam()))
        GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
    QTemporaryDir dir;
    // Declared before the server and the clients because locals are destroyed in reverse order:
    // clients first, then the server, then the database they use.
    TestDatabase source(GetParam());
    orvia::testing::TestServer server(serving(source, true));
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    QList<Login> logins;
    {
        // Nothing in this test creates kLicence, so the accounts rely on the demo start of the
        // server above having put the school in place. They are written directly to the database
        // the running server uses.
        Database db(source.settings());
        Accounts accounts(db);
        for (int i = 0; i < 3; ++i) {
            const int student = accounts.addAccount(kLicence, 0, QStringLiteral("Elev %1").arg(i),
                                                    std::nullopt, QStringLiteral("3B"));
            const LoginAccount login =
                accounts.addLoginAccount(kLicence, student, std::nullopt, QString());
            logins.append({login.loginId, login.guid});
        }
    }
    std::vector<std::unique_ptr<TClientModule1>> students;
    for (const Login &login : logins)
        students.push_back(clientOf(server, login));

    // The students save on while the backup is taken; what was acknowledged before it began
    // must be in it.
    const QString file = dir.filePath(QStringLiteral("school.backup"));
    QProcess backup;
    // Error output is merged in so that the failure message of the exit code check shows
    // everything the command printed.
    backup.setProcessChannelMode(QProcess::MergedChannels);
    QSet<int> acknowledged, acknowledgedBefore;
    int round = 0;
    // The backup starts in round 10, so at least 20 more rounds of saves follow it, and the loop
    // goes on for as long as it runs. With three students, rounds 0 to 9 give 30 keys that must be
    // in the backup.
    while (round < 30 || backup.state() != QProcess::NotRunning) {
        if (round == 10) {
            // The copy is taken before the process starts. Taken after, it could hold a key saved
            // too late for the backup, and the check for lost results would fail without cause.
            acknowledgedBefore = acknowledged;
            backup.start(QStringLiteral(ORVIA_SERVER_BINARY),
                         {QStringLiteral("backup"), QStringLiteral("--config"),
                          configFor(dir, QStringLiteral("source.ini"), source),
                          QStringLiteral("--out"), file});
        }
        for (int s = 0; s < int(students.size()); ++s)
            acknowledged.insert(
                saveResult(*students[s], QStringLiteral("elev%1-%2").arg(s).arg(round)));
        ++round;
    }
    // The loop ends only when the process is no longer running, so the exit code is final here.
    ASSERT_EQ(backup.exitCode(), 0) << backup.readAll().toStdString();
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), 0)
        << "the backup can be read by others";

    TestDatabase fresh(GetParam());
    QString output;
    ASSERT_EQ(runServerCommand({QStringLiteral("restore"), QStringLiteral("--config"),
                                configFor(dir, QStringLiteral("fresh.ini"), fresh),
                                QStringLiteral("--from"), file},
                               &output),
              0)
        << output.toStdString();

    {
        // The saves have ended by now, so the source holds still while the two databases are
        // compared.
        Database was(source.settings()), now(fresh.settings());
        for (const TableShape &table : Schema::tables()) {
            SCOPED_TRACE(table.name.toStdString());
            const QMap<QString, QString> before = rowsOf(was, table), after = rowsOf(now, table);
            if (table.name == QLatin1String("sessioner")) {
                EXPECT_TRUE(after.isEmpty()) << "sessions are not restored";
            } else if (table.name == QLatin1String("resloggar")) {
                // The source kept growing during the backup, so the restored rows may be fewer
                // than the source's but not different. value() gives an empty string for an
                // unknown key, so a restored row that the source lacks fails too.
                for (auto it = after.cbegin(); it != after.cend(); ++it)
                    EXPECT_EQ(before.value(it.key()), it.value());
                for (const int key : acknowledgedBefore)
                    EXPECT_TRUE(after.contains(QString::number(key))) << "lost result " << key;
            } else {
                EXPECT_EQ(after, before);
            }
        }
    }

    // A second restore into the filled database is refused and changes nothing.
    EXPECT_NE(runServerCommand({QStringLiteral("restore"), QStringLiteral("--config"),
                                dir.filePath(QStringLiteral("fresh.ini")), QStringLiteral("--from"),
                                file},
                               &output),
              0);
    // The message is checked as well as the exit code, so that a restore failing for some other
    // reason does not pass as the refusal.
    EXPECT_TRUE(output.contains(QStringLiteral("empty database"))) << output.toStdString();

    // A server on the restored database: the students log in again and their keys go on past
    // every restored one.
    server.stop();
    // Read before the new server starts, so that the highest key comes from the restore alone. If
    // it were 60, the next save must get 61 or more; a key counter that began again from 1 would
    // fail the check.
    int restoredKeys = 0;
    {
        Database now(fresh.settings());
        QSqlQuery q(now.connection());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(reslogid) FROM resloggar")) && q.next());
        restoredKeys = q.value(0).toInt();
    }
    // Demo mode is off, so the school and its logins can come only from the backup. That logins[0]
    // still works shows that the login accounts were restored with their secrets.
    orvia::testing::TestServer restored(serving(fresh, false));
    ASSERT_TRUE(restored.running()) << restored.error().toStdString();
    const int again = saveResult(*clientOf(restored, logins[0]), QStringLiteral("efter"));
    EXPECT_GT(again, restoredKeys);
}

TEST(Backup, ACutOffOrForeignFileRestoresNothing)
{
    QTemporaryDir dir;
    TestDatabase source(Backend::Sqlite);
    {
        Database db(source.settings());
        Schema::migrate(db);
        // The source needs a row in licens. Without one, the count of zero at the end of each case
        // would hold even for a restore that had written everything.
        Accounts(db).addOrganisation(kLicence, QStringLiteral("Skolan"), QStringLiteral("Orten"));
    }
    const QString file = dir.filePath(QStringLiteral("school.backup"));
    ASSERT_EQ(runServerCommand({QStringLiteral("backup"), QStringLiteral("--config"),
                                configFor(dir, QStringLiteral("source.ini"), source),
                                QStringLiteral("--out"), file}),
              0);
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Each case alters one thing in a real backup, apart from the last, which is no backup at all.
    // replace() changes nothing when it finds no match, so the searched text must follow the exact
    // spelling the backup writes. The schema case takes one from the latest version and so keeps
    // working when the schema grows.
    const struct {
        const char *what;
        QByteArray content;
        const char *says;
    } cases[] = {
        {"cut off", bytes.left(bytes.lastIndexOf("{\"end\"")), "cut off"},
        {"a table of no such name",
         QByteArray(bytes).replace("\"table\":\"licens\"", "\"table\":\"licens; DROP\""),
         "no table"},
        {"a column of no such name", QByteArray(bytes).replace("\"markort\"", "\"x\""),
         "no column"},
        {"another schema",
         QByteArray(bytes).replace("\"schema\":" + QByteArray::number(Schema::latestVersion()),
                                   "\"schema\":" + QByteArray::number(Schema::latestVersion() - 1)),
         "schema version"},
        {"not a backup", QByteArrayLiteral("hello\n"), "line 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString broken = dir.filePath(QStringLiteral("broken"));
        QFile f(broken);
        // Every case reuses the same file name, so the content of the case before must go.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        TestDatabase target(Backend::Sqlite);
        // This connection stays open during the restore and is used afterwards to count the rows.
        Database db(target.settings());
        Schema::migrate(db);
        QString output;
        EXPECT_NE(runServerCommand({QStringLiteral("restore"), QStringLiteral("--config"),
                                    configFor(dir, QStringLiteral("target.ini"), target),
                                    QStringLiteral("--from"), broken},
                                   &output),
                  0);
        // Each case must fail for its own reason; a non-zero exit alone could come from a mistake
        // in the command line.
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.says))) << output.toStdString();
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM licens")) && q.next());
        // The restore must leave no organisation behind, even when the fault lies after rows it
        // has already read, as the cut end does.
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
}

TEST(Backup, TheBlobStoreGoesIntoAFolderAndBackIntoAnotherStore)
{
    QTemporaryDir dir;
    orvia::testing::Azurite from, to;
    ASSERT_TRUE(from.started() && to.started()) << from.error().toStdString();
    // The length 6 is given because the content holds a zero byte; without it the array would stop
    // after the four letters of RIFF. The names cover nested paths as well as a plain one.
    const QMap<QString, QByteArray> files{
        {QStringLiteral("ljud2-1234/skola.wav"), QByteArray("RIFF\0\1", 6)},
        {QStringLiteral("ljud2-1234/idf_orvabc_55.idf"), "kod"},
        {QStringLiteral("update/orvia/1.4/orvia"), "program"},
        {QStringLiteral("orviainfo/OrviaInfo.rte"), "<p>Hej</p>"}};
    // The first part of the key is the container and the rest is the blob name, slashes included:
    // "update/orvia/1.4/orvia" becomes container "update" and blob "orvia/1.4/orvia".
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        ASSERT_TRUE(
            from.publish(it.key().section(u'/', 0, 0), it.key().section(u'/', 1), it.value()));
    const auto configOf = [&](const orvia::testing::Azurite &store, const QString &name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The three-argument arg() fills all places in one pass, so a percent sign in a value is
        // not taken for another placeholder.
        f.write(QStringLiteral("[database]\nDriver=sqlite\nPath=orvia.db\n"
                               "[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
                    .arg(store.endpoint(), orvia::testing::Azurite::account(),
                         QString::fromLatin1(orvia::testing::Azurite::key()))
                    .toUtf8());
        return path;
    };
    const QString folder = dir.filePath(QStringLiteral("blobs"));
    QString output;
    ASSERT_EQ(runServerCommand({QStringLiteral("backup-blobs"), QStringLiteral("--config"),
                                configOf(from, QStringLiteral("from.ini")), QStringLiteral("--out"),
                                folder},
                               &output),
              0)
        << output.toStdString();
    EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup), 0);
    ASSERT_EQ(
        runServerCommand({QStringLiteral("restore-blobs"), QStringLiteral("--config"),
                          configOf(to, QStringLiteral("to.ini")), QStringLiteral("--from"), folder},
                         &output),
        0)
        << output.toStdString();

    BlobSettings settings;
    settings.endpoint = to.endpoint();
    settings.account = orvia::testing::Azurite::account();
    settings.accountKey = QString::fromLatin1(orvia::testing::Azurite::key());
    // The target store is read directly, not through a second backup, so an error made the same
    // way in both directions cannot cancel itself out.
    BlobAdmin restored(settings);
    QMap<QString, QByteArray> found;
    for (const QString &container : restored.containers()) {
        for (const QString &name : restored.blobs(container))
            found.insert(container + u'/' + name, restored.blob(container, name));
    }
    // Comparing whole maps catches a missing blob, changed bytes and also any extra blob or
    // container content in the target store.
    EXPECT_EQ(found, files);
}

// The lambda gives the test name its ending. GoogleTest wants these endings to be unique and made
// of letters, digits and underscores, so backendName must keep to that.
INSTANTIATE_TEST_SUITE_P(Backends, Backup, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });
