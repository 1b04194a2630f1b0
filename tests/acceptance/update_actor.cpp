// The program updated from the menu, and the copy that "Starta om" starts. Both run this part:
// the first finds no new file beside itself and installs the update; the second, started by the
// first from the program's folder, finds the update's file there and says that it came up.
#include "actor.h"
#include "app/singleinstance.h"
#include "app/thuvudform.h"
#include "app/update/updatewindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::schoolday;

namespace {

// What only the update brings.
const QString kNewFile = QStringLiteral("NYTT-I-VERSIONEN.txt");

// The guard as the program's main holds it: taken first, and from the closing on a later start
// waits for this copy.
struct Guard {
    SingleInstanceGuard guard{QStringLiteral("OrviaUpdateTest")};
    SingleInstanceGuard::Outcome outcome = guard.acquire();
};

} // namespace

TEST(Actor, UpdatesFromTheMenuAndComesBackAsTheNewVersion)
{
    const bool restarted =
        QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(kNewFile));
    Guard guard;
    if (restarted) {
        // The copy "Starta om" started: it must not hand over to the closing one and leave.
        ASSERT_TRUE(Actor::exchange().put(QStringLiteral("restarted"),
                                          guard.outcome == SingleInstanceGuard::Outcome::Registered
                                              ? QStringLiteral("up")
                                              : QStringLiteral("left")));
        ASSERT_EQ(guard.outcome, SingleInstanceGuard::Outcome::Registered);
        Actor program;
        program.start();
        ASSERT_TRUE(program.window().isVisible());
        ASSERT_TRUE(Actor::exchange().put(QStringLiteral("restarted-window"),
                                          program.window().windowTitle()));
        program.quit();
        return;
    }
    ASSERT_EQ(guard.outcome, SingleInstanceGuard::Outcome::Registered);
    Actor program;
    QObject::connect(&program.window(), &THuvudForm::closing, &guard.guard,
                     &SingleInstanceGuard::beginClosing);
    program.start();
    QAction *update = program.window().action(QStringLiteral("UppdateraProgrammet"));
    ASSERT_TRUE(update);
    Actor::waitUntil([&] { return update->isEnabled(); }, "the new version to be offered");

    program.dialogs.answerNext(texts::update::question, true);
    const auto window = Actor::whenModal<UpdateWindow>([](UpdateWindow *w) {
        Actor::click(w->button(QStringLiteral("StartaBtn")));
        QPushButton *get = w->button(QStringLiteral("HamtaBtn"));
        Actor::waitUntil([&] { return get->isEnabled(); }, "the new version to be found", 30000);
        Actor::click(get);
        QPushButton *restart = w->button(QStringLiteral("StartaOmBtn"));
        Actor::waitUntil([&] { return restart->isEnabled(); }, "the update to be installed", 60000);
        Actor::click(restart);
    });
    program.chooseFromMenu("UppdateraProgrammet");
    window->check("Uppdatering av Orvia Programmet");
    Actor::waitUntil([&] { return !program.window().isVisible(); }, "the program to close");
    ASSERT_TRUE(QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(kNewFile)));
}
