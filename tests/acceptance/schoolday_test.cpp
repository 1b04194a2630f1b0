// A school's whole day across separate processes: the server (on SQLite, then on PostgreSQL),
// the blob store, and one program process per person, each in a home folder of its own, driven
// through its windows. Each person's part is a test of the actor program; this test starts them
// in the order of the day and fails with the first part that fails.
#include "azurite.h"
#include "schoolday.h"
#include "testdatabase.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/prctl.h>

using namespace orvia;
using orvia::server::testing::Backend;
using orvia::server::testing::TestDatabase;
using orvia::testing::Azurite;
using orvia::testing::TestServer;

namespace {

// One person at a computer of their own: the actor program with a home folder of its own, the
// school's settings file and the folder the day's people share.
class Person {
public:
    Person(const QDir &day, const QString &who, const char *part,
           const QList<QPair<QString, QString>> &extra = {})
        : m_part(part)
    {
        const QString home = day.filePath(QStringLiteral("homes/") + who);
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("ORVIA_CONFIG"), day.filePath(QStringLiteral("orvia.ini")));
        env.insert(QStringLiteral("ORVIA_EXCHANGE"), day.filePath(QStringLiteral("exchange")));
        // Offscreen unless ORVIA_ACTOR_PLATFORM asks for another (xcb, under xvfb-run).
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   qEnvironmentVariable("ORVIA_ACTOR_PLATFORM", QStringLiteral("offscreen")));
        env.insert(QStringLiteral("ORVIA_SPEECH_ENGINE"), QStringLiteral("none"));
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(home);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_clock.start();
        m_process.start(QStringLiteral(ORVIA_ACTOR),
                        {QStringLiteral("--gtest_filter=Actor.") + QString::fromLatin1(part)});
    }

    ~Person()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for the part to end, at most until the day's deadline; its whole output when it
    // failed.
    ::testing::AssertionResult finished(const QDeadlineTimer &deadline)
    {
        if (!m_process.waitForStarted(10000))
            return ::testing::AssertionFailure()
                   << m_part << " did not start: " << m_process.errorString().toStdString();
        const bool ended =
            m_process.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 1)));
        const QString output = QString::fromLocal8Bit(m_process.readAll());
        std::printf("%s: %lld ms\n", m_part, static_cast<long long>(m_clock.elapsed()));
        // A part that matched no test would end well having done nothing.
        if (ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 &&
            output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
            return ::testing::AssertionSuccess();
        const char *how = !ended                                          ? " did not end"
                          : m_process.exitStatus() == QProcess::CrashExit ? " crashed"
                                                                          : " failed";
        return ::testing::AssertionFailure() << m_part << how << ":\n" << output.toStdString();
    }

private:
    const char *m_part;
    QProcess m_process;
    QElapsedTimer m_clock;
};

bool writeSettings(const QString &path, const TestServer &server, const Azurite &store)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("[server]\nHostName=127.0.0.1\nPort=%1\nCaFile=%2\n"
                           "[stores]\nConfigStoreUrl=%3\nSoundStoreUrl=%3\nSoundStoreAccount=%4\n"
                           "[update]\nSelfUpdate=false\n"
                           "[security]\nCodeCipherKey=%5\nLockCode=%6\n"
                           "[speech]\nEngine=none\n")
                .arg(server.port())
                .arg(server.caFile(), store.endpoint(), Azurite::account(), schoolday::kCodeKey,
                     schoolday::kLockCode)
                .toUtf8());
    return true;
}

class SchoolDay : public ::testing::TestWithParam<Backend> {};

} // namespace

namespace orvia::server::testing {
void PrintTo(Backend backend, std::ostream *os)
{
    *os << backendName(backend);
}
} // namespace orvia::server::testing

TEST_P(SchoolDay, FromTheTeachersFilesToTheHandOver)
{
    if (!TestDatabase::available(GetParam()))
        GTEST_SKIP() << "PostgreSQL is not running (scripts/test.sh starts it)";
    Azurite store;
    ASSERT_TRUE(store.started()) << store.error().toStdString();
    std::optional<TestDatabase> database;
    TestServer::Options options;
    options.extraConfig =
        QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
            .arg(store.endpoint(), Azurite::account(), QString::fromLatin1(Azurite::key()));
    if (GetParam() == Backend::Postgres) {
        database.emplace(Backend::Postgres);
        options.databaseSection = database->configSection();
    }
    TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // Well inside CTest's 300 s, so that a part that hangs is reported with its output.
    const QDeadlineTimer deadline(240000);
    QTemporaryDir folder;
    const QDir day(folder.path());
    ASSERT_TRUE(day.mkpath(QStringLiteral("exchange")));
    ASSERT_TRUE(writeSettings(day.filePath(QStringLiteral("orvia.ini")), server, store));

    ASSERT_TRUE(Person(day, QStringLiteral("office"), "AdministratorIssuesTheTeachersFiles",
                       {{QStringLiteral("ORVIA_CREDENTIAL"),
                         server.credentialFile(QStringLiteral("administrator.idf"))}})
                    .finished(deadline));
    ASSERT_TRUE(
        Person(day, QStringLiteral("colleague"), "ColleagueTellsHisTeacherId").finished(deadline));
    ASSERT_TRUE(Person(day, QStringLiteral("teacher"), "TeacherPreparesTheDay").finished(deadline));
    {
        // Both students train at the same time, each at a computer of their own.
        std::vector<std::unique_ptr<Person>> students;
        for (const QString &name : schoolday::kStudents)
            students.push_back(std::make_unique<Person>(
                day, name.section(u' ', 0, 0).toLower(), "StudentTrainsTheDay",
                QList<QPair<QString, QString>>{{QStringLiteral("ORVIA_STUDENT"), name}}));
        for (auto &student : students)
            EXPECT_TRUE(student->finished(deadline));
    }
    if (HasFailure())
        return;
    ASSERT_TRUE(Person(day, QStringLiteral("teacher"), "TeacherFollowsUpAndHandsAStudentOver")
                    .finished(deadline));
    ASSERT_TRUE(Person(day, QStringLiteral("colleague"), "ColleagueFindsTheHandedOverStudent")
                    .finished(deadline));
}

INSTANTIATE_TEST_SUITE_P(Backends, SchoolDay, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return std::string(orvia::server::testing::backendName(info.param));
                         });
