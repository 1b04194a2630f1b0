// A school's whole day across separate processes: the server (on SQLite, then on PostgreSQL),
// the blob store, and one program process per person, each in a home folder of its own, driven
// through its windows. Each person's part is a test of the actor program; this test starts them
// in the order of the day and fails with the first part that fails.
#include "azurite.h"
#include "desktop.h"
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
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/prctl.h>

using namespace orvia;
using orvia::server::testing::Backend;
using orvia::server::testing::TestDatabase;
using orvia::testing::Azurite;
using orvia::testing::TestServer;
using orvia::testing::VirtualDesktop;

namespace {

// How the day's people see the program: offscreen in the C locale, or each at a desktop of their
// own (an X display with a window manager) in Swedish at 1024 × 768, driven by a real pointer
// and keyboard.
enum class Screens { Offscreen, Desktops };

// 1024 × 768, or the size ORVIA_DAY_SCREEN names ("1920x1080"), to look at the day on a larger
// screen, with QT_SCALE_FACTOR or QT_FONT_DPI set for the program.
QSize desktopSize()
{
    const QStringList wh = qEnvironmentVariable("ORVIA_DAY_SCREEN").split(QLatin1Char('x'));
    if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
        return {wh[0].toInt(), wh[1].toInt()};
    return {1024, 768};
}

// One person at a computer of their own: the actor program with a home folder of its own, the
// school's settings file and the folder the day's people share.
class Person {
public:
    Person(const QDir &day, Screens screens, const QString &who, const char *part,
           const QList<QPair<QString, QString>> &extra = {})
        : m_part(part), m_who(who), m_exchange(day.filePath(QStringLiteral("exchange")))
    {
        const QString home = day.filePath(QStringLiteral("homes/") + who);
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("ORVIA_CONFIG"), day.filePath(QStringLiteral("orvia.ini")));
        env.insert(QStringLiteral("ORVIA_EXCHANGE"), m_exchange.path(QString()));
        env.insert(QStringLiteral("ORVIA_SPEECH_ENGINE"), QStringLiteral("none"));
        env.remove(QStringLiteral("LANGUAGE"));
        if (screens == Screens::Desktops) {
            m_desktop = std::make_unique<VirtualDesktop>(desktopSize());
            env.insert(QStringLiteral("DISPLAY"), m_desktop->display());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("LANG"), QStringLiteral("sv_SE.UTF-8"));
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("sv_SE.UTF-8"));
        } else {
            // A school computer may run in any locale; the program is Swedish all the same.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        }
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(home);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_clock.start();
        if (m_desktop && !m_desktop->running())
            return; // said by finished()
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

    // Waits for the part to end, at most until the day's deadline, doing meanwhile what the
    // people ask of the day (`serve`); its whole output when it failed. Its end is noted in the
    // exchange folder for the others ("<who>-finished").
    ::testing::AssertionResult finished(const QDeadlineTimer &deadline,
                                        const std::function<void()> &serve = {})
    {
        if (m_desktop && !m_desktop->running())
            return ::testing::AssertionFailure()
                   << m_part << " has no desktop: " << m_desktop->error().toStdString();
        if (!m_process.waitForStarted(10000))
            return ::testing::AssertionFailure()
                   << m_part << " did not start: " << m_process.errorString().toStdString();
        bool ended = false;
        while (!(ended = m_process.waitForFinished(50)) && !deadline.hasExpired()) {
            if (serve)
                serve();
        }
        m_exchange.put(m_who + QStringLiteral("-finished"), QStringLiteral("1"));
        const QString output = QString::fromLocal8Bit(m_process.readAll());
        std::printf("%s: %lld ms\n", m_part, static_cast<long long>(m_clock.elapsed()));
        // ORVIA_DAY_VERBOSE shows what every part did, not only a failed one's.
        if (qEnvironmentVariableIsSet("ORVIA_DAY_VERBOSE"))
            std::printf("%s\n", qPrintable(output));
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
    QString m_who;
    schoolday::Exchange m_exchange;
    std::unique_ptr<VirtualDesktop> m_desktop;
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

// The day's people stop and start the server through the exchange folder, as a caretaker
// would pull and put back its plug: "server-request" holds "stop" or "start", "server-state"
// says when it is done.
class Caretaker {
public:
    Caretaker(TestServer &server, schoolday::Exchange exchange)
        : m_server(server), m_exchange(std::move(exchange))
    {}
    void operator()()
    {
        const QString request = m_exchange.get(QStringLiteral("server-request"));
        if (request == m_done)
            return;
        if (request == QLatin1String("stop"))
            m_server.stop();
        else if (request == QLatin1String("start"))
            m_server.start();
        else
            return;
        m_done = request;
        m_exchange.put(QStringLiteral("server-state"), request == QLatin1String("stop")
                                                           ? QStringLiteral("stopped")
                                                           : QStringLiteral("started"));
    }

private:
    TestServer &m_server;
    schoolday::Exchange m_exchange;
    QString m_done;
};

void runTheDay(Backend backend, Screens screens)
{
    Azurite store;
    ASSERT_TRUE(store.started()) << store.error().toStdString();
    std::optional<TestDatabase> database;
    TestServer::Options options;
    options.extraConfig =
        QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
            .arg(store.endpoint(), Azurite::account(), QString::fromLatin1(Azurite::key()));
    if (backend == Backend::Postgres) {
        database.emplace(Backend::Postgres);
        options.databaseSection = database->configSection();
    }
    TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // Well inside CTest's limit, so that a part that hangs is reported with its output.
    const QDeadlineTimer deadline(240000);
    QTemporaryDir folder;
    const QDir day(folder.path());
    ASSERT_TRUE(day.mkpath(QStringLiteral("exchange")));
    ASSERT_TRUE(writeSettings(day.filePath(QStringLiteral("orvia.ini")), server, store));
    Caretaker caretaker(server, schoolday::Exchange(day.filePath(QStringLiteral("exchange"))));
    const auto person = [&](const QString &who, const char *part,
                            const QList<QPair<QString, QString>> &extra = {}) {
        return std::make_unique<Person>(day, screens, who, part, extra);
    };

    ASSERT_TRUE(person(QStringLiteral("office"), "AdministratorIssuesTheTeachersFiles",
                       {{QStringLiteral("ORVIA_CREDENTIAL"),
                         server.credentialFile(QStringLiteral("administrator.idf"))}})
                    ->finished(deadline));
    ASSERT_TRUE(
        person(QStringLiteral("colleague"), "ColleagueTellsHisTeacherId")->finished(deadline));
    // Both teachers leave their logins on the classroom's computer; the second activation asks
    // which account to use and offers his own.
    for (const auto &[file, name] : {std::pair{"teacher.idf", schoolday::kTeacher},
                                     std::pair{"colleague.idf", schoolday::kSecondTeacher}})
        ASSERT_TRUE(person(QStringLiteral("classroom"), "TeacherActivatesTheClassroomComputer",
                           {{QStringLiteral("ORVIA_IDF"), QString::fromLatin1(file)},
                            {QStringLiteral("ORVIA_PERSON"), name}})
                        ->finished(deadline));
    ASSERT_TRUE(person(QStringLiteral("teacher"), "TeacherPreparesTheDay")->finished(deadline));
    {
        // Both students train at the same time: Tove at a new computer of her own, Ture at the
        // classroom's, where his teachers' logins already are.
        std::vector<std::unique_ptr<Person>> students;
        for (const QString &name : schoolday::kStudents) {
            const QString first = name.section(u' ', 0, 0).toLower();
            students.push_back(
                person(name == schoolday::kStruggling ? first : QStringLiteral("classroom"),
                       "StudentTrainsTheDay", {{QStringLiteral("ORVIA_STUDENT"), name}}));
        }
        for (auto &student : students)
            EXPECT_TRUE(student->finished(deadline, [&] { caretaker(); }));
    }
    if (::testing::Test::HasFailure())
        return;
    ASSERT_TRUE(person(QStringLiteral("teacher"), "TeacherFollowsUpAndHandsAStudentOver")
                    ->finished(deadline));
    ASSERT_TRUE(person(QStringLiteral("colleague"), "ColleagueFindsTheHandedOverStudent")
                    ->finished(deadline));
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
    runTheDay(GetParam(), Screens::Offscreen);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchoolDay, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return std::string(orvia::server::testing::backendName(info.param));
                         });

// The same day with every person at a real desktop: a window manager places and focuses the
// windows, the locale is Swedish and the screen 1024 × 768.
TEST(SchoolDayOnDesktops, SwedishAt1024x768WithAWindowManager)
{
    runTheDay(Backend::Sqlite, Screens::Desktops);
}

namespace {

// A D-Bus session of the test's own, so that a program's accessibility bridge and the screen
// reader meet on it (the AT-SPI bus is started by it on request) and nothing of the machine's
// own session is touched.
class DBusSession {
public:
    DBusSession()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromLatin1(m_daemon.readLine().trimmed());
    }
    ~DBusSession()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace

// What a screen reader finds in every window of every role, at a desktop with a window manager
// in Swedish: nothing it could act on is left without a name.
TEST(ScreenReader, EveryWindowOfEveryRoleNamesWhatCanBeActedOn)
{
    Azurite store;
    ASSERT_TRUE(store.started()) << store.error().toStdString();
    TestServer::Options options;
    options.extraConfig =
        QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
            .arg(store.endpoint(), Azurite::account(), QString::fromLatin1(Azurite::key()));
    TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    QTemporaryDir folder;
    const QDir day(folder.path());
    ASSERT_TRUE(day.mkpath(QStringLiteral("exchange")));
    ASSERT_TRUE(writeSettings(day.filePath(QStringLiteral("orvia.ini")), server, store));
    const QDeadlineTimer deadline(240000);
    for (const auto &[who, part, file] :
         {std::tuple{"student", "ReaderReadsTheStudentsWindows", "elev.idf"},
          std::tuple{"teacher", "ReaderReadsTheTeachersWindows", "larare.idf"},
          std::tuple{"administrator", "ReaderReadsTheAdministratorsWindows",
                     "administrator.idf"}}) {
        DBusSession bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "no D-Bus session (dbus-daemon)";
        Person person(
            day, Screens::Desktops, QString::fromLatin1(who), part,
            {{QStringLiteral("ORVIA_CREDENTIAL"), server.credentialFile(QString::fromLatin1(file))},
             {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address()},
             {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")},
             {QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1")}});
        EXPECT_TRUE(person.finished(deadline));
    }
}
