/*
 * Ties a runner's dialog to m_core, which holds the course of the training. The window passes
 * show, hide, close and cancel on to the core and writes the display time the core gives into the
 * bar's label. buildBar fills m_info, so it must run before adapt or beginCorrectionRun touches
 * that label.
 */
#include "training/runnerwindow.h"

#include "training/runnertexts.h"
#include "training/trainingsession.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace orvia {

namespace rt = texts::runner;

RunnerWindow::RunnerWindow(TClientModule1 &module, TrainingSession &session,
                           RunnerDependencies dependencies, QWidget *parent)
    : QDialog(parent), m_module(module), m_session(session), m_deps(std::move(dependencies))
{
    connect(&m_core, &PresentationCore::recordingLost, this, [this] {
        if (m_digi)
            m_digi->setEnabled(false);
    });
}

TrainingDisplay RunnerWindow::beginTraining()
{
    // Settings are read before the window is shown, because showing it runs showEvent, which
    // already calls into the core.
    m_core.readSettings();
    showOnWholeScreen(this);
    const TrainingDisplay display =
        TrainingDisplay::read(m_module, m_session.currentProgram, m_deps.schoolFont);
    display.paintWindow(this);
    return display;
}

// On false the window has already been told to close, so a caller should not go on with the
// training.
bool RunnerWindow::ready()
{
    m_core.restartDisplayTime();
    if (m_core.ready(this))
        return true;
    close();
    return false;
}

void RunnerWindow::beginCorrectionRun()
{
    show();
    // Shown from the result window, which has the keyboard until the runner takes it.
    raise();
    activateWindow();
    m_rattning->show();
    m_core.restartDisplayTime();
    m_info.displayTime->setText(rt::displayTimeText(m_core.displayTime()));
}

RunnerBottomBar RunnerWindow::buildBar(bool exerciseFirst)
{
    RunnerBottomBar bar =
        buildRunnerBar(this, exerciseFirst, m_deps.speech, [this] { return m_core.speechOn(); });
    m_info = bar.info;
    return bar;
}

void RunnerWindow::adapt(int outcome)
{
    if (m_core.adapt(outcome))
        m_info.displayTime->setText(rt::displayTimeText(m_core.displayTime()));
}

void RunnerWindow::AvbrytBtnClick()
{
    // The core is told first, because close() leads to closeEvent, which asks the core whether a
    // result is wanted.
    m_core.cancel();
    close();
}

void RunnerWindow::nextWrongWord()
{
    m_core.walkToWrongWord();
}

void RunnerWindow::hideRunner()
{
    hide();
    m_rattning->hide();
}

void RunnerWindow::reject()
{
    // Escape is "Avbryt", and only while that button is enabled.
    if (m_avbryt->isEnabled())
        AvbrytBtnClick();
}

void RunnerWindow::closeEvent(QCloseEvent *event)
{
    // The answer is taken before the window closes but acted on afterwards, so the result comes up
    // once the runner has handled its closing.
    const bool wantResult = m_core.closing();
    // Not QDialog's: that would route the close box through reject(), which is "Avbryt".
    QWidget::closeEvent(event);
    if (wantResult)
        m_core.showResult();
}

void RunnerWindow::showEvent(QShowEvent *event)
{
    m_core.windowShown();
    QDialog::showEvent(event);
}

void RunnerWindow::hideEvent(QHideEvent *event)
{
    m_core.windowHidden();
    QDialog::hideEvent(event);
}

} // namespace orvia
