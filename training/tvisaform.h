#pragma once

#include "platform/ui/announcer.h"
#include "training/presentationwatch.h"
#include "training/runnerdata.h"
#include "training/runnertimer.h"

#include <QDialog>

#include <array>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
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

// The spelling runner: presents each word of the training table part group by part group,
// spoken or both, takes the typed answer, judges it, and adapts the display time. Also runs
// the correction run of the result window's "Rätta fel".
class TVisaForm : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        SpeechOutput *speech = nullptr;
        RecordingPlayer *recordings = nullptr;
        ui::DialogService *dialogs = nullptr;
        std::function<bool(int words)> askReady;  // the ready dialog; default shows TInfoDlgForm
        std::function<void()> showResult;         // "Ja" on the closing question
        std::function<void()> correctionRunEnded; // all corrected: the result window's state
        TimerFactory makeTimer;                   // default: precise timers
        // Held while the window shows; default: none (the program asks for real time).
        PriorityFactory raisePriority;
        QString schoolFont; // where the display settings name no font; empty: Verdana
        std::function<void(const QString &)> readAloud; // "Läs upp" in the ready dialog
    };

    TVisaForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
              QWidget *parent = nullptr);

    // The runner's entry points.
    void setUp();
    void startCorrectionRun();

    // Handlers, public so the state machine can be driven without a screen.
    void presentWord();
    void PaustimerTimer();
    void Timer1Timer();
    void MellanTimerTimer();
    void RattaBtnClick();
    void NastaBtnClick();
    void TaOmBtnClick();
    void DigiBtnClick();
    void DittSvarBtnClick();
    void AvbrytBtnClick();
    void nextWrongWord();

    int displayTime() const { return m_displayTime; }
    bool keyPreview() const { return m_keyPreview; }
    RunnerTimer *timer1() const { return m_timer1; }
    RunnerTimer *pauseTimer() const { return m_pauseTimer; }
    RunnerTimer *gapTimer() const { return m_gapTimer; }
    QLabel *part(int k) const { return m_parts[k - 1]; }
    QLineEdit *answerEdit() const { return m_edit; }
    QString soundContainer() const { return m_container; }

Q_SIGNALS:
    void groupShown(int firstPart, int lastPart);
    void groupHidden();
    void answerReady();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void layOut();
    void hideParts();
    void placeParts();
    void speakWord();
    void recordingFailed(const std::exception &error);
    void goAnswerReady();
    void showVerdict(bool right);
    void showWholeWord();
    void stopTimers();
    bool speechOn() const;
    void onF4();
    void onF5();
    void onF6();

    TClientModule1 &m_module;
    TrainingSession &m_session;
    Dependencies m_deps;

    QWidget *m_area = nullptr;
    std::array<QLabel *, 8> m_parts{};
    QLabel *m_punkt = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_skrivOrdet = nullptr;
    QLabel *m_rattFel = nullptr;
    QLabel *m_rattning = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label5 = nullptr;
    QLabel *m_tidsval = nullptr;
    QLabel *m_tidstyr = nullptr;
    QLabel *m_bokOvn = nullptr;
    QList<QWidget *> m_speechControls;
    QSlider *m_rateBar = nullptr;
    QSlider *m_volumeBar = nullptr;
    QPushButton *m_digi = nullptr;
    QPushButton *m_taOm = nullptr;
    QPushButton *m_dittSvar = nullptr;
    QPushButton *m_ratta = nullptr;
    QPushButton *m_nasta = nullptr;
    QPushButton *m_avbryt = nullptr;
    RunnerTimer *m_timer1 = nullptr;
    RunnerTimer *m_pauseTimer = nullptr;
    RunnerTimer *m_gapTimer = nullptr;
    PresentationWatch m_watch;
    ui::Announcer m_announcer{this};
    std::unique_ptr<realtime::RealtimeScope> m_priority;

    RunnerSettings m_settings;
    TrainingRows m_rows{m_module};

    int m_displayTime = 1000;
    int m_lineGap = 10; // between the shown word, the answer box and the verdict
    int m_nextPart = 1;
    int m_lastPart = 0;
    bool m_groupShown = false;
    bool m_keyPreview = false;
    // Counts presentations; a wait that returns into a presentation that was interrupted
    // (closed, or started again) must not go on with it.
    int m_presentation = 0;
    QString m_container;
    QString m_soundFile;
};

} // namespace orvia
