// Every window of every role as a screen reader finds it: each page, the menu and the windows
// its entries open, and the windows of each role's work, read from outside through AT-SPI.
// Each part fails with the list of everything on screen a reader could not name.
#include "actor.h"
#include "app/apptexts.h"
#include "app/thuvudform.h"
#include "screenreader.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::schoolday;

namespace {

// Logged in with the demonstration account's credential file (ORVIA_CREDENTIAL), as the desktop
// opens an .idf file.
std::unique_ptr<Actor> loggedIn(const QString &file)
{
    auto person = std::make_unique<Actor>(QStringList{qEnvironmentVariable("ORVIA_CREDENTIAL")});
    person->dialogs.answerNext(texts::activateFileQuestion(file), true);
    person->start();
    Actor::waitUntil([&] { return !person->window().userNameLabel()->text().isEmpty(); },
                     "the login");
    return person;
}

// Every page the role has, read once open.
void readEveryPage(Actor &person, ScreenReader &reader)
{
    QTabWidget *pages = person.window().pages();
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        person.openPage(pages->tabText(i));
        QTest::qWait(200); // the page's data is in
        reader.look(pages->tabText(i));
    }
}

// A modal window the menu entry opens, read while it shows, then closed as Escape closes it.
void readMenuWindow(Actor &person, ScreenReader &reader, const char *entry)
{
    if (QAction *action = person.window().action(QString::fromLatin1(entry));
        !action || !action->isEnabled())
        return; // not this role's
    const auto step = Actor::whenModal<QDialog>([&](QDialog *dialog) {
        QTest::qWait(300);
        reader.look(QString::fromLatin1(entry));
        dialog->reject();
    });
    person.chooseFromMenu(entry);
    step->check(entry);
}

void readTheMenu(Actor &person, ScreenReader &reader)
{
    // The menu runs its own event loop while it is open: it is read from inside it.
    QMenu *menu = person.window().applicationMenu();
    bool read = false;
    QTimer::singleShot(300, menu, [&] {
        if (menu->isVisible())
            reader.look(QStringLiteral("menyn"));
        read = true;
        menu->close();
    });
    Actor::hands().click(person.window().menuButton());
    Actor::waitUntil([&] { return read; }, "the menu to be read");
    for (const char *entry :
         {"Anvandaruppgifter", "Talinstallningar", "Programversion", "AktiveraMedKod"})
        readMenuWindow(person, reader, entry);
}

void requireAllNamed(const ScreenReader &reader)
{
    EXPECT_GT(reader.looks(), 0);
    EXPECT_TRUE(reader.unnamed().isEmpty())
        << reader.unnamed().size() << " things a reader cannot name:\n"
        << reader.unnamed().join(u'\n').toStdString();
}

} // namespace

TEST(Actor, ReaderReadsTheStudentsWindows)
{
    auto student = loggedIn(QStringLiteral("elev.idf"));
    ScreenReader reader;
    readEveryPage(*student, reader);
    readTheMenu(*student, reader);
    requireAllNamed(reader);
    student->quit();
}

TEST(Actor, ReaderReadsTheTeachersWindows)
{
    auto teacher = loggedIn(QStringLiteral("larare.idf"));
    ScreenReader reader;
    readEveryPage(*teacher, reader);
    readTheMenu(*teacher, reader);
    requireAllNamed(reader);
    teacher->quit();
}

TEST(Actor, ReaderReadsTheAdministratorsWindows)
{
    auto admin = loggedIn(QStringLiteral("administrator.idf"));
    ScreenReader reader;
    readEveryPage(*admin, reader);
    readTheMenu(*admin, reader);
    requireAllNamed(reader);
    admin->quit();
}
