#pragma once

#include "platform/ui/announcer.h"
#include "training/presentationwatch.h"
#include "training/runnerdata.h"
#include "training/runnertimer.h"
#include "training/wordpanellook.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <array>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace orvia {

class TClientModule1;
class SpeechOutput;
class RecordingPlayer;
struct TrainingSession;
namespace ui {
class DialogService;
}

// The reading runner of programs 2 to 6: per word a fixation mark, the target flashed or
// spoken, then up to five alternatives in random slots; the student picks one by click or by
// its number. Also runs the correction run of the result window's "Rätta fel".
class TZeVisaForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSlots = 5;
    // Alternatives and the answers compared with them are cut to the training fields' width.
    static constexpr int kAlternativeLength = 60;

    struct Dependencies {
        SpeechOutput *speech = nullptr;
        RecordingPlayer *recordings = nullptr;
        ui::DialogService *dialogs = nullptr;
        std::function<bool(int words)> askReady;  // the ready dialog; default shows TInfoDlgForm
        std::function<void()> showResult;         // "Ja" on the closing question
        std::function<void()> correctionRunEnded; // no wrong word left: the result window's state
        TimerFactory makeTimer;                   // default: precise timers
        // Held while the window shows; default: none (the program asks for real time).
        PriorityFactory raisePriority;
        // Milliseconds of a monotonic clock; default: a QElapsedTimer of this window.
        std::function<qint64()> clock;
        // A number drawn uniformly from 1..n; default: a generator seeded from the clock
        // before each shuffle.
        std::function<int(int n)> random;
        QString schoolFont; // where the display settings name no font; empty: Verdana
        std::function<void(const QString &)> readAloud; // "Läs upp" in the ready dialog
    };

    TZeVisaForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                QWidget *parent = nullptr);

    // The runner's entry points.
    void setUp();
    void startCorrectionRun();

    // Handlers, public so the state machine can be driven without a screen.
    void presentRow();
    void PaustimerTimer();
    void MellanTimerTimer();
    void Timer1Timer();
    void takeAnswer(int slot); // a click on slot 1..5 or its number label, or its number key
    void rightClicked(int slot);
    void NastaBtnClick();
    void TaOmBtnClick();
    void DigiBtnClick();
    void AvbrytBtnClick();
    void nextWrongWord();

    int displayTime() const { return m_displayTime; }
    bool keyPreview() const { return m_keyPreview; }
    int alternativesCount() const { return int(m_alternatives.size()); }
    // Which alternative field (1 = od1_ratt, 2..5 = od2..od5) the slot holds; 0 when free.
    int fieldInSlot(int slot) const { return m_slotField[slot - 1]; }
    QLabel *alternative(int slot) const { return m_aOrd[slot - 1]; }
    QLabel *numberLabel(int slot) const { return m_lNr[slot - 1]; }
    QLabel *wordLabel() const { return m_visOrd; }
    QWidget *wordPanel() const { return m_panel; }
    RunnerTimer *timer1() const { return m_timer1; }
    RunnerTimer *pauseTimer() const { return m_pauseTimer; }
    RunnerTimer *gapTimer() const { return m_gapTimer; }
    QString soundContainer() const { return m_container; }

Q_SIGNALS:
    void fixationShown();
    void wordShown();
    void wordHidden();
    void alternativesShown();
    void answered(int slot);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Alternative {
        QString text;
        int field; // 1 = od1_ratt, 2..5 = od2..od5
    };

    void build();
    void layOutPanel();
    void placeLabels();
    int rowStep(int lineHeight) const; // from one row of the panel to the next
    void placeTarget(const QString &text);
    void resetPanelLabels();
    void showAlternatives();
    void layOutAlternatives();
    void speakTarget();
    void recordingFailed(const std::exception &error);
    void playWordRecording();
    void paintVerdict(QLabel *label, bool right);
    void stopTimers();
    bool shuffle();
    int draw(int n);
    qint64 now() const;
    QString target() const;
    void onF4();
    void onF5();

    TClientModule1 &m_module;
    TrainingSession &m_session;
    Dependencies m_deps;
    QElapsedTimer m_monotonic;
    QRandomGenerator m_random;

    QWidget *m_panel = nullptr;
    QLabel *m_punkt = nullptr;
    QLabel *m_visOrd = nullptr;
    std::array<QLabel *, kSlots> m_aOrd{};
    std::array<QLabel *, kSlots> m_lNr{};
    QLabel *m_rattning = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label5 = nullptr;
    QLabel *m_tidsval = nullptr;
    QLabel *m_tidstyr = nullptr;
    QLabel *m_bokOvn = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_speechBox = nullptr;
    QSlider *m_rateBar = nullptr;
    QSlider *m_volumeBar = nullptr;
    QPushButton *m_digi = nullptr;
    QPushButton *m_taOm = nullptr;
    QPushButton *m_nasta = nullptr;
    QPushButton *m_avbryt = nullptr;
    RunnerTimer *m_timer1 = nullptr;
    RunnerTimer *m_pauseTimer = nullptr;
    RunnerTimer *m_gapTimer = nullptr;
    PresentationWatch m_watch;
    WordPanelLook m_look;
    ui::Announcer m_announcer{this};
    std::unique_ptr<realtime::RealtimeScope> m_priority;

    RunnerSettings m_settings;
    TrainingRows m_rows{m_module};

    // Of the exercise being trained, read at the start.
    int m_program = 0;
    std::array<QVariant, 4> m_codes; // zefeltyp1..4

    QList<Alternative> m_alternatives; // the non-empty ones, in field order
    std::array<int, kSlots> m_slotField{};
    int m_displayTime = 1000;
    int m_textWidth = 0;
    bool m_answerGiven = false;
    bool m_wordShown = false;
    bool m_keyPreview = false;
    qint64 m_decisionStart = 0;
    // Counts presentations; a wait that returns into a presentation that was interrupted
    // (closed, or started again) must not go on with it.
    int m_presentation = 0;
    QString m_container;
    QString m_soundFile;
};

} // namespace orvia
