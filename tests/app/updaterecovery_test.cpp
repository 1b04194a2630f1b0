// What the program does at start with an install that was under way: it settles only what the
// installer itself could have left, and only one installer or recovery works at a time.
#include "app/update/updateinstaller.h"
#include "common/error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace orvia;

namespace {

// Goes into each package's ORVIA-PRODUCT file and to the installers, so both sides name the same
// product.
const QString kProduct = QStringLiteral("Orvia Programmen 2015");

// Creates missing parent folders and replaces old content. A failed ASSERT returns from this
// helper only, not from the test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Every entry below `folder`, links as links (never followed), files with their bytes.
std::map<std::string, std::string> snapshot(const QString &folder)
{
    // Keys are paths relative to the folder, so two snapshots of it compare directly. Times and
    // permissions are not recorded, so a change in those alone goes unnoticed.
    std::map<std::string, std::string> out;
    // Hidden and System bring in dot files, dangling links and pipes, which would otherwise be
    // missing from the comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what;
        // Has to come before the folder test, because isDir follows a link and would report a link
        // to a folder as a folder.
        if (info.isSymLink()) {
            what = "<link " + info.symLinkTarget().toUtf8() + ">";
        } else if (info.isDir()) {
            what = "<folder>";
        } else {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            what = f.readAll();
        }
        out[QDir(folder).relativeFilePath(path).toStdString()] = what.toStdString();
    }
    return out;
}

// In the cases below, an entry marked as replaced has its backup at backup/<path> in the work
// folder.
QJsonObject entry(const QString &path, bool replaced)
{
    return {{QStringLiteral("path"), path}, {QStringLiteral("replaced"), replaced}};
}

// The state is fixed to "installing", so each journal made here claims an install that was cut
// short.
QByteArray journal(const QJsonArray &files, const QStringList &folders = {})
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("state"), QStringLiteral("installing")},
                           {QStringLiteral("files"), files},
                           {QStringLiteral("folders"), QJsonArray::fromStringList(folders)}})
        .toJson();
}

// A program folder, a folder beside it that is none of the program's business, and the work
// folder an install would use.
struct Scene {
    // Members are initialized in the order they are declared: program needs dir, and work needs
    // program. Reordering them would read a member that is not built yet.
    QTemporaryDir dir;
    QString program = dir.filePath(QStringLiteral("program"));
    QString outside = dir.filePath(QStringLiteral("outside"));
    QString work = UpdateInstaller::workFolderOf(program);

    // The outside folder is bait. Its "orvia" has the name of a program file, so a misled restore
    // would find something to copy, and its "empty" folder could be deleted by a plain rmdir. The
    // work folder is not made here, because one case puts a link in its place.
    Scene()
    {
        writeFile(QDir(program).filePath(QStringLiteral("orvia")), "program");
        writeFile(QDir(program).filePath(QStringLiteral("lib/libx.so")), "library");
        writeFile(QDir(outside).filePath(QStringLiteral("x")), "precious");
        writeFile(QDir(outside).filePath(QStringLiteral("orvia")), "not the program");
        QDir().mkpath(QDir(outside).filePath(QStringLiteral("empty")));
    }
    QString inWork(const QString &relative) const { return QDir(work).filePath(relative); }
    void writeJournal(const QByteArray &bytes) const
    {
        QDir().mkpath(work);
        writeFile(inWork(QStringLiteral("journal.json")), bytes);
    }
};

// Runs the recovery in a process of its own (UpdateRecoveryChild.Child below), with its memory
// bounded, so a recovery that hangs or reads without end is seen as a failure, not as a stuck
// test. Returns the child's exit code, or -1 when it had to be killed.
int recoverInChild(const QString &program)
{
    // Starts this same test executable again, filtered to the one child test. The folder travels
    // in an added environment variable, and the rest of the environment is kept.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVIA_RECOVER_PROGRAM"), program);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=UpdateRecoveryChild.Child")});
    if (!child.waitForFinished(10000)) {
        child.kill();
        // Waits for the killed process to end, so that the QProcess object is not destroyed while
        // its child still runs.
        child.waitForFinished();
        return -1;
    }
    // A crash gives -2, so 0 is left for a recovery that returned.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

} // namespace

// Only the child process does work here. In an ordinary run the variable is unset and the test
// skips itself.
TEST(UpdateRecoveryChild, Child)
{
    const QString program = qEnvironmentVariable("ORVIA_RECOVER_PROGRAM");
    if (program.isEmpty())
        GTEST_SKIP() << "run by UpdateRecovery.ActsOnlyOnWhatTheInstallerCouldHaveWritten";
    // 512 shifted left by 20 is 536,870,912 bytes. Memory requests beyond that fail, so reading an
    // endless file ends the child early instead of filling the machine's memory.
    const rlimit heap{rlim_t(512) << 20, rlim_t(512) << 20};
    setrlimit(RLIMIT_DATA, &heap);
    UpdateInstaller::recover(program);
    // Leaves at once with code 0, without GoogleTest's closing work. The recovery's result is
    // dropped, so the parent learns only that it returned and must judge the rest from the
    // folders.
    std::_Exit(0);
}

TEST(UpdateRecovery, ActsOnlyOnWhatTheInstallerCouldHaveWritten)
{
    // arrange gets a fresh scene and plants one bad state in it. inChild is for states that could
    // make the recovery hang or read forever.
    struct Case {
        const char *what;
        std::function<void(Scene &)> arrange;
        bool inChild = false;
    };
    const QList<Case> cases{
        {"a path that climbs out of the program folder",
         [](Scene &s) { s.writeJournal(journal({entry(QStringLiteral("../outside/x"), false)})); }},
        {"an absolute path",
         [](Scene &s) {
             // QDir::filePath returns an absolute path unchanged, so simply joining it to the
             // program folder would not keep it inside.
             s.writeJournal(journal({entry(QDir(s.outside).filePath(QStringLiteral("x")), false)}));
         }},
        {"a replaced entry whose backup path leads into the work folder",
         [](Scene &s) {
             // Joined plainly, the backup is backup/../outside/x, which is the planted outside/x
             // in the work folder, while the target is the "precious" file beside the program. The
             // backup folder must exist, or the ".." could not be resolved.
             s.writeJournal(journal({entry(QStringLiteral("../outside/x"), true)}));
             QDir().mkpath(s.inWork(QStringLiteral("backup")));
             writeFile(s.inWork(QStringLiteral("outside/x")), "planted");
         }},
        {"a folder entry outside",
         [](Scene &s) { s.writeJournal(journal({}, {QStringLiteral("../outside/empty")})); }},
        {"a work folder that is a link",
         [](Scene &s) { ASSERT_TRUE(QFile::link(s.outside, s.work)); }},
        {"a backup folder that is a link",
         [](Scene &s) {
             // Followed through the link, the backup of "orvia" would be the outside file "not the
             // program", and restoring it would overwrite the real one.
             s.writeJournal(journal({entry(QStringLiteral("orvia"), true)}));
             ASSERT_TRUE(QFile::link(s.outside, s.inWork(QStringLiteral("backup"))));
         }},
        {"a backup that is a folder, not a file",
         [](Scene &s) {
             s.writeJournal(journal({entry(QStringLiteral("orvia"), true)}));
             QDir().mkpath(s.inWork(QStringLiteral("backup/orvia/inside")));
         }},
        {"a target reached through a link in the program folder",
         [](Scene &s) {
             // The path "Manualer/x" has no ".." and looks harmless as text, yet it ends at
             // outside/x. Checking the text alone does not catch it.
             ASSERT_TRUE(
                 QFile::link(s.outside, QDir(s.program).filePath(QStringLiteral("Manualer"))));
             s.writeJournal(journal({entry(QStringLiteral("Manualer/x"), false)}));
         }},
        {"more entries than any package could make",
         [](Scene &s) {
             // The first of the 300,001 entries names a real program file as newly added. If the
             // recovery acted on entries before refusing the journal, that file would be gone from
             // the snapshot.
             QJsonArray files{entry(QStringLiteral("orvia"), false)};
             for (int i = 0; i < 300000; ++i)
                 files.append(entry(QStringLiteral("f%1").arg(i), false));
             s.writeJournal(journal(files));
         }},
        {"a journal that is a pipe",
         [](Scene &s) {
             // Opening a pipe for reading blocks until somebody writes, which nobody does here, so
             // this case runs in the child.
             QDir().mkpath(s.work);
             ASSERT_EQ(::mkfifo(QFile::encodeName(s.inWork(QStringLiteral("journal.json"))), 0600),
                       0);
         },
         true},
        {"a journal that is a link to an endless device",
         [](Scene &s) {
             QDir().mkpath(s.work);
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"),
                                     s.inWork(QStringLiteral("journal.json"))));
         },
         true},
    };
    for (const Case &c : cases) {
        Scene s;
        c.arrange(s);
        // Taken after arrange, so that links planted by the case count as part of the state to
        // keep.
        const auto program = snapshot(s.program);
        const auto outside = snapshot(s.outside);
        if (c.inChild)
            EXPECT_EQ(recoverInChild(s.program), 0) << c.what;
        else
            EXPECT_EQ(UpdateInstaller::recover(s.program), UpdateInstaller::Recovery::SetAside)
                << c.what;
        EXPECT_EQ(snapshot(s.program), program) << c.what;
        EXPECT_EQ(snapshot(s.outside), outside) << c.what;
        // Set aside under another name, so that no later start or install acts on it.
        const QFileInfo work(s.work);
        // exists follows links and is false for a dangling one, so isSymLink is asked as well.
        EXPECT_FALSE(work.exists() || work.isSymLink()) << c.what;
        // Exactly one renamed entry must lie beside the program folder. For the child cases this
        // is the only proof that the work folder was set aside.
        EXPECT_EQ(QDir(s.dir.path())
                      .entryList({QStringLiteral("program.orvia-update.refused-*")},
                                 QDir::AllEntries | QDir::System | QDir::Hidden)
                      .size(),
                  1)
            << c.what;
    }
}

namespace {

// Writes the files to a folder and returns them as a gzipped tar read from the tool's standard
// output. The product file comes first, the others follow in the map's key order. If tar cannot
// run, the result is empty.
QByteArray makePackage(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QStringList names{QStringLiteral("ORVIA-PRODUCT")};
    writeFile(QDir(folder).filePath(names.first()), kProduct.toUtf8());
    for (auto it = files.begin(); it != files.end(); ++it) {
        writeFile(QDir(folder).filePath(it.key()), it.value());
        names << it.key();
    }
    QProcess tar;
    // tar runs inside the folder and gets relative names, so the archive holds "lib/libx.so" and
    // no path of this machine.
    tar.setWorkingDirectory(folder);
    tar.start(QStringLiteral("tar"),
              QStringList{QStringLiteral("-czf"), QStringLiteral("-")} + names);
    tar.waitForFinished();
    return tar.readAllStandardOutput();
}

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

TEST(UpdateRecovery, OneInstallOrRecoveryAtATime)
{
    // At every step of an install, another start recovers and another installer begins: neither
    // may touch the install under way, which ends with the new program whole.
    Scene s;
    const QByteArray package = makePackage(s.dir.filePath(QStringLiteral("src")),
                                           {{QStringLiteral("orvia"), "new program"},
                                            {QStringLiteral("lib/libx.so"), "new library"},
                                            {QStringLiteral("ny/fil"), "added"}});
    // Its content differs from the first package, so a second installer that got through would
    // show as "other program".
    const QByteArray other = makePackage(s.dir.filePath(QStringLiteral("other")),
                                         {{QStringLiteral("orvia"), "other program"}});
    UpdateInstaller installer(s.program, kProduct);
    int steps = 0;
    int nestedInstalls = 0;
    // Runs inside install, on the same thread. The exclusion must therefore also hold between two
    // objects of one process, not just between processes.
    installer.afterStep = [&](int step) {
        steps = step;
        const UpdateInstaller::Recovery r = UpdateInstaller::recover(s.program);
        EXPECT_TRUE(r == UpdateInstaller::Recovery::Busy ||
                    r == UpdateInstaller::Recovery::NothingToDo)
            << step;
        // The second installer is expected to throw Error, which is swallowed; only a success is
        // counted. It has no afterStep of its own, so the attempts do not nest further.
        try {
            UpdateInstaller(s.program, kProduct).install(other, sha(other));
            ++nestedInstalls;
        } catch (const Error &) {
        }
    };
    ASSERT_NO_THROW(installer.install(package, sha(package)));
    // Guards against a test that proves nothing: the last step number shows that the hook really
    // ran, up to step 6 at least.
    EXPECT_GE(steps, 6);
    EXPECT_EQ(nestedInstalls, 0);
    // Not const, because operator[] may insert. A missing file then reads as an empty string and
    // fails the comparison.
    auto after = snapshot(s.program);
    EXPECT_EQ(after["orvia"], "new program");
    EXPECT_EQ(after["lib/libx.so"], "new library");
    EXPECT_EQ(after["ny/fil"], "added");
    EXPECT_FALSE(QFileInfo::exists(s.work));
}
