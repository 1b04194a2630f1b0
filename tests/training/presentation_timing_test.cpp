#include "platform/realtime/realtimescope.h"
#include "readingworld.h"
#include "runnerworld.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <sched.h>

using namespace orvia;
using namespace orvia::testing;

namespace {

RunnerTimer *preciseTimer(QObject *parent)
{
    return new PreciseRunnerTimer(parent);
}

// Keeps the GUI thread busy for `ms` soon after a presentation began, as a loaded computer
// would: the word stays on screen that much longer than its display time.
void stallSoon(int ms)
{
    QTimer::singleShot(5, Qt::PreciseTimer, [ms] { QThread::msleep(ms); });
}

void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer guard;
    guard.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || guard.elapsed() > 20000)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
}

const QList<Word> kWords{
    {QStringLiteral("katt"),
     {QStringLiteral("katt"), QStringLiteral("kat"), QStringLiteral("kalt")}},
    {QStringLiteral("hund"),
     {QStringLiteral("hund"), QStringLiteral("hunn"), QStringLiteral("hud")}},
    {QStringLiteral("häst"),
     {QStringLiteral("häst"), QStringLiteral("hest"), QStringLiteral("häs")}},
};

} // namespace

TEST(PresentationTiming, AWordHeldOnScreenByABusyComputerCountsAsDisturbedInBothRunners)
{
    // Spelling: one part group per word, 50 ms on screen, but the thread is stalled 100 ms.
    {
        RunnerWorld w(kWords, 0, 8, 0, 50, false, preciseTimer);
        w.session.disturbedPresentations = 7; // left from an earlier session
        int shown = 0;
        bool prompt = false;
        QObject::connect(w.runner.get(), &TVisaForm::groupShown, [&] {
            if (shown++ == 0)
                stallSoon(100);
        });
        QObject::connect(w.runner.get(), &TVisaForm::answerReady, [&] { prompt = true; });
        w.startExercise();
        waitFor([&] { return prompt; });
        ASSERT_TRUE(prompt);
        EXPECT_EQ(w.session.disturbedPresentations, 1);
    }
    // Reading: the word is shown 50 ms and stalled the same way.
    {
        ExerciseSetup setup = readingSetup(2, 0);
        setup.vistid = 50;
        setup.minTime = 50;
        ReadingWorld w(kWords, setup, preciseTimer);
        w.session.disturbedPresentations = 7;
        bool alternatives = false;
        QObject::connect(w.runner.get(), &TZeVisaForm::wordShown, [] { stallSoon(100); });
        QObject::connect(w.runner.get(), &TZeVisaForm::alternativesShown,
                         [&] { alternatives = true; });
        w.startExercise();
        waitFor([&] { return alternatives; });
        ASSERT_TRUE(alternatives);
        EXPECT_EQ(w.session.disturbedPresentations, 1);
    }
}

TEST(PresentationTiming, HandFiredTimersMeasureNothing)
{
    // Fired at once, each group would be 600 ms short if it were taken for real time.
    RunnerWorld spelling(kWords, 0, 1);
    spelling.startExercise();
    spelling.runToAnswer();
    EXPECT_EQ(spelling.session.disturbedPresentations, 0);

    ReadingWorld reading(kWords);
    reading.startExercise();
    reading.runToAlternatives();
    EXPECT_EQ(reading.session.disturbedPresentations, 0);
}

TEST(RealtimeScope, RaisesTheThreadWhereAllowedAndGivesItsPolicyBack)
{
    const int before = realtime::RealtimeScope::currentPolicy();
    ASSERT_EQ(before, SCHED_OTHER);
    {
        realtime::RealtimeScope outer;
        if (outer.source() == realtime::RealtimeScope::Source::None) {
            // Not permitted on this machine: nothing changes and nothing fails.
            EXPECT_EQ(realtime::RealtimeScope::currentPolicy(), SCHED_OTHER);
        } else {
            EXPECT_NE(realtime::RealtimeScope::currentPolicy(), SCHED_OTHER);
            // A scope inside one leaves the outer one's policy in place when it ends.
            {
                realtime::RealtimeScope inner;
            }
            EXPECT_NE(realtime::RealtimeScope::currentPolicy(), SCHED_OTHER);
        }
    }
    EXPECT_EQ(realtime::RealtimeScope::currentPolicy(), before);
}
