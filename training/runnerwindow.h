#pragma once

#include "platform/ui/announcer.h"
#include "training/presentationcore.h"
#include "training/runnerbar.h"
#include "training/trainingdisplay.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvia {

class TClientModule1;
struct TrainingSession;

// The life of a runner's window around the presentation core, the same for both runners: the
// whole screen and the display settings at the start, the ready dialog, the real-time scope
// while shown, the closing question, Escape as "Avbryt", the correction run's beginning and
// end. A runner adds its display of a word and its answer (RunnerDisplay's present and
// verdicts) and builds its controls into the members below.
class RunnerWindow : public QDialog, protected RunnerDisplay {
    Q_OBJECT
public:
    int displayTime() const { return m_core.displayTime(); }
    bool keyPreview() const { return m_keyPreview; }
    QString soundContainer() const { return m_core.soundContainer(); }

    // Handlers, public so the state machine can be driven without a screen.
    void AvbrytBtnClick();
    void nextWrongWord();

protected:
    RunnerWindow(TClientModule1 &module, TrainingSession &session, RunnerDependencies dependencies,
                 QWidget *parent);

    // A training starts: the program's settings, the whole screen, the display settings
    // painted on the window. What the runner shows its words in.
    TrainingDisplay beginTraining();
    // The ready dialog at the first row. False: the student said no and the window closed.
    bool ready();
    // The correction run starts: the window shows over the result window with "Rättning".
    void beginCorrectionRun();
    // The bottom bar with its info row; the runner adds its buttons.
    RunnerBottomBar buildBar(bool exerciseFirst);
    // After an answer: the next display time under time pressure, shown in the bar.
    void adapt(int outcome);

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;

    void closeRunner() override { close(); }
    void hideRunner() override;

    TClientModule1 &m_module;
    TrainingSession &m_session;
    RunnerDependencies m_deps;
    PresentationCore m_core{m_module, m_session, m_deps, *this, this};
    TrainingRows &m_rows = m_core.rows();
    ui::Announcer m_announcer{this};

    RunnerInfo m_info;
    QLabel *m_rattning = nullptr;
    QPushButton *m_digi = nullptr;
    QPushButton *m_taOm = nullptr;
    QPushButton *m_nasta = nullptr;
    QPushButton *m_avbryt = nullptr;
    bool m_keyPreview = false;
};

} // namespace orvia
