#pragma once

#include "common/catalogue/catalogue.h"
#include "common/error.h"
#include "data/tclientmodule1.h"
#include "platform/ui/scripteddialogservice.h"
#include "training/exercisestart.h"
#include "training/trainingsession.h"
#include "training/tvisaform.h"
#include "training/wordvoice.h"

#include <QSet>

#include <array>
#include <functional>
#include <utility>

namespace orvia::testing {

// A provider that always answers with the same rows, as the server would for one exercise.
struct FixedProvider final : dataset::DatasetProvider {
    dataset::Table table;
    dataset::Table open(const dataset::Params &) override { return table; }
    dataset::ApplyResult apply(const dataset::Delta &) override
    {
        return dataset::ApplyResult::refuse(0, QStringLiteral("read only"));
    }
};

struct ScriptedSpeech final : SpeechOutput {
    QStringList spoken;
    bool recordingsFirstValue = false;
    int rate = 0, volume = 0;
    // Runs inside the wait for the voice, as the user's clicks do.
    std::function<void()> whileSpeaking;
    void speak(const QString &text) override
    {
        if (!text.isEmpty())
            spoken << text;
        if (auto during = std::exchange(whileSpeaking, {}))
            during();
    }
    void setRate(int r) override { rate = r; }
    void setVolume(int v) override { volume = v; }
    bool recordingsFirst() const override { return recordingsFirstValue; }
};

struct ScriptedRecordings final : RecordingPlayer {
    QSet<QString> files;
    QStringList said, played;
    bool recordingExists(const QString &, const QString &file) override
    {
        return files.contains(file);
    }
    bool downloadFails = false; // the file vanished between the check and the download
    void sayWordFromRecording(const QString &, const QString &file) override
    {
        if (downloadFails)
            throw Error(QStringLiteral("Error receiving data: (10054) Connection reset by peer."));
        said << file;
    }
    void playRecording(const QString &, const QString &file) override { played << file; }
};

// An exercise word: the whole word and its parts.
struct Word {
    QString helord;
    QStringList parts;
};

// What the to-do row and the student's settings rows hold for an exercise under training.
struct ExerciseSetup {
    int program = 1;
    int pres = 0;
    int partsPerStep = 8;
    int pressFactor = 0;
    int vistid = 600;
    int minTime = 100;
    int maxTime = 3000;
    bool slump = false;
    std::array<QVariant, 4> codes{}; // the exercise's zefeltyp1..4
};

// Local tables standing in for the server: the to-do row, the exercise's words behind fixed
// providers, and the settings rows of the exercise's program.
void setUpExercise(TClientModule1 &module, FixedProvider &words, FixedProvider &header,
                   const QList<Word> &list, const ExerciseSetup &setup);

// The data module with local tables standing in for the server, an exercise in the to-do list,
// the settings rows of the spelling program, and a runner on hand-fired timers.
class RunnerWorld {
public:
    explicit RunnerWorld(const QList<Word> &words, int pres = 0, int partsPerStep = 8,
                         int pressFactor = 0, int vistid = 600, bool slump = false,
                         TimerFactory timers = {}, PriorityFactory priority = {});

    TClientModule1 module{TClientModule1::Dependencies{}};
    FixedProvider words;
    FixedProvider header;
    TrainingSession session;
    ScriptedSpeech speech;
    ScriptedRecordings recordings;
    ui::ScriptedDialogService dialogs;
    int resultShown = 0;
    int correctionEnded = 0;
    std::unique_ptr<TVisaForm> runner;
    std::unique_ptr<ExerciseStart> start;
    bool ready = true;

    ManualRunnerTimer *timer(const char *name) const;
    // Fires the pause, then every display and gap timer until the answer prompt shows.
    QList<QPair<int, int>> runToAnswer();
    void answer(const QString &typed);
    QPushButton *button(const char *name) const;
    QVariant rowValue(const char16_t *field) const;
    dataset::Dataset *table() const { return module.dataset(u"TraningTable"); }
    void startExercise();
};

} // namespace orvia::testing
