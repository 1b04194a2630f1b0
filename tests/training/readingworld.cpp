/*
 * Drives the reading runner without real time or services: speech, recordings and dialogs are the
 * scripted members, and by default timers, clock and slot draws belong to the test too. A test
 * builds the world, calls startExercise, steps to the alternatives with runToAlternatives, answers
 * through choose and then reads labels, counters or the table row. The hooks capture this, so
 * members changed after construction take effect at the next call.
 */
#include "readingworld.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

namespace orvia::testing {

ExerciseSetup readingSetup(int program, int pres)
{
    ExerciseSetup setup;
    setup.program = program;
    setup.pres = pres;
    return setup;
}

ReadingWorld::ReadingWorld(const QList<Word> &list, ExerciseSetup setup, TimerFactory timers,
                           PriorityFactory priority)
{
    setUpExercise(module, words, header, list, setup);
    TZeVisaForm::Dependencies d;
    d.speech = &speech;
    d.recordings = &recordings;
    d.dialogs = &dialogs;
    d.askReady = [this](int) { return ready; };
    d.showResult = [this] { ++resultShown; };
    d.correctionRunEnded = [this] { ++correctionEnded; };
    d.makeTimer = timers ? timers : [](QObject *parent) -> RunnerTimer * {
        return new ManualRunnerTimer(parent);
    };
    // A caller's own timers leave clock and random unset here, so now and random have no effect in
    // that mode.
    if (!timers) {
        d.clock = [this] { return now; };
        // Draws count from 1: for n = 4 the fallback gives 1 to 4, and a test's random must use
        // the same range.
        d.random = [this](int n) {
            return random ? random(n) : int(QRandomGenerator::global()->bounded(n)) + 1;
        };
    }
    d.raisePriority = std::move(priority);
    runner = std::make_unique<TZeVisaForm>(module, session, d);
    runner->resize(1200, 800);
    start = std::make_unique<ExerciseStart>(module, session, 1);
    start->hooks().runReading = [this] { runner->setUp(); };
}

void ReadingWorld::startExercise()
{
    module.dataset(u"AttGoraCDS")->first();
    start->start();
}

ManualRunnerTimer *ReadingWorld::timer(const char *name) const
{
    return runner->findChild<ManualRunnerTimer *>(QString::fromLatin1(name));
}

QStringList ReadingWorld::runToAlternatives()
{
    QStringList fired;
    // Each round fires the first timer that accepts, then starts again from Paustimer. The ten
    // rounds bound the loop, so it can return with the alternatives still hidden.
    for (int guard = 0; guard < 10 && !runner->keyPreview(); ++guard) {
        for (const char *name : {"Paustimer", "MellanTimer", "Timer1"}) {
            if (timer(name)->fire()) {
                fired << QString::fromLatin1(name);
                break;
            }
        }
    }
    return fired;
}

int ReadingWorld::slotOf(const QString &text) const
{
    for (int s = 1; s <= runner->alternativesCount(); ++s) {
        if (runner->alternative(s)->text() == text)
            return s;
    }
    return 0;
}

QString ReadingWorld::slotText(int slot) const
{
    return runner->alternative(slot)->text();
}

void ReadingWorld::choose(const QString &text)
{
    runner->takeAnswer(slotOf(text));
}

QPushButton *ReadingWorld::button(const char *name) const
{
    return runner->findChild<QPushButton *>(QString::fromLatin1(name));
}

QLabel *ReadingWorld::label(const char *name) const
{
    return runner->findChild<QLabel *>(QString::fromLatin1(name));
}

QVariant ReadingWorld::rowValue(const char16_t *field) const
{
    return table()->value(field);
}

} // namespace orvia::testing
