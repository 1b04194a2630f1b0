/*
 * Runs the program's start sequence with a real main window, scripted dialogs and a temporary
 * folder, and checks which steps happened and in what order. The hooks stand in for the update
 * check, the downloads, the activation and the login: they append a text to one shared list, which
 * a test then compares. A test first prepares its fixture (login file, a replaced hook, a scripted
 * answer, page states) and only then calls run, since the sequence meets all of that while it
 * runs. Afterwards it reads the list, the dialogs shown, the environment and the window. The last
 * test needs no sequence and feeds INI text straight to the parser of the published connection
 * settings.
 */
#include "app/apptexts.h"
#include "app/clientenvironment.h"
#include "app/startupsequence.h"
#include "app/thuvudform.h"
#include "app/update/publishedfiles.h"
#include "common/checkvalue.h"
#include "common/error.h"
#include "platform/ui/scripteddialogservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// The hooks capture this, so a fixture must stay where it was built; a copied or moved one would
// record into the old object.
struct Fixture {
    QTemporaryDir root;
    ClientEnvironment env;
    THuvudForm window;
    ui::ScriptedDialogService dialogs;
    QStringList calls;
    StartupSequence::Hooks hooks;

    Fixture()
    {
        // User data and program folder both lie in the temporary folder, so each test starts from
        // an empty one. The home folder is used only as text: it comes back in the call "dialogs
        // /home/anna".
        SystemFacts facts;
        facts.primaryScreen = QSize(800, 600);
        facts.userDataFolder = root.path();
        facts.homeFolder = QStringLiteral("/home/anna");
        facts.programFolder = root.path();
        env = ClientEnvironment::build(facts);
        env.createApplicationDataFolder();
        hooks.checkForUpdate = [this] { calls << QStringLiteral("update"); };
        hooks.showVersion = [this](const QString &v) { calls << v; };
        hooks.prepareLoginDialogs = [this](const QString &home) {
            calls << QStringLiteral("dialogs ") + home;
        };
        // Records whether the temporary folder exists at this very moment. The bool is printed as
        // a number, so "temp=1" in the expected list proves that the folder was made before this
        // step.
        hooks.downloadConfiguration = [this] {
            calls << QStringLiteral("configuration temp=%1").arg(QDir(env.tempFolder).exists());
        };
        hooks.loadInformationDocument = [this] { calls << QStringLiteral("information"); };
        hooks.activateLoginFile = [this](const QString &path) {
            calls << QStringLiteral("activate %1").arg(path);
        };
        hooks.startSession = [this] { calls << QStringLiteral("session"); };
    }

    // Leaves an empty file, which is enough because the session hook reads nothing. A failed
    // ASSERT returns from this helper only; the test itself runs on.
    void writeLoginFile() const
    {
        QFile file(env.loginFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Builds a new sequence for each call, with the hooks as they are now, so a test may replace a
    // hook any time before this. Without an override value the sequence gets an empty optional.
    void run(const QStringList &arguments, std::optional<std::int32_t> overrideValue = {})
    {
        // The program changes its working folder at start; the start folder is what counts.
        StartupSequence(env, window, dialogs,
                        CommandLine(arguments, QStringLiteral("/started/here")), overrideValue,
                        hooks)
            .run();
    }
};

} // namespace

TEST(StartupSequence, RunsItsStepsInOrderAndLogsInFromTheLoginFile)
{
    Fixture f;
    f.writeLoginFile();
    f.run({});
    // The whole list is compared, so an extra, missing or swapped call fails too. The version
    // entry has no prefix because its hook stores the text it is given.
    EXPECT_EQ(f.calls, (QStringList{QStringLiteral("update"), QStringLiteral("Version: 1.3.64.10"),
                                    QStringLiteral("dialogs /home/anna"),
                                    QStringLiteral("configuration temp=1"),
                                    QStringLiteral("information"), QStringLiteral("session")}));
    EXPECT_TRUE(f.dialogs.shown().isEmpty());
    EXPECT_EQ(f.window.pages()->currentWidget(), f.window.startPage());
}

// The missing login file drops the session and nothing else that is checked here: the temporary
// folder is still made, and it is still there when the run has ended.
TEST(StartupSequence, WithoutLoginFileNobodyLogsIn)
{
    Fixture f;
    f.run({});
    EXPECT_FALSE(f.calls.contains(QStringLiteral("session")));
    EXPECT_TRUE(QDir(f.env.tempFolder).exists());
}

TEST(StartupSequence, ACodeActivationsLeftoversAreRemoved)
{
    // A run killed while its activation was on screen leaves the fetched credential file, the
    // account's secret, in its private folder. The next start removes such folders and nothing
    // else: a link named like one goes as a link, what it points to stays.
    Fixture f;
    // The folder has to exist before the run, since the leftovers are planted in it.
    f.env.createTemporaryFolder();
    const QDir temp(f.env.tempFolder);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // One leftover holds a file and the next is empty, so removal has to work for both. In each
    // name "kod-" is followed by six letters or digits.
    write(temp.filePath(QStringLiteral("kod-Ab12Cd/Temp.idf")), "anna's secret");
    ASSERT_TRUE(temp.mkpath(QStringLiteral("kod-x9Y8z7")));
    write(temp.filePath(QStringLiteral("annat.txt")), "kept");
    // Starts with "kod-" as well, but a longer name with hyphens follows, so the prefix alone must
    // not be enough to delete a folder.
    write(temp.filePath(QStringLiteral("kod-mapp-av-anna/fil")), "kept");
    const QString outside = f.root.filePath(QStringLiteral("utanför"));
    write(QDir(outside).filePath(QStringLiteral("fil")), "kept");
    ASSERT_TRUE(QFile::link(outside, temp.filePath(QStringLiteral("kod-Link00"))));

    f.run({});
    // QDir::System also lists links whose target is gone, so a link left behind could not hide
    // from this comparison. The list comes sorted by name, which is QDir's default.
    EXPECT_EQ(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("annat.txt"), QStringLiteral("kod-mapp-av-anna")}));
    EXPECT_TRUE(QFile::exists(QDir(outside).filePath(QStringLiteral("fil"))));
}

// The login file is present, so the missing session can only come from the exception. The error
// must also reach the caller of run, not end inside the sequence.
TEST(StartupSequence, AFailingStepEndsTheSequenceThere)
{
    Fixture f;
    f.writeLoginFile();
    f.hooks.downloadConfiguration = [] {
        throw Error(QStringLiteral("Error receiving data: (10054)"));
    };
    EXPECT_THROW(f.run({}), Error);
    EXPECT_FALSE(f.calls.contains(QStringLiteral("information")));
    EXPECT_FALSE(f.calls.contains(QStringLiteral("session")));
}

// One row of the table. An empty question means that no dialog may appear, and the answer is then
// not used. An empty tail means that neither an activation nor a session followed.
struct CommandLineCase {
    QStringList arguments;
    QString question; // empty: no question
    bool answer;
    QStringList tail; // calls after "information"
};

// GoogleTest finds this function by the argument's type and names a failing row with it, for
// example "/my files/per.idf (Ja)". Rows without a question print "(Nej)", as their answer is
// false.
void PrintTo(const CommandLineCase &c, std::ostream *os)
{
    *os << c.arguments.join(QLatin1Char(' ')).toStdString() << (c.answer ? " (Ja)" : " (Nej)");
}

class StartupCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(StartupCommandLine, AsksAndActivatesAsTheArgumentsSay)
{
    const CommandLineCase c = GetParam();
    Fixture f;
    // Every row has a login file, so a tail without "session" shows that the command line stopped
    // the login.
    f.writeLoginFile();
    // The answer must be waiting before the run, because the question is asked in the middle of
    // it.
    if (!c.question.isEmpty())
        f.dialogs.answerNext(c.answer);
    f.run(c.arguments);
    if (c.question.isEmpty()) {
        EXPECT_TRUE(f.dialogs.shown().isEmpty());
    } else {
        ASSERT_EQ(f.dialogs.shown().size(), 1);
        EXPECT_EQ(f.dialogs.shown()[0].kind, ui::ScriptedDialogService::Kind::Question);
        EXPECT_EQ(f.dialogs.shown()[0].text, c.question);
    }
    // With the five usual calls before it, "information" has index 4 and mid(5) leaves what the
    // arguments caused. Were "information" missing, indexOf would give -1 and the whole list would
    // be compared.
    EXPECT_EQ(f.calls.mid(f.calls.indexOf(QStringLiteral("information")) + 1), c.tail);
    EXPECT_FALSE(f.env.certificateOverride);
}

// The first two rows differ only in the answer: after a no the tail is empty, so refusing the file
// does not fall back to the login file.
INSTANTIATE_TEST_SUITE_P(
    Table, StartupCommandLine,
    ::testing::Values(
        // Only the file name is named; the file is activated under the wait cursor.
        CommandLineCase{{QStringLiteral("/some/folder/anna.idf")},
                        texts::activateFileQuestion(QStringLiteral("anna.idf")),
                        true,
                        {QStringLiteral("activate /some/folder/anna.idf")}},
        CommandLineCase{{QStringLiteral("/some/folder/anna.idf")},
                        texts::activateFileQuestion(QStringLiteral("anna.idf")),
                        false,
                        {}},
        // A relative name is a file in the folder the program was started in.
        CommandLineCase{{QStringLiteral("anna.idf")},
                        texts::activateFileQuestion(QStringLiteral("anna.idf")),
                        true,
                        {QStringLiteral("activate /started/here/anna.idf")}},
        // Arguments are joined with blanks before the test.
        CommandLineCase{{QStringLiteral("/my"), QStringLiteral("files/per.idf")},
                        texts::activateFileQuestion(QStringLiteral("per.idf")),
                        true,
                        {QStringLiteral("activate /my files/per.idf")}},
        // Upper case asks nothing, and a command line stops the automatic login.
        CommandLineCase{{QStringLiteral("/some/folder/ANNA.IDF")}, QString(), false, {}},
        CommandLineCase{{QStringLiteral("--verbose")}, QString(), false, {}}));

// The flag is set only when the given value equals the check value of the argument. Such an
// argument does not stop the automatic login, unlike "--verbose" in the table above.
TEST(StartupSequence, OverrideValueSetsTheFlagAndStillLogsIn)
{
    Fixture f;
    f.writeLoginFile();
    const QString argument = QStringLiteral("tillåt-certifikat");
    f.run({argument}, checkValue(argument));
    EXPECT_TRUE(f.env.certificateOverride);
    EXPECT_TRUE(f.calls.contains(QStringLiteral("session")));

    // A fresh fixture is needed because the first one keeps its flag set. A value one too high
    // must leave the flag off.
    Fixture other;
    other.run({argument}, checkValue(argument) + 1);
    EXPECT_FALSE(other.env.certificateOverride);
}

TEST(StartupSequence, HidesEveryPageButStart)
{
    Fixture f;
    QTabWidget *pages = f.window.pages();
    // Shows every page and selects the last one first, so that the final state comes from the
    // sequence and not from how the window was built.
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, true);
    pages->setCurrentIndex(pages->count() - 1);
    f.run({});
    // Comparing the two truth values checks both directions: the start page is visible and each
    // other page is hidden.
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->isTabVisible(i), pages->widget(i) == f.window.startPage()) << i;
    EXPECT_EQ(pages->currentWidget(), f.window.startPage());
}

TEST(PublishedConnectionSettings, AreReadAsIniReadersReadThem)
{
    // Other letter case in the section name, a line without "=", comments and CR LF.
    const auto params = connectionParamsFromIni(
        QStringLiteral("; utgiven 2026-12-01\r\n[datasnapconnection]\r\nDriverName=DataSnap\r\n"
                       "Gammal rad utan likhetstecken\r\nHostName=orvia.skolan.se\r\nPort=443\r\n"
                       "[Annat]\r\nHostName=fel\r\n"),
        QStringLiteral("FilterSQLConnection.ini"));
    // Stops here when nothing was parsed, since the next lines dereference the result. The later
    // section repeats HostName with "fel", which must not replace the right host.
    ASSERT_TRUE(params);
    EXPECT_EQ(params->server.hostName, QStringLiteral("orvia.skolan.se"));
    EXPECT_EQ(params->server.port, QStringLiteral("443"));
    EXPECT_TRUE(params->server.urlPath.isEmpty()); // left out: empty, as the section says

    // Without the wanted section there is no result at all, rather than one with empty fields. The
    // same holds below for a web page delivered in place of the file.
    EXPECT_FALSE(connectionParamsFromIni(QStringLiteral("[Annat]\nHostName=x\n"),
                                         QStringLiteral("FilterSQLConnection.ini")));
    EXPECT_FALSE(connectionParamsFromIni(QStringLiteral("<html>Not found</html>"),
                                         QStringLiteral("FilterSQLConnection.ini")));
}
