#include "app/mainwindowtexts.h"
#include "app/orviaapplication.h"
#include "app/thuvudform.h"
#include "app/update/updatecontrol.h"
#include "app/update/updateinstaller.h"
#include "common/error.h"
#include "platform/ui/filedialoglook.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>
#include <gtest/gtest.h>

using namespace orvia;

namespace {

// Qt keeps a hidden tab in its place and in count(), so the loop has to ask about visibility index
// by index. The result keeps tab order, which the callers compare.
QStringList visibleTabs(const THuvudForm &w)
{
    QStringList tabs;
    for (int i = 0; i < w.pages()->count(); ++i) {
        if (w.pages()->isTabVisible(i))
            tabs << w.pages()->tabText(i);
    }
    return tabs;
}

// Every page a person or the program can get to: the keys that walk tabs, sent from inside the
// page as a person types them, the tab bar's arrows and wheel, and choosing each tab by code.
QStringList reachableTabs(THuvudForm &w)
{
    QTabWidget *tabs = w.pages();
    // A set, since the walks pass the same pages many times. Pages are told apart by title, so two
    // pages with the same title would count as one.
    QSet<QString> reached;
    // Reads whichever page is current after a step, hidden or not. A hidden page that became
    // current therefore ends up in the result and shows as a surplus title.
    const auto note = [&] { reached.insert(tabs->tabText(tabs->currentIndex())); };
    const int n = tabs->count();
    // A null target means the page that is current at the moment of the key press. It cannot be
    // fixed beforehand, because the walk itself changes the page.
    const struct {
        QWidget *to;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } walks[] = {
        {nullptr, Qt::Key_Tab, Qt::ControlModifier},
        {nullptr, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {nullptr, Qt::Key_PageDown, Qt::ControlModifier},
        {nullptr, Qt::Key_PageUp, Qt::ControlModifier},
        {tabs->tabBar(), Qt::Key_Right, Qt::NoModifier},
        {tabs->tabBar(), Qt::Key_Left, Qt::NoModifier},
    };
    for (const auto &walk : walks) {
        // Back to the start page first, so that what one walk reaches does not depend on where the
        // previous one stopped.
        tabs->setCurrentWidget(w.startPage());
        // n counts hidden tabs too, so 2 * n presses are enough to pass the whole row and, for the
        // keys that wrap around, to go past its end as well.
        for (int i = 0; i < 2 * n; ++i) {
            QWidget *to = walk.to ? walk.to : tabs->currentWidget();
            QTest::keyClick(to, walk.key, walk.modifiers);
            note();
        }
    }
    // 120 is one notch of an ordinary wheel in Qt's units; the sign gives the direction, so both
    // ways along the bar are tried.
    for (const int delta : {-120, 120}) {
        tabs->setCurrentWidget(w.startPage());
        for (int i = 0; i < n; ++i) {
            const QPointF at(5, 5);
            QWheelEvent wheel(at, tabs->tabBar()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent delivers at once, so the event may live on the stack and note() already
            // sees the page it led to.
            QCoreApplication::sendEvent(tabs->tabBar(), &wheel);
            note();
        }
    }
    // note() reads the index that is current after the call, not i, so a choice the window turns
    // down is not counted as reached.
    for (int i = 0; i < n; ++i) {
        tabs->setCurrentIndex(i);
        note();
    }
    // The set has no order; going through the tabs again puts the titles in tab order, ready to be
    // compared with an expected list.
    QStringList inOrder;
    for (int i = 0; i < n; ++i) {
        if (reached.contains(tabs->tabText(i)))
            inOrder << tabs->tabText(i);
    }
    tabs->setCurrentWidget(w.startPage());
    return inOrder;
}

} // namespace

// Checks a role's pages twice: by which tabs are visible, and by which pages can be reached at
// all. The second catches a page that is hidden in the bar but still comes up through a key, the
// wheel or a call. Role 7 expects a role without pages of its own to be left with "Start".
TEST(MainWindow, EachRoleSeesItsPages)
{
    const struct {
        int role;
        QStringList tabs;
    } cases[] = {
        {0,
         {QStringLiteral("Start"), QStringLiteral("Till träning"),
          QStringLiteral("Genomförda övningar")}},
        {1,
         {QStringLiteral("Start"), QStringLiteral("Upplägg träning"),
          QStringLiteral("Resultatloggar"), QStringLiteral("Klassöversikt"),
          QStringLiteral("Mina elever"), QStringLiteral("Inloggningskonton"),
          QStringLiteral("Göra egna övningar")}},
        {2, {QStringLiteral("Start"), QStringLiteral("Lärare och Inloggningskonton")}},
        {7, {QStringLiteral("Start")}},
    };
    for (const auto &c : cases) {
        // A new window for each case, so pages shown for one role cannot linger into the next.
        THuvudForm w;
        w.showOnlyStartPage();
        EXPECT_EQ(visibleTabs(w), QStringList{QStringLiteral("Start")});
        w.showPagesOfRole(c.role);
        EXPECT_EQ(visibleTabs(w), c.tabs) << c.role;
        EXPECT_EQ(w.pages()->currentWidget(), w.startPage());
        // Joined into one standard string so that a failure prints readable titles.
        EXPECT_EQ(reachableTabs(w).join(u", ").toStdString(), c.tabs.join(u", ").toStdString())
            << c.role;
    }
    // Every tool page holds the frame of its class until the tool is built.
    THuvudForm w;
    // No role has been chosen for this window, so the frames must be in place from construction.
    // Rows of the table without a frame name are passed over.
    for (const THuvudForm::PageInfo &p : THuvudForm::pageTable()) {
        if (p.frame) {
            EXPECT_EQ(w.frame(QString::fromLatin1(p.page))->objectName(),
                      QString::fromLatin1(p.frame));
        }
    }
}

// Follows Qt's focus chain from the menu button once around and lists the widgets where the Tab
// key would stop.
TEST(MainWindow, TheKeysGoFromTheMenuToTheTabsThroughThePageAndLastToTheStatusBar)
{
    THuvudForm w;
    auto *frame = new QWidget;
    auto *layout = new QVBoxLayout(frame);
    for (const char *name : {"ForstaBtn", "AndraBtn"}) {
        auto *b = new QPushButton(QString::fromLatin1(name), frame);
        b->setObjectName(QString::fromLatin1(name));
        layout->addWidget(b);
    }
    // The two buttons come into the window later than the status bar's indicators, and Qt puts
    // newcomers last in the focus chain. Without a reordering they would follow the indicators
    // instead of the tab bar.
    w.setFrame(QStringLiteral("MinaOvnPage"), frame); // placed after the window was built
    // Role 0 is one that has this page ("Till träning"); it must be visible before it can be made
    // current.
    w.showPagesOfRole(0);
    w.pages()->setCurrentWidget(w.page(QStringLiteral("MinaOvnPage")));
    // This indicator starts out hidden, and a hidden widget would drop out of the list below.
    w.newVersionIndicator()->show();
    w.show(); // laid out: all tabs in view, the tab bar's scroll buttons hidden
    // What the keys reach: shown, and not standing in for another widget.
    QStringList chain;
    QWidget *at = w.menuButton();
    // The chain is a ring, so the walk ends when it is back at the menu button. The do-while form
    // is needed because it also starts there.
    do {
        // TabFocus is one bit of the policy, so a widget with StrongFocus passes too. The proxy
        // test leaves out the tab widget itself, which hands its focus to its tab bar; otherwise
        // the same stop would be listed twice.
        if (at->focusPolicy() & Qt::TabFocus && at->isVisibleTo(&w) && !at->focusProxy())
            chain << at->objectName();
        at = at->nextInFocusChain();
    } while (at != w.menuButton());
    EXPECT_EQ(chain.join(u' ').toStdString(),
              "AppMenuButton qt_tabwidget_tabbar ForstaBtn AndraBtn "
              "ConnectionIndicator NewVersionIndicator");
}

// Goes through the window's states in sequence on one window, so later checks build on the calls
// before them.
TEST(MainWindow, MenuStatesCaptionAndIndicators)
{
    THuvudForm w;
    QMenu *personal = w.findChild<QMenu *>(QStringLiteral("PersonligaInstallningar"));
    ASSERT_NE(personal, nullptr);
    EXPECT_FALSE(personal->isEnabled());
    EXPECT_TRUE(w.findChild<QMenu *>(QStringLiteral("HanteraInloggning"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("UppdateraProgrammet"))->isEnabled());
    // isVisibleTo asks whether the indicator would show if the window did. isVisible would be
    // false here whatever its state, as the window is not shown in this test.
    EXPECT_FALSE(w.newVersionIndicator()->isVisibleTo(&w));
    EXPECT_EQ(w.connectionIndicator()->toolTip(),
              QStringLiteral("Ingen anslutning till  Orvia server"));

    w.enablePersonalSettings();
    EXPECT_TRUE(personal->isEnabled());
    // One call has to switch both the menu action and the indicator; they must not get out of
    // step.
    w.setNewVersionAvailable(true);
    EXPECT_TRUE(w.action(QStringLiteral("UppdateraProgrammet"))->isEnabled());
    EXPECT_TRUE(w.newVersionIndicator()->isVisibleTo(&w));
    EXPECT_EQ(w.newVersionIndicator()->toolTip(), texts::newVersionHint);
    w.setConnected(true);
    EXPECT_EQ(w.connectionIndicator()->toolTip(), QStringLiteral("Ansluten till Orvia Server"));

    // Done before the signal is connected, so that page changes made while switching role do not
    // land in the list.
    w.showPagesOfRole(0);
    QStringList changed;
    // The signal carries the page's name, "MinaOvnPage", while the window title shows the tab's
    // text, "Till träning".
    QObject::connect(&w, &THuvudForm::pageChanged, [&](const QString &p) { changed << p; });
    w.pages()->setCurrentWidget(w.page(QStringLiteral("MinaOvnPage")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvia Programmen - Till träning"));
    EXPECT_EQ(changed, QStringList{QStringLiteral("MinaOvnPage")});

    // "Manualer" without a manuals folder says where they were looked for.
    QStringList notices;
    // Collects the notices in a list instead of leaving them to the window's own way of showing
    // them.
    w.setNotify([&](const QString &text) { notices << text; });
    w.manualsFolder = QStringLiteral("/nonexistent/Manualer/");
    w.action(QStringLiteral("Manualer"))->trigger();
    EXPECT_EQ(notices, QStringList{texts::noManuals(QStringLiteral("/nonexistent/Manualer/"))});

    // A folder the desktop cannot open (the offscreen platform opens nothing) is not passed over
    // in silence.
    QTemporaryDir manuals;
    // Emptied so that the comparison below proves that exactly one notice came from the second
    // attempt.
    notices.clear();
    // The folder exists but is empty, which gets past the check for a missing folder and on to the
    // attempt to open it. The two cases have texts of their own.
    w.manualsFolder = manuals.path();
    w.action(QStringLiteral("Manualer"))->trigger();
    EXPECT_EQ(notices, QStringList{texts::manualsNotOpened(manuals.path())});
}

TEST(MainWindow, AFailedSaveOnClosingKeepsTheWindowOpenForAnotherTry)
{
    // The error handler belongs to the program's own application class, so the test main has to
    // create that class and not a plain QApplication.
    auto *application = dynamic_cast<OrviaApplication *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    QStringList reported;
    application->setErrorHandler([&](const QString &message) { reported << message; });
    THuvudForm w;
    int ends = 0;
    THuvudForm::Closing c;
    // Counts before it throws: the first call fails with ends at 1, the second returns normally
    // with ends at 2. The total thus shows that the save was tried again and not skipped.
    c.endSession = [&] {
        if (++ends == 1)
            throw Error(QStringLiteral("Error sending data: (10061) Connection refused."));
    };
    c.settleMs = 0;
    w.setClosing(c);
    w.show();

    // close() returns false when the window declined the close event. The error must not escape
    // from here but arrive at the handler.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(reported,
              QStringList{QStringLiteral("Error sending data: (10061) Connection refused.")});
    EXPECT_TRUE(w.close()); // the second closing saves again
    EXPECT_EQ(ends, 2);
    // The handler refers to a local list and the application outlives this test, so it has to be
    // taken out before the list is gone.
    application->setErrorHandler({});
}

// All the callbacks and the question write into the same list, so one comparison checks both that
// the steps ran and their order.
TEST(MainWindow, ClosingRunsItsStepsInOrder)
{
    THuvudForm w;
    QStringList steps;
    THuvudForm::Closing c;
    // Answering true opens the branch with the question; the "yes" given further down is what
    // leads on to aborting the print job.
    c.printJobRunning = [&] {
        steps << QStringLiteral("print job?");
        return true;
    };
    c.abortPrintJob = [&] { steps << QStringLiteral("abort print"); };
    c.stopSpeech = [&] { steps << QStringLiteral("speech off"); };
    c.endSession = [&] { steps << QStringLiteral("end session"); };
    c.settleMs = 10;
    w.setClosing(c);
    w.setAskYesNo([&](const QString &q) {
        steps << q;
        return true;
    });
    w.show();
    w.close();
    // The extra parentheses keep the commas inside the braces from being taken as separate
    // arguments of the macro.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("print job?"), texts::printJobQuestion,
                                  QStringLiteral("abort print"), QStringLiteral("speech off"),
                                  QStringLiteral("end session")}));
}

TEST(UpdateControl, ParsesAndComparesVersions)
{
    // The package is named by file name alone; it is resolved against this address, so the last
    // part, controlfile64.inf, is replaced by the package's name.
    const QUrl base(QStringLiteral("https://store/update/controlfile64.inf"));
    // The hash is 64 hexadecimal digits, the length of a SHA-256 value.
    const QByteArray json = R"({"product": "Orvia Programmen 2015", "version": "1.3.65.0",
        "package": "orvia-1.3.65.0.tar.gz", "sha256": ")" +
                            QByteArray(64, 'a') + R"(", "notes": "Nytt"})";
    const auto c = UpdateControl::parse(json, base);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->package, QUrl(QStringLiteral("https://store/update/orvia-1.3.65.0.tar.gz")));
    // Parts are compared from the left: 65 against 64 decides, and the 10 against 0 in the last
    // part no longer matters.
    EXPECT_TRUE(
        c->isNewerFor(QStringLiteral("1.3.64.10"), QStringLiteral("Orvia Programmen 2015")));
    // An equal version is not newer, so an updated program is not offered the same package again.
    EXPECT_FALSE(
        c->isNewerFor(QStringLiteral("1.3.65.0"), QStringLiteral("Orvia Programmen 2015")));
    // The installed version is lower here, so the product name alone must bring about the refusal.
    EXPECT_FALSE(c->isNewerFor(QStringLiteral("1.3.64.10"), QStringLiteral("Något annat")));
    // Parts are compared as numbers: 10 is more than 3, so the installed program is ahead.
    // Compared as text, "1.3" would come after "1.10" and the answer would be wrong.
    EXPECT_FALSE(
        c->isNewerFor(QStringLiteral("1.10.0.0"), QStringLiteral("Orvia Programmen 2015")));
    // Valid JSON without the fields and text that is not JSON both give an empty result, not an
    // exception.
    EXPECT_FALSE(UpdateControl::parse("{}", base).has_value());
    EXPECT_FALSE(UpdateControl::parse("not json", base).has_value());
}

TEST(UpdateControl, FieldsAreBoundedBeforeTheyReachAWidget)
{
    const QUrl base(QStringLiteral("https://store/update/controlfile64.inf"));
    // extra is placed right after the hash's closing quote, so it must begin with a comma; an
    // empty one leaves the object with its four fields.
    const auto control = [&](const QByteArray &version, const QByteArray &extra) {
        return UpdateControl::parse(R"({"product": "Orvia Programmen 2015", "version": ")" +
                                        version + R"(", "package": "p.tar.gz", "sha256": ")" +
                                        QByteArray(64, 'a') + "\"" + extra + "}",
                                    base);
    };
    // 1 << 20 is 1,048,576 characters. Notes that are too long are cut to the limit and the rest
    // of the control file still counts, whereas a bad size below rejects it whole.
    const auto longNotes = control("1.4", R"(, "notes": ")" + QByteArray(1 << 20, 'x') + "\"");
    ASSERT_TRUE(longNotes);
    EXPECT_EQ(longNotes->notes.size(), UpdateControl::kMaxNotes);
    EXPECT_EQ(control("1.4", R"(, "size": 2048)")->size, 2048);
    for (const QByteArray &bad : {QByteArray(R"(, "size": -1)"), QByteArray(R"(, "size": 1.5)"),
                                  QByteArray(R"(, "size": "x")")})
        EXPECT_FALSE(control("1.4", bad)) << bad.constData();
    // 9999999999 has ten digits and would not fit a 32-bit integer, so the version is refused
    // instead of wrapping to some other number.
    EXPECT_FALSE(control("1.9999999999", {})); // a part past nine digits
}

namespace {

// A package as the makers would build it: files plus the product declaration, tar'd and gzip'd.
QByteArray makePackage(const QString &folder, const QMap<QString, QByteArray> &files,
                       const QString &product, const QStringList &extraTarArguments = {})
{
    QDir().mkpath(folder);
    QStringList names;
    // The map hands out its keys in sorted order, so the archive's entries come in that order
    // whatever the order in the test, with the declaration last.
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = QDir(folder).filePath(it.key());
        // A key may hold a path, such as "Manualer/läsanvisning.pdf", whose folder must exist
        // before the file can be opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(it.value());
        names << it.key();
    }
    QFile p(QDir(folder).filePath(QStringLiteral("ORVIA-PRODUCT")));
    p.open(QIODevice::WriteOnly);
    p.write(product.toUtf8());
    // Closed by hand because tar reads the file while p still exists; unwritten bytes would be
    // missing from the package. The files in the loop close when f goes out of scope.
    p.close();
    names << QStringLiteral("ORVIA-PRODUCT");
    QProcess tar;
    tar.setWorkingDirectory(folder);
    // The lone "-" sends the archive to standard output, from where it is returned without a file
    // in between. Extra arguments stand before the names they are to affect.
    tar.start(QStringLiteral("tar"),
              QStringList{QStringLiteral("-czf"), QStringLiteral("-")} + extraTarArguments + names);
    tar.waitForFinished();
    return tar.readAllStandardOutput();
}

QByteArray sha(const QByteArray &b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also fails when
// the file is missing.
QByteArray read(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Creates missing parent folders and replaces earlier content, so it serves both for setting up
// and for starting over.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Installs in a process of its own (the test binary's UpdateInstallerKill.Child), which ends
// itself at once at step `killAt`: exit 0 when killed there, 3 when the install ran to its end.
int installInChild(const QString &program, const QString &package, const QByteArray &sha256,
                   int killAt, const QString &locale = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables; an empty locale leaves the child with what this
    // process has.
    if (!locale.isEmpty())
        env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("ORVIA_KILL_STEP"), QString::number(killAt));
    env.insert(QStringLiteral("ORVIA_KILL_PROGRAM"), program);
    env.insert(QStringLiteral("ORVIA_KILL_PACKAGE"), package);
    env.insert(QStringLiteral("ORVIA_KILL_SHA"), QString::fromLatin1(sha256));
    child.setProcessEnvironment(env);
    // The same binary is started with a filter that lets through just the one test, which takes
    // its orders from the variables above.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=UpdateInstallerKill.Child")});
    // Gives -1 if the child does not start or is not done within 30 seconds, a value neither of
    // the child's two planned exits uses.
    if (!child.waitForFinished(30000))
        return -1;
    return child.exitCode();
}

// Every file and folder below `folder` with its bytes: "the same" means byte for byte.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    // Hidden and system entries are included, so a leftover with a dot name, or a broken link,
    // also shows up as a difference.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // Folders get a marker for content, so an empty folder left behind makes two snapshots
        // differ.
        out.insert(relative, it.fileInfo().isDir() ? QByteArray("<folder>") : read(path));
    }
    return out;
}

} // namespace

// Works on one program folder throughout: first packages that must be refused, then two that must
// go in. The order matters, since the content after the refusals is checked before the first good
// install.
TEST(UpdateInstaller, InstallsOnlyAVerifiedPackageOfThisProduct)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    writeFile(QDir(program).filePath(QStringLiteral("orvia")), "old program");
    // A file of the program's own that happens to carry a backup-like name is left alone.
    writeFile(QDir(program).filePath(QStringLiteral("orvia.orvia-old")), "kept");
    const QString product = QStringLiteral("Orvia Programmen 2015");
    UpdateInstaller installer(program, product);

    const QByteArray good = makePackage(dir.filePath(QStringLiteral("a")),
                                        {{QStringLiteral("orvia"), "new program"},
                                         {QStringLiteral("Manualer/läsanvisning.pdf"), "pdf"}},
                                        product);
    // A wrong hash, and a package of another product, replace nothing.
    EXPECT_THROW(installer.install(good, QByteArray(64, '0')), Error);
    // Its hash is correct, so the declared product is the sole ground for refusing it.
    const QByteArray foreign =
        makePackage(dir.filePath(QStringLiteral("b")), {{QStringLiteral("orvia"), "evil"}},
                    QStringLiteral("Något annat"));
    EXPECT_THROW(installer.install(foreign, sha(foreign)), Error);
    // An entry that climbs out of the program folder is refused before anything is unpacked.
    QDir().mkpath(dir.filePath(QStringLiteral("c/x")));
    // tar renames the entry "orvia" to "../../escaped" while packing; the pattern does not match
    // ORVIA-PRODUCT, which keeps its name. Hash and product are both right, so the path alone must
    // cause the refusal.
    const QByteArray climbing =
        makePackage(dir.filePath(QStringLiteral("c/x")), {{QStringLiteral("orvia"), "x"}}, product,
                    {QStringLiteral("--transform=s,^orvia$,../../escaped,")});
    EXPECT_THROW(installer.install(climbing, sha(climbing)), Error);
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("orvia"))), QByteArray("old program"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escaped"))));

    // A name outside ASCII installs whatever the locale (the archive is read, not listed): in a
    // process started under LC_ALL=C, which runs the install to its end.
    const QString packageFile = dir.filePath(QStringLiteral("good.tar.gz"));
    writeFile(packageFile, good);
    // 100000 lies beyond the steps this small install takes, so the child does not end itself on
    // the way and exits with 3.
    EXPECT_EQ(installInChild(program, packageFile, sha(good), 100000, QStringLiteral("C")),
              3); // installed to the end
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("orvia"))), QByteArray("new program"));
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("Manualer/läsanvisning.pdf"))),
              QByteArray("pdf"));
    // The declaration serves the product check and is not left among the program's files.
    EXPECT_FALSE(QFile::exists(QDir(program).filePath(QStringLiteral("ORVIA-PRODUCT"))));
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("orvia.orvia-old"))), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::workFolderOf(program)));

    // A package made of a whole staging folder ("tar -C staging .") holds its root "./".
    const QString staging = dir.filePath(QStringLiteral("whole"));
    writeFile(QDir(staging).filePath(QStringLiteral("orvia")), "newest program");
    writeFile(QDir(staging).filePath(QStringLiteral("ORVIA-PRODUCT")), product.toUtf8());
    QProcess tar;
    // The entries are named "./orvia" and "./ORVIA-PRODUCT" here, so the declaration has to be
    // found with the "./" in front as well.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), QStringLiteral("-"),
                                      QStringLiteral("-C"), staging, QStringLiteral(".")});
    ASSERT_TRUE(tar.waitForFinished());
    const QByteArray whole = tar.readAllStandardOutput();
    installer.install(whole, sha(whole));
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("orvia"))), QByteArray("newest program"));
}

// First packages that must be refused, then a good package interrupted at step after step. The
// program folder is not rebuilt in between, so anything an earlier round left behind would show in
// the later ones too.
TEST(UpdateInstaller, ARefusedOrFailedInstallLeavesTheProgramFolderAsItWas)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString product = QStringLiteral("Orvia Programmen 2015");
    writeFile(QDir(program).filePath(QStringLiteral("orvia")), "old program");
    writeFile(QDir(program).filePath(QStringLiteral("x1")), "x1 of the program");
    // Clashes with the package entry "last/x", which needs a folder of that name; the folder "lib"
    // below is the opposite case, meeting a package file named "lib".
    writeFile(QDir(program).filePath(QStringLiteral("last")), "a file, not a folder");
    writeFile(QDir(program).filePath(QStringLiteral("lib/libx.so")), "library");
    const auto before = snapshot(program);

    struct Case {
        const char *what;
        QMap<QString, QByteArray> files;
        QStringList tarArguments;
        // Bytes come first, entries second. In the entries case a, b, c and ORVIA-PRODUCT make 4
        // against 3. In the bytes case 4096 stands against 1000; the repeated letter compresses to
        // far less, so it is the unpacked size that has to be counted.
        UpdateInstaller::Limits limits;
    };
    int n = 0;
    const QList<Case> cases{
        {"a file where the program has a file that is used as a folder",
         {{QStringLiteral("x1.orvia-old"), "a"},
          {QStringLiteral("x1"), "b"},
          {QStringLiteral("last/x"), "c"}},
         {},
         {}},
        {"a file where the program has a folder",
         {{QStringLiteral("lib"), "not a folder"}},
         {},
         {}},
        {"more entries than allowed",
         {{QStringLiteral("a"), "1"}, {QStringLiteral("b"), "2"}, {QStringLiteral("c"), "3"}},
         {},
         {1 << 20, 3}},
        {"more bytes than allowed",
         {{QStringLiteral("orvia"), QByteArray(4096, 'x')}},
         {},
         {1000, 100}},
        {"a link",
         {{QStringLiteral("orvia"), "x"}},
         {QStringLiteral("--transform=s,^orvia$,lnk,")},
         {}},
    };
    for (const Case &c : cases) {
        QByteArray package = makePackage(dir.filePath(QStringLiteral("p%1").arg(n++)), c.files,
                                         product, c.tarArguments);
        // makePackage writes ordinary files, so the package with a link is built here and takes
        // the place of the one above. QByteArray compares the text, where comparing c.what
        // directly would compare pointers.
        if (QByteArray(c.what) == "a link") {
            const QString folder = dir.filePath(QStringLiteral("link"));
            QDir().mkpath(folder);
            // The first argument is what the link points to, the second the link itself. tar
            // stores the link as a link, without the content behind it.
            QFile::link(QStringLiteral("/etc/passwd"),
                        QDir(folder).filePath(QStringLiteral("orvia")));
            writeFile(QDir(folder).filePath(QStringLiteral("ORVIA-PRODUCT")), product.toUtf8());
            QProcess tar;
            tar.setWorkingDirectory(folder);
            tar.start(QStringLiteral("tar"),
                      {QStringLiteral("-czf"), QStringLiteral("-"), QStringLiteral("orvia"),
                       QStringLiteral("ORVIA-PRODUCT")});
            tar.waitForFinished();
            package = tar.readAllStandardOutput();
        }
        UpdateInstaller installer(program, product, c.limits);
        EXPECT_THROW(installer.install(package, sha(package)), Error) << c.what;
        EXPECT_EQ(snapshot(program), before) << c.what;
        EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::workFolderOf(program))) << c.what;
    }

    // A failure at any step after the first change puts everything back, new folders too.
    const QByteArray good = makePackage(dir.filePath(QStringLiteral("good")),
                                        {{QStringLiteral("orvia"), "new"},
                                         {QStringLiteral("x1"), "new x1"},
                                         {QStringLiteral("ny/mapp/fil"), "added"}},
                                        product);
    // The install must take at least 8 steps with this package; with fewer, the last rounds would
    // succeed and the expected error would not come.
    for (int failAt = 1; failAt <= 8; ++failAt) {
        UpdateInstaller installer(program, product);
        // Throwing from the hook makes the install fail just after the given step, with the
        // changes up to there already made. Undoing them includes removing "ny" and "ny/mapp",
        // which the snapshot would show.
        installer.afterStep = [failAt](int step) {
            if (step == failAt)
                throw Error(QStringLiteral("Disken är full."));
        };
        EXPECT_THROW(installer.install(good, sha(good)), Error) << failAt;
        EXPECT_EQ(snapshot(program), before) << failAt;
    }
}

TEST(UpdateInstallerKill, Child)
{
    // Runs only as the child of the test below: installs and dies at the given step.
    const QByteArray step = qgetenv("ORVIA_KILL_STEP");
    // In an ordinary run the variable is not set and the test is skipped, so it does not install
    // anything by itself.
    if (step.isEmpty())
        GTEST_SKIP() << "run by UpdateInstaller.AKillAtEveryStepLeavesTheOldOrTheNewProgramWhole";
    UpdateInstaller installer(qEnvironmentVariable("ORVIA_KILL_PROGRAM"),
                              QStringLiteral("Orvia Programmen 2015"));
    const int at = step.toInt();
    // _Exit ends the process on the spot, without destructors or exit handlers, so the installer
    // gets no chance to tidy up. That is what makes it resemble a kill.
    installer.afterStep = [at](int s) {
        if (s == at)
            std::_Exit(0);
    };
    installer.installFile(qEnvironmentVariable("ORVIA_KILL_PACKAGE"), qgetenv("ORVIA_KILL_SHA"));
    // A test that simply returned would exit with 0, which the parent reads as killed. An install
    // that throws does not get here and ends with the test runner's failure code.
    std::_Exit(3); // the install ran to its end
}

TEST(UpdateInstaller, AKillAtEveryStepLeavesTheOldOrTheNewProgramWhole)
{
    QTemporaryDir dir;
    const QString product = QStringLiteral("Orvia Programmen 2015");
    const QString package = dir.filePath(QStringLiteral("package.tar.gz"));
    const QByteArray bytes = makePackage(dir.filePath(QStringLiteral("src")),
                                         {{QStringLiteral("orvia"), "new"},
                                          {QStringLiteral("x1"), "new x1"},
                                          {QStringLiteral("ny/fil"), "added"}},
                                         product);
    writeFile(package, bytes);
    // Removes the whole folder first, so the state a killed install left is not carried into the
    // next round. "kvar" is in no package and must survive in the old and the new program alike.
    const auto freshProgram = [&](const QString &path) {
        QDir(path).removeRecursively();
        writeFile(QDir(path).filePath(QStringLiteral("orvia")), "old");
        writeFile(QDir(path).filePath(QStringLiteral("x1")), "old x1");
        writeFile(QDir(path).filePath(QStringLiteral("kvar")), "untouched");
    };
    const QString program = dir.filePath(QStringLiteral("program"));
    freshProgram(program);
    const auto oldProgram = snapshot(program);
    // A full run first, to learn how many steps there are and what the finished program looks
    // like. steps keeps the last number reported, which sets the end of the loop below.
    int steps = 0;
    UpdateInstaller counting(program, product);
    counting.afterStep = [&](int s) { steps = s; };
    counting.installFile(package, sha(bytes));
    const auto newProgram = snapshot(program);
    // If the two were equal, the comparison in the loop could not tell a finished install from one
    // undone.
    ASSERT_NE(oldProgram, newProgram);
    ASSERT_GE(steps, 6);

    for (int at = 1; at <= steps; ++at) {
        freshProgram(program);
        // 0 proves that the child died at this step; 3 would mean that it ran to the end and the
        // round tested nothing.
        ASSERT_EQ(installInChild(program, package, sha(bytes), at), 0) << at; // killed there
        // Takes nothing but the folder, because the installer object died with the child; what is
        // needed to finish or undo must be found on disk.
        UpdateInstaller::recover(program); // what the next start does
        const auto now = snapshot(program);
        // Either whole program will do, depending on how far the install had come; a mixture of
        // old and new files matches neither snapshot.
        EXPECT_TRUE(now == oldProgram || now == newProgram) << "killed at step " << at;
        EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::workFolderOf(program))) << at;
    }
}

TEST(QtTexts, QtsOwnDialogsAndButtonsSpeakSwedish)
{
    // Returns how many catalogues were installed. The test stops here without one, as the texts
    // below would stay English.
    ASSERT_GE(installQtTranslations(*QCoreApplication::instance()), 1)
        << "Qt's Swedish catalogue is missing (qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Avbryt"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Leta i:"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Files of type:"),
              QStringLiteral("Filer av typen:")); // from Qt's own catalogue

    // The file dialog as a teacher sees it: folder, file and computer named in Swedish, and the
    // whole date of a file in its column.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Böcker")));
    QFile book(dir.filePath(QStringLiteral("vokla.bok")));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.close();
    QFileDialog dialog(nullptr, QStringLiteral("Välj en bokfil"), dir.path());
    // The system's own dialog has no Qt widgets inside, so the model and the view looked up below
    // would not be found. Set before the dialog is fitted, which works on those parts.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ui::fitFileDialog(dialog);
    auto *files = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(files, nullptr);
    const QModelIndex folder = files->index(dir.path());
    // The model reads folders in a thread of its own, so the rows arrive later. The two expected
    // are "Böcker" and "vokla.bok".
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(folder) == 2; }, 5000));
    EXPECT_EQ(files->myComputer().toString(), QStringLiteral("Dator"));
    const QModelIndex sub = files->index(dir.filePath(QStringLiteral("Böcker")));
    const QModelIndex file = files->index(book.fileName());
    // Columns count from 0: name, size, type, date. Column 2 therefore holds the kind of entry and
    // column 3, below, the date.
    EXPECT_EQ(files->data(sub.siblingAtColumn(2)).toString(), QStringLiteral("Mapp"));
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QString date = files->data(file.siblingAtColumn(3)).toString();
    // Measured in the view's own font: a column narrower than the text would show the date cut off
    // with dots.
    EXPECT_GE(details->header()->sectionSize(3), details->fontMetrics().horizontalAdvance(date))
        << date.toStdString();
}

TEST(QtTexts, DatesAndNumbersAreSwedishWhateverTheComputersLocale)
{
    // The test main sets the locale up as the program's main does; CI runs in the C locale.
    const QDateTime when(QDate(2026, 12, 14), QTime(23, 29, 14));
    // Both are checked because code may ask for either: the default locale of the program, or the
    // computer's as Qt reports it.
    for (const QLocale &locale : {QLocale(), QLocale::system()}) {
        // Adds the locale's name to a failure, since both rounds run the same lines.
        SCOPED_TRACE(locale.name().toStdString());
        // The short format leaves out the seconds, so 23:29:14 becomes 23:29.
        EXPECT_EQ(locale.toString(when, QLocale::ShortFormat), QStringLiteral("2026-12-14 23:29"));
        EXPECT_EQ(locale.toString(2.5, 'f', 1), QStringLiteral("2,5"));
    }
}
