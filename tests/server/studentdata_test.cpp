// A student's data out of the server, the student erased, and old results purged, by the
// operator's commands on the real databases and blob store.
#include "azurite.h"
#include "common/credentials.h"
#include "common/logincode.h"
#include "common/soundcontainer.h"
#include "server/blob/blobadmin.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/methods/servermethods.h"
#include "server/ops/demodata.h"
#include "server/ops/retention.h"
#include "servercommand.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

// Returns the first column of the first row. A failing statement or an empty result fails the test
// and prints the SQL.
QVariant scalar(Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
    return q.value(0);
}

// Every row of every table, as text.
QString dumpOf(Database &db)
{
    // The table list comes from the schema itself, so a table added there is searched without a
    // change here. A row with the values 7 and null in a table t becomes "t:7||".
    QString dump;
    for (const TableShape &table : Schema::tables()) {
        QSqlQuery q(db.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1").arg(table.name)));
        while (q.next()) {
            dump += table.name + u':';
            // The bar after each value keeps neighbouring values from running together into a
            // match that no column holds.
            for (int i = 0; i < q.record().count(); ++i)
                dump += q.value(i).toString() + u'|';
            dump += u'\n';
        }
    }
    return dump;
}

// Per other student: logs, answers given and right, as the teacher's statistics sum them.
QString statisticsOf(Database &db, int except)
{
    // The text is compared before and after an erasure, so the order is fixed by ORDER BY and the
    // erased student is left out of both. A student 12 with 3 logs that sum to 30, 24 and 20 gives
    // "12:3/30/24/20 ".
    QSqlQuery q(db.connection());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT anvid, COUNT(*), SUM(gjorda), SUM(antratt), "
                                      "SUM(point) FROM resloggar WHERE anvid <> %1 GROUP BY anvid "
                                      "ORDER BY anvid")
                           .arg(except)));
    QString s;
    while (q.next())
        s += QStringLiteral("%1:%2/%3/%4/%5 ")
                 .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString(), q.value(4).toString());
    return s;
}

// Each test gets its own directory, database and demonstration school. The test looks at the
// database through db while the server command, a separate process, reaches the same one through
// the file that config() writes.
class StudentData : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Skipping here leaves the test body out, so the null database pointers are not used.
        if (!TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
        database = std::make_unique<TestDatabase>(GetParam());
        db = std::make_unique<Database>(database->settings());
        Schema::migrate(*db);
        createDemoSchool(*db, dir.filePath(QStringLiteral("idf")));
        // The key is looked up by name, so the tests do not depend on the number the demonstration
        // data happens to give her.
        student = scalar(*db, QStringLiteral("SELECT anvid FROM anvandare WHERE namn = 'Alva "
                                             "Andersson'"))
                      .toInt();
        // Without a real key the later counts would all be 0 and prove nothing, so the test stops
        // here.
        ASSERT_GT(student, 0);
    }
    // Each call overwrites the same file, so extra sections last only until the next call. The
    // file is closed when f goes out of scope, which puts its content on disk before the command
    // starts.
    QString config(const QString &more = {})
    {
        const QString path = dir.filePath(QStringLiteral("server.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((database->configSection() + more).toUtf8());
        return path;
    }

    // Destruction runs upwards from the last member: the connection goes first, then the test
    // database, then the directory.
    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<Database> db;
    int student = 0;
};

} // namespace

// The export is checked against the database it came from: the number of entries in each part, the
// answers nested in the logs, the absence of secrets, and the printed version.
TEST_P(StudentData, AnExportHoldsEverythingAboutTheStudentButSecrets)
{
    const QString out = dir.filePath(QStringLiteral("export"));
    QString output;
    ASSERT_EQ(runServerCommand({QStringLiteral("export-student"), QStringLiteral("--config"),
                                config(), QStringLiteral("--student"), QString::number(student),
                                QStringLiteral("--out"), out},
                               &output),
              0)
        << output.toStdString();
    QFile json(out + QStringLiteral("/student.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    // The raw bytes are kept beside the parsed object, because the search for secrets must cover
    // the file whatever key a value might stand under.
    const QByteArray text = json.readAll();
    const QJsonObject all = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(all[QStringLiteral("student")][QStringLiteral("namn")].toString(),
              QStringLiteral("Alva Andersson"));
    // Each JSON array is paired with the statement that counts its rows. arg() fills both places
    // of %1 in the messages statement, which counts those about the student and those she sent.
    const struct {
        const char *part;
        QString count;
    } parts[] = {
        {"results", QStringLiteral("SELECT COUNT(*) FROM resloggar WHERE anvid = %1")},
        {"messages",
         QStringLiteral("SELECT COUNT(*) FROM meddelanden WHERE elevid = %1 OR frananv = %1")},
        {"toDo", QStringLiteral("SELECT COUNT(*) FROM elevtodo WHERE elevid = %1")},
        {"loginAccounts", QStringLiteral("SELECT COUNT(*) FROM inloggning WHERE anvid = %1")},
    };
    for (const auto &p : parts) {
        const int expected = scalar(*db, p.count.arg(student)).toInt();
        // A part with no rows would match an empty export, so at least one is required before the
        // sizes are compared.
        EXPECT_GT(expected, 0) << p.part << ": the demonstration school has none to export";
        EXPECT_EQ(all[QLatin1String(p.part)].toArray().size(), expected) << p.part;
    }
    // Answers lie inside their logs, in one array per kind. Their total must equal the rows of
    // both answer tables that belong to her logs.
    int answers = 0;
    for (const QJsonValue &log : all[QStringLiteral("results")].toArray())
        answers += log[QStringLiteral("spellingAnswers")].toArray().size() +
                   log[QStringLiteral("readingAnswers")].toArray().size();
    EXPECT_EQ(answers, scalar(*db, QStringLiteral("SELECT (SELECT COUNT(*) FROM vksvar v JOIN "
                                                  "resloggar r ON r.reslogid = v.reslogid WHERE "
                                                  "r.anvid = %1) + (SELECT COUNT(*) FROM zesvar z "
                                                  "JOIN resloggar r ON r.reslogid = z.reslogid "
                                                  "WHERE r.anvid = %1)")
                                       .arg(student))
                           .toInt());
    const QString secret = scalar(*db, QStringLiteral("SELECT loginguid FROM inloggning WHERE "
                                                      "anvid = %1")
                                           .arg(student))
                               .toString();
    EXPECT_FALSE(text.contains(secret.toUtf8())) << "the login secret is in the export";
    // This is the name of the column that holds session tokens, so exporting whole session rows
    // would be noticed even though no token value is known here.
    EXPECT_FALSE(text.contains("tokenhash"));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/README.md")));

    QProcess pdf;
    // The final dash sends the text to standard output, and -layout keeps table cells on their
    // printed line. The test needs pdftotext on the machine and fails at the wait without it.
    pdf.start(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), out + QStringLiteral("/results.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdf.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdf.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Resultatloggar - Alva Andersson")));
    // Only the first 12 characters of the title are looked for, so a title wrapped or shortened
    // after them in its column still matches.
    const QString first = all[QStringLiteral("results")][0][QStringLiteral("rubrik")].toString();
    EXPECT_TRUE(printed.contains(first.left(12))) << printed.toStdString();

    // Account 2 belongs to a teacher. Any exit code but 0 counts as a refusal here.
    EXPECT_NE(runServerCommand({QStringLiteral("export-student"), QStringLiteral("--config"),
                                config(), QStringLiteral("--student"), QStringLiteral("2"),
                                QStringLiteral("--out"), out},
                               &output),
              0)
        << "a teacher is exported as a student";
}

// The test plants traces of the student in places that do not hang on her own rows, runs the
// command, and then searches the whole database and the whole blob store. Rows and files of others
// that lie close to hers must survive.
TEST_P(StudentData, AnErasedStudentIsFoundNowhereAndTheOthersStatisticsStay)
{
    orvia::testing::Azurite store;
    ASSERT_TRUE(store.started()) << store.error().toStdString();
    // What the student is known by, before it goes.
    QSqlQuery who(db->connection());
    // All identifying values are read now, because after the erasure there is nowhere left to read
    // them from.
    ASSERT_TRUE(who.exec(QStringLiteral("SELECT a.anvguid, i.inloggid, i.loginguid, "
                                        "i.tillhorlarare, a.overordnadanv FROM anvandare a JOIN "
                                        "inloggning i ON i.anvid = a.anvid WHERE a.anvid = %1")
                             .arg(student)) &&
                who.next());
    const QString guid = who.value(0).toString(), loginId = who.value(1).toString();
    const int teacher = who.value(4).toInt();
    const QString secret = who.value(2).toString();
    who.finish(); // an open read would keep this connection on the old snapshot
    // The teacher issued a login code (its file holds the student's name), has the student
    // chosen in a session, and another student's code lies beside it.
    const QString container = soundContainerOf(teacher);
    // The file name is made from the login and its secret, and the content holds her name and
    // login, so both the name and the content have to disappear.
    ASSERT_TRUE(store.publish(container, LoginCode::codeFileName(loginId, secret),
                              "Alva Andersson " + loginId.toUtf8()));
    // These two files share the container with her code and must still be there at the end, which
    // rules out emptying the container.
    ASSERT_TRUE(store.publish(container, QStringLiteral("idf_annan_1.idf"), "Elias Berg"));
    ASSERT_TRUE(store.publish(container, QStringLiteral("skola.wav"), "RIFF"));
    {
        // The session row belongs to the teacher, so deleting by the student's account would miss
        // it. Her key sits only inside the JSON of the saved selection.
        QSqlQuery s(db->connection());
        s.prepare(QStringLiteral(
            "INSERT INTO sessioner (tokenhash, anvid, inloggningid, skapad, senast, avslutad, "
            "urval_resloggar) SELECT 'x', anvid, inloggningid, :t, :t, 0, :u FROM inloggning "
            "WHERE anvid = :teacher"));
        s.bindValue(QStringLiteral(":t"), toDatabase(QDateTime::currentDateTime()));
        s.bindValue(
            QStringLiteral(":u"),
            QStringLiteral("{\"uelevid\":%1,\"uprogram\":0,\"ugenomford\":0}").arg(student));
        s.bindValue(QStringLiteral(":teacher"), teacher);
        ASSERT_TRUE(s.exec());
    }
    // The teacher read her logs: the audit says so, until she is erased.
    execDirect(
        db->connection(),
        QStringLiteral("INSERT INTO granskning (tid, lasare, lasarroll, elev, dataset) VALUES "
                       "('2027-01-02 10:00:00.000', %1, 1, %2, 'ElevResLoggarDSP')")
            .arg(teacher)
            .arg(student));
    // The stored time has milliseconds and the role is the number 1; the command prints whole
    // seconds, the reader's name and the word teacher.
    QString audit;
    ASSERT_EQ(runServerCommand({QStringLiteral("audit"), QStringLiteral("--config"), config(),
                                QStringLiteral("--student"), QString::number(student)},
                               &audit),
              0);
    EXPECT_TRUE(audit.contains(QStringLiteral("2027-01-02 10:00:00  Lena Lärare (teacher)  "
                                              "ElevResLoggarDSP")))
        << audit.toStdString();
    // The classroom computer's speech settings, first made under her login, serve everyone.
    execDirect(db->connection(),
               QStringLiteral("INSERT INTO ljudini (clientident, anvid, licid, ttshast) VALUES "
                              "(777, %1, 1001, 3)")
                   .arg(student));
    // This is taken after all the preparation and just before the command, so any difference
    // afterwards comes from the erasure.
    const QString before = statisticsOf(*db, student);

    // The blob section lets the command reach the same store as the test, so one run has to clear
    // both the database and the files.
    QString output;
    ASSERT_EQ(
        runServerCommand({QStringLiteral("erase-student"), QStringLiteral("--config"),
                          config(QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
                                     .arg(store.endpoint(), orvia::testing::Azurite::account(),
                                          QString::fromLatin1(orvia::testing::Azurite::key()))),
                          QStringLiteral("--student"), QString::number(student)},
                         &output),
        0)
        << output.toStdString();

    // The dump is made after the command has ended and covers each table of the schema, so a name
    // copied into an unexpected column is found too.
    const QString dump = dumpOf(*db);
    for (const QString &trace : {QStringLiteral("Alva Andersson"), guid, loginId})
        EXPECT_FALSE(dump.contains(trace)) << trace.toStdString() << " is still in the database";
    const QString id = QString::number(student);
    // Her key is a short number that could turn up in the dump by chance, so the columns that may
    // hold it are counted one by one. They include those where an account stands as superior,
    // sender or teacher of another row.
    for (const auto &[table, column] : {std::pair{"anvandare", "anvid"},
                                        {"anvandare", "overordnadanv"},
                                        {"inloggning", "anvid"},
                                        {"inloggning", "tillhorlarare"},
                                        {"resloggar", "anvid"},
                                        {"meddelanden", "elevid"},
                                        {"meddelanden", "frananv"},
                                        {"elevtodo", "elevid"},
                                        {"sessioner", "anvid"},
                                        {"ljudini", "anvid"},
                                        {"platberini", "anvid"},
                                        {"oberplatini", "anvid"}})
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                                  .arg(QLatin1String(table), QLatin1String(column), id))
                      .toInt(),
                  0)
            << table << "." << column;
    // The comma belongs to the search: without it, key 12 would also match a selection of student
    // 120.
    EXPECT_FALSE(dump.contains(QStringLiteral("\"uelevid\":%1,").arg(student)));
    EXPECT_EQ(statisticsOf(*db, student), before);
    // The count above shows that no row of ljudini is hers any more. This one shows that the
    // computer's row was kept and handed to her teacher instead of being deleted.
    EXPECT_EQ(
        scalar(*db, QStringLiteral("SELECT anvid FROM ljudini WHERE clientident = 777")).toInt(),
        teacher)
        << "the computer's speech settings went with her";

    // The test lists the store through its own client, so it does not rely on what the command
    // reported.
    BlobSettings settings;
    settings.endpoint = store.endpoint();
    settings.account = orvia::testing::Azurite::account();
    settings.accountKey = QString::fromLatin1(orvia::testing::Azurite::key());
    BlobAdmin blobs(settings);
    QStringList left;
    // Every container is visited, not just the teacher's, and each blob's name and content are
    // searched as one text.
    for (const QString &c : blobs.containers()) {
        for (const QString &name : blobs.blobs(c)) {
            left << name;
            const QString both = name + u' ' + QString::fromUtf8(blobs.blob(c, name));
            for (const QString &trace : {QStringLiteral("Alva Andersson"), guid, loginId})
                EXPECT_FALSE(both.contains(trace)) << c.toStdString() << "/" << name.toStdString();
        }
    }
    // The names arrive container by container, so they are sorted before the comparison. Equality
    // means that her code file is gone, both other files remain and nothing new was left behind.
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("idf_annan_1.idf"), QStringLiteral("skola.wav")}));
}

// Three runs follow on the same data: one with no limit, a dry run, and a real one. The first two
// must leave the logs alone, or the counts expected of the third would be wrong.
TEST_P(StudentData, APurgeRemovesOnlyWhatIsOlderThanTheLimitAndADryRunNothing)
{
    // The comparison is strict, so a log dated exactly at the limit counts as one to keep.
    const QDateTime limit = retentionLimit(QStringLiteral("14d"), QDateTime::currentDateTime());
    const QString older = QStringLiteral("SELECT COUNT(*) FROM resloggar WHERE datum < '%1'")
                              .arg(toDatabase(limit).toString());
    const int old = scalar(*db, older).toInt(),
              all = scalar(*db, QStringLiteral("SELECT COUNT(*) FROM resloggar")).toInt();
    // Logs are needed on both sides: with none older, a purge that does nothing would pass, and
    // with none newer, one that removes everything would.
    ASSERT_GT(old, 0);
    ASSERT_LT(old, all) << "the demonstration school needs logs on both sides of the limit";
    const QString answers = QStringLiteral("SELECT (SELECT COUNT(*) FROM vksvar) + (SELECT "
                                           "COUNT(*) FROM zesvar)");
    const int answersBefore = scalar(*db, answers).toInt();

    // With no limit on the command line or in the settings, the command succeeds and removes
    // nothing.
    QString output;
    ASSERT_EQ(
        runServerCommand({QStringLiteral("purge"), QStringLiteral("--config"), config()}, &output),
        0);
    EXPECT_TRUE(output.contains(QStringLiteral("nothing removed"))) << output.toStdString();
    // The file written here has no retention section, so the limit of the dry run comes from the
    // option alone.
    const QStringList purge{QStringLiteral("purge"), QStringLiteral("--config"), config()};
    ASSERT_EQ(
        runServerCommand(purge + QStringList{QStringLiteral("--results-older-than"),
                                             QStringLiteral("14d"), QStringLiteral("--dry-run")},
                         &output),
        0);
    EXPECT_TRUE(output.contains(QStringLiteral("would remove %1 result logs").arg(old)))
        << output.toStdString();
    // The dry run names the right number, yet the total has not changed.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM resloggar")).toInt(), all);

    // The weekly timer's run: the limit from the settings.
    ASSERT_EQ(runServerCommand({QStringLiteral("purge"), QStringLiteral("--config"),
                                config(QStringLiteral("[retention]\nResultsOlderThan=14d\n"))},
                               &output),
              0)
        << output.toStdString();
    // The wording differs from that of the dry run, "would remove", so this cannot match a run
    // that merely reported.
    EXPECT_TRUE(output.contains(QStringLiteral("removed %1 result logs").arg(old)));
    EXPECT_EQ(scalar(*db, older).toInt(), 0);
    // No older log is left and the total fell by exactly their number, so each newer log was kept.
    // With 10 logs of which 4 are older, 6 remain.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM resloggar")).toInt(), all - old);
    // The answers of the removed logs have to go with them. A smaller total shows that some went,
    // and the next check that no vksvar row points to a missing log.
    EXPECT_LT(scalar(*db, answers).toInt(), answersBefore);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM vksvar v WHERE NOT EXISTS (SELECT "
                                         "1 FROM resloggar r WHERE r.reslogid = v.reslogid)"))
                  .toInt(),
              0);
}

// This needs no database: the current time is passed in, so the expected limits are fixed dates.
TEST(Retention, TheLimitIsReadInDaysWeeksMonthsOrYears)
{
    // The last day of March makes the month case telling: February 2027 has no day 31, so one
    // month back lands on the 28th. Two weeks back is plain counting, 31 - 14 = 17.
    const QDateTime now(QDate(2027, 3, 31), QTime(12, 0));
    // The last case shows that surrounding spaces and a capital unit letter are accepted.
    const struct {
        const char *text;
        QDateTime limit;
    } cases[] = {
        {"400d", now.addDays(-400)},
        {"2w", QDateTime(QDate(2027, 3, 17), QTime(12, 0))},
        {"1m", QDateTime(QDate(2027, 2, 28), QTime(12, 0))},
        {" 2Y ", QDateTime(QDate(2025, 3, 31), QTime(12, 0))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(retentionLimit(QString::fromLatin1(c.text), now), c.limit) << c.text;
    // Refused are an empty text, zero, a negative number, a missing unit, a spelled-out unit, an
    // unknown unit and a span of more than 2700 years. Each must throw, so a mistyped setting
    // cannot turn into some other limit.
    for (const char *bad : {"", "0d", "-3d", "12", "3 days", "1h", "999999d"})
        EXPECT_THROW(retentionLimit(QString::fromLatin1(bad), now), std::exception) << bad;
}

// Each TEST_P above runs once per database, and the backend's name becomes part of the test name.
// The PostgreSQL runs are skipped in SetUp when no server is available.
INSTANTIATE_TEST_SUITE_P(Backends, StudentData,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });
