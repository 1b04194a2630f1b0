#pragma once

#include "runnerworld.h"
#include "training/tzevisaform.h"

class QLabel;

namespace orvia::testing {

// A reading exercise in the to-do list and the reading runner on hand-fired timers, a clock the
// test moves and, when `random` is set, slot draws the test chooses.
ExerciseSetup readingSetup(int program = 2, int pres = 0);

class ReadingWorld {
public:
    // With `timers`, the runner runs on them and on its own clock and random draws.
    explicit ReadingWorld(const QList<Word> &words, ExerciseSetup setup = readingSetup(),
                          TimerFactory timers = {}, PriorityFactory priority = {});

    TClientModule1 module{TClientModule1::Dependencies{}};
    FixedProvider words;
    FixedProvider header;
    TrainingSession session;
    ScriptedSpeech speech;
    ScriptedRecordings recordings;
    ui::ScriptedDialogService dialogs;
    qint64 now = 1'000'000; // the runner's monotonic clock, ms
    std::function<int(int n)> random;
    int resultShown = 0;
    int correctionEnded = 0;
    bool ready = true;
    std::unique_ptr<TZeVisaForm> runner;
    std::unique_ptr<ExerciseStart> start;

    void startExercise();
    ManualRunnerTimer *timer(const char *name) const;
    // Fires the timers in turn until the alternatives show; the names of those fired.
    QStringList runToAlternatives();
    // The slot showing this text; 0 when none does.
    int slotOf(const QString &text) const;
    QString slotText(int slot) const;
    void choose(const QString &text);
    QPushButton *button(const char *name) const;
    QLabel *label(const char *name) const;
    QVariant rowValue(const char16_t *field) const;
    dataset::Dataset *table() const { return module.dataset(u"TraningTable"); }
};

} // namespace orvia::testing
