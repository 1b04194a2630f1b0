#pragma once

#include "training/presentationwatch.h"
#include "training/runnerdata.h"
#include "training/runnertimer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace orvia {

class TClientModule1;
class SpeechOutput;
class RecordingPlayer;
struct TrainingSession;
namespace ui {
class DialogService;
}

// What every runner is given.
struct RunnerDependencies {
    SpeechOutput *speech = nullptr;
    RecordingPlayer *recordings = nullptr;
    ui::DialogService *dialogs = nullptr;
    std::function<bool(int words)> askReady;  // the ready dialog; default shows TInfoDlgForm
    std::function<void()> showResult;         // "Ja" on the closing question
    std::function<void()> correctionRunEnded; // no wrong word left: the result window's state
    TimerFactory makeTimer;                   // default: precise timers
    // Held while the window shows; default: none (the program asks for real time).
    PriorityFactory raisePriority;
    QString schoolFont; // where the display settings name no font; empty: Verdana
    std::function<void(const QString &)> readAloud; // "Läs upp" in the ready dialog
};

// What a runner plugs into the core: its own display of a word and its own verdict.
class RunnerDisplay {
public:
    virtual ~RunnerDisplay() = default;
    // The current row, from its first phase.
    virtual void present() = 0;
    // The answer just given to the current row is not the right one.
    virtual bool answerStillWrong() const = 0;
    // The row was answered wrongly in the training (what the correction run goes over).
    virtual bool answeredWrong() const = 0;
    // The training is over: the window closes (and may ask its closing question).
    virtual void closeRunner() = 0;
    // The correction run is over: the window goes.
    virtual void hideRunner() = 0;
};

// The trial loop both runners share: what is presented when, apart from how it looks. Per
// word a sequence of phases (the fixation, the word spoken, its targets on the display time,
// the gaps between them, the answer) run on the timers; the presentation watch and the
// real-time scope while showing; speech and recordings of the word; "Ta om", "Inspelning",
// time pressure's adaptation; the test words; the closing question; the correction run's walk
// over the wrong words. No widgets: a runner plugs its own display and answer in around it.
class PresentationCore : public QObject {
    Q_OBJECT
public:
    // One phase of a word's presentation. Fixation runs on Paustimer, Blank and Target on
    // Timer1 for the display time (a Target is what the presentation watch times), Gap on
    // MellanTimer; Speech says the word and goes on once it is said; Answer ends the sequence.
    // A timed phase's `begin` runs once its timer has started, its `end` once it has stopped.
    struct Phase {
        enum Kind { Fixation, Speech, Blank, Target, Gap, Answer };
        Kind kind;
        std::function<void()> begin = {};
        std::function<void()> end = {};
    };

    // `window` parents the timers and the default ready dialog.
    PresentationCore(TClientModule1 &module, TrainingSession &session, RunnerDependencies &deps,
                     RunnerDisplay &display, QWidget *window);

    // The pause's and the gaps' timers, for the runner to set their times.
    RunnerTimer *pauseTimer() const { return m_pauseTimer; }
    RunnerTimer *gapTimer() const { return m_gapTimer; }
    TrainingRows &rows() { return m_rows; }
    const TrainingRows &rows() const { return m_rows; }
    const RunnerSettings &settings() const { return m_settings; }
    bool speechOn() const { return m_settings.speechSwitchedOn; }

    int displayTime() const { return m_displayTime; }
    // The program's settings and the exercise's sound container, read when a training starts.
    void readSettings();
    QString soundContainer() const { return m_container; }
    // Back to the settings' first display time (a new training, a correction run).
    void restartDisplayTime();
    // After an answer under time pressure: the next display time from how it went (0 wrong,
    // 1 near or retaken, 2 right at once). Whether there is time pressure.
    bool adapt(int outcome);

    // A presentation begins: whatever the one before had running stops.
    void beginPresentation();
    // How every word opens: the fixation, then the word said when it is heard.
    QList<Phase> opening() const;
    // Runs the current row's phases one after the other, from the first.
    void run(QList<Phase> phases);

    // Where the word stands: "Testord 1 av 2" or "Ord nr 3 av 20". The first counted word
    // clears what the test words counted, unless it is shown again.
    struct Place {
        QString heading;
        QString count;
        bool testWord = false;
    };
    Place placeOfWord(bool again);

    // The current word's recording, looked for in the exercise's container.
    void findRecording(const QString &word);
    // "Inspelning" and F4: plays the word's recording and counts it.
    void playRecording();
    // "Ta om" and F5: counts the retake; the word is presented again.
    void countRetake();

    // The ready dialog; on "Ja" the runner takes the keyboard back and the table is at its
    // first row. False: the student said no.
    bool ready(QWidget *window);
    // The real-time scope while the window shows.
    void windowShown();
    void windowHidden();

    // "Nästa": the next row, the next wrong word of a correction run, or the end.
    void goOn();
    // "Avbryt".
    void cancel();
    // The window closes: the presentation stops, and after a counted word the closing
    // question is asked. Whether the student wants the result; call showResult() once the
    // window is closed.
    bool closing();
    void showResult();

    // The correction run's walk: on to the next wrongly answered word among those answered and
    // present it, or end the run.
    void walkToWrongWord();

Q_SIGNALS:
    // The word's recording cannot be played: "Inspelning" is no longer offered.
    void recordingLost();

private:
    // Whether the presentation of that number was interrupted (closed, or begun again) while
    // a wait inside it (speech, a recording) ran.
    bool interrupted(int presentation) const { return presentation != m_presentation; }
    void stopTimers();
    // Says the word: its recording first when the settings ask for it and there is one, else
    // the synthesis. A recording that went missing since its check is said once.
    void sayWord(const QString &word);
    // A recording that cannot be played: never offered again this word, and said why.
    void recordingFailed(const std::exception &error);
    void enter(qsizetype phase);
    void leave(RunnerTimer *timer);
    RunnerTimer *timerOf(Phase::Kind kind) const;

    TClientModule1 &m_module;
    TrainingSession &m_session;
    RunnerDependencies &m_deps;
    RunnerDisplay &m_display;
    RunnerTimer *m_timer1;
    RunnerTimer *m_pauseTimer;
    RunnerTimer *m_gapTimer;
    PresentationWatch m_watch;
    std::unique_ptr<realtime::RealtimeScope> m_priority;
    TrainingRows m_rows;
    RunnerSettings m_settings;
    int m_displayTime = 1000;
    // Counts presentations; a wait that returns into a presentation that was interrupted must
    // not go on with it.
    int m_presentation = 0;
    QList<Phase> m_phases;
    qsizetype m_phase = -1; // the one running in m_phases
    QString m_container;
    QString m_soundFile;
};

} // namespace orvia
