/*
 * Presents a word as a list of phases and moves the runner from word to word. run() enters the
 * first phase; a timed phase lasts until its timer fires into leave(), speech passes straight on,
 * and an answer phase waits for the student. Callbacks may start another presentation, so a
 * running presentation number is compared after them before the old sequence continues. After an
 * answer, goOn() picks the next word, the next wrong word of a correction run, or the end. The
 * outcome history, tally and recording flag live in the shared session.
 */
#include "training/presentationcore.h"

#include "common/soundcontainer.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "training/adaptation.h"
#include "training/recordings/soundnames.h"
#include "training/runnertexts.h"
#include "training/tinfodlgform.h"
#include "training/trainingsession.h"
#include "training/wordvoice.h"

#include <QWidget>

namespace orvia {

namespace rt = texts::runner;

PresentationCore::PresentationCore(TClientModule1 &module, TrainingSession &session,
                                   RunnerDependencies &deps, RunnerDisplay &display,
                                   QWidget *window)
    : m_module(module), m_session(session), m_deps(deps), m_display(display), m_rows(module)
{
    // Dependencies the caller has supplied are kept. The default must be in place before the three
    // timers are made below.
    if (!m_deps.makeTimer)
        m_deps.makeTimer = [](QObject *parent) { return new PreciseRunnerTimer(parent); };
    if (!m_deps.askReady) {
        m_deps.askReady = [this, window](int words) {
            TInfoDlgForm ready(window);
            ready.setWordCount(words);
            if (m_deps.readAloud)
                ready.setReadAloud(m_deps.readAloud);
            return ready.exec() == QDialog::Accepted;
        };
    }
    m_timer1 = m_deps.makeTimer(window);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_pauseTimer = m_deps.makeTimer(window);
    m_pauseTimer->setObjectName(QStringLiteral("Paustimer"));
    m_gapTimer = m_deps.makeTimer(window);
    m_gapTimer->setObjectName(QStringLiteral("MellanTimer"));
    // All timers end in leave(), which uses the pointer to tell whether the one that fired belongs
    // to the current phase.
    for (RunnerTimer *timer : {m_timer1, m_pauseTimer, m_gapTimer})
        connect(timer, &RunnerTimer::timeout, this, [this, timer] { leave(timer); });
}

void PresentationCore::readSettings()
{
    m_settings = RunnerSettings::read(m_module, m_session.currentProgram);
    m_container = soundContainerOf(m_module.dataset(u"AttGoraCDS")->integer(u"anvid"));
}

void PresentationCore::restartDisplayTime()
{
    m_displayTime = m_settings.startTime;
    m_timer1->setInterval(m_displayTime);
}

bool PresentationCore::adapt(int outcome)
{
    // With adaptation off the outcome is not pushed onto the history either, and false tells the
    // caller that the time is unchanged.
    if (m_settings.pressFactor <= 0)
        return false;
    m_displayTime =
        adaptDisplayTime(m_session.history, outcome, m_rows.displayOrder(), m_displayTime,
                         {m_settings.pressFactor, m_settings.minTime, m_settings.maxTime});
    m_timer1->setInterval(m_displayTime);
    return true;
}

void PresentationCore::beginPresentation()
{
    stopTimers();
    // A callback of the old presentation may still be on the call stack; the new number keeps it
    // from entering further phases when it returns.
    ++m_presentation;
}

QList<PresentationCore::Phase> PresentationCore::opening() const
{
    QList<Phase> phases{{Phase::Fixation}};
    if (m_session.auditory)
        phases.append(Phase{Phase::Speech});
    return phases;
}

void PresentationCore::run(QList<Phase> phases)
{
    m_phases = std::move(phases);
    enter(0);
}

// Blank and Target share Timer1 and with it the display time: at 400 ms each of them lasts 400 ms.
// Speech and Answer have no timer and give null.
RunnerTimer *PresentationCore::timerOf(Phase::Kind kind) const
{
    switch (kind) {
    case Phase::Fixation:
        return m_pauseTimer;
    case Phase::Blank:
    case Phase::Target:
        return m_timer1;
    case Phase::Gap:
        return m_gapTimer;
    case Phase::Speech:
    case Phase::Answer:
        break;
    }
    return nullptr;
}

void PresentationCore::enter(qsizetype phase)
{
    // Past the last phase, -1 marks that nothing is running, and leave() then ignores timeouts.
    if (phase >= m_phases.size()) {
        m_phase = -1;
        return;
    }
    m_phase = phase;
    const int presentation = m_presentation;
    // Copied: a hook may begin another presentation, which replaces the phases.
    const Phase current = m_phases[phase];
    // Speech moves on as soon as sayWord() returns; a Speech phase's begin and end are not called.
    // A failed recording can open a dialog in there, hence the check before going on.
    if (current.kind == Phase::Speech) {
        sayWord(m_rows.value(u"helord").toString());
        if (!interrupted(presentation))
            enter(phase + 1);
        return;
    }
    RunnerTimer *timer = timerOf(current.kind);
    if (timer) {
        if (timer == m_timer1)
            timer->setInterval(m_displayTime);
        // Started before begin(), so the hook's own work is part of the phase: if it takes 10 ms
        // of 400, about 390 remain.
        timer->start();
        if (current.kind == Phase::Target)
            m_watch.shown(*timer, m_displayTime);
    }
    if (current.begin)
        current.begin();
    if (!timer && !interrupted(presentation))
        m_phase = -1; // the answer: nothing runs on
}

void PresentationCore::leave(RunnerTimer *timer)
{
    timer->stop(); // each phase fires once
    // Drops a timeout that no longer matches, such as one arriving after stopTimers() or after
    // another phase has taken over.
    if (m_phase < 0 || timerOf(m_phases[m_phase].kind) != timer)
        return;
    // Copied because end() may replace the phase list while its own function is running.
    const Phase current = m_phases[m_phase];
    if (current.kind == Phase::Target && m_watch.hidden())
        ++m_session.disturbedPresentations;
    const int presentation = m_presentation;
    if (current.end)
        current.end();
    if (!interrupted(presentation))
        enter(m_phase + 1);
}

void PresentationCore::stopTimers()
{
    m_phase = -1;
    m_watch.cancel();
    m_timer1->stop();
    m_pauseTimer->stop();
    m_gapTimer->stop();
}

// Display orders 1 and 2 are test words and numbered apart from the rest. In a table of 12 rows,
// order 2 is shown as 2 of 2 and order 5 as 3 of 10.
PresentationCore::Place PresentationCore::placeOfWord(bool again)
{
    const int order = m_rows.displayOrder();
    // Reaching the first counted word discards what the test words added. Showing that word again
    // must not clear the tally, which may hold its answer by then.
    if (order == 3 && !again)
        m_session.tally.clear(); // the test words are not counted
    if (order <= 2)
        return {rt::testWord, QString::number(order) + rt::of + QStringLiteral("2"), true};
    return {rt::wordNumber,
            QString::number(order - 2) + rt::of + QString::number(m_rows.count() - 2), false};
}

// Has to run for a word before sayWord() or playRecording(), which play the file name remembered
// here; sayWord() uses its argument just for the synthesis.
void PresentationCore::findRecording(const QString &word)
{
    m_soundFile = recordings::soundFileName(word);
    m_session.recordingAvailable =
        m_deps.recordings && m_deps.recordings->recordingExists(m_container, m_soundFile);
}

void PresentationCore::sayWord(const QString &word)
{
    // A recording is preferred only when a speech object exists and asks for it. Otherwise, or
    // when playing throws, the synthesis speaks if there is one.
    if (m_deps.speech && m_deps.speech->recordingsFirst() && m_session.recordingAvailable &&
        m_deps.recordings) {
        try {
            m_deps.recordings->sayWordFromRecording(m_container, m_soundFile);
            return;
        } catch (const std::exception &error) {
            // The recording went missing after its check: said once, then the synthesis speaks.
            recordingFailed(error);
        }
    }
    if (m_deps.speech)
        m_deps.speech->speak(word);
}

void PresentationCore::playRecording()
{
    if (!m_session.recordingAvailable || !m_deps.recordings)
        return;
    try {
        m_deps.recordings->playRecording(m_container, m_soundFile);
        // Reached only if playing did not throw, so failed attempts are not counted. A null f4
        // counts as 0.
        m_rows.set(u"f4", m_rows.value(u"f4").toInt() + 1);
    } catch (const std::exception &error) {
        recordingFailed(error);
    }
}

void PresentationCore::countRetake()
{
    m_rows.set(u"f5", m_rows.value(u"f5").toInt() + 1);
    m_session.retake = true;
}

void PresentationCore::recordingFailed(const std::exception &error)
{
    // Cleared before anything is shown, so this word's recording is not tried again until
    // findRecording() sets the flag anew.
    m_session.recordingAvailable = false;
    Q_EMIT recordingLost();
    if (m_deps.dialogs)
        m_deps.dialogs->notify(rt::recordingFailed + QString::fromUtf8(error.what()),
                               ui::DialogIcon::Warning);
}

bool PresentationCore::ready(QWidget *window)
{
    // Declining returns before the table is moved to its first row.
    if (!m_deps.askReady(m_rows.count()))
        return false;
    // The student answers with the keyboard: the runner takes it back from the ready dialog.
    window->raise();
    window->activateWindow();
    m_module.dataset(u"TraningTable")->first();
    return true;
}

void PresentationCore::windowShown()
{
    // The returned object holds the raised priority until windowHidden() releases it; the check
    // keeps a repeated show from raising it twice.
    if (!m_priority && m_deps.raisePriority)
        m_priority = m_deps.raisePriority();
}

void PresentationCore::windowHidden()
{
    m_priority.reset();
}

void PresentationCore::goOn()
{
    // Asked before next(), while the table is still on the word just answered.
    if (m_session.correctionRun && m_display.answerStillWrong())
        m_session.allCorrected = false;
    m_session.retake = false;
    dataset::Dataset *table = m_module.dataset(u"TraningTable");
    table->next();
    // A correction run does not test for the end here, because walkToWrongWord() handles it
    // together with its own limit.
    if (m_session.correctionRun)
        walkToWrongWord();
    else if (table->eof())
        m_display.closeRunner();
    else
        m_display.present();
}

void PresentationCore::cancel()
{
    if (m_session.correctionRun)
        m_session.allCorrected = false;
    m_session.recordingAvailable = false;
}

bool PresentationCore::closing()
{
    stopTimers();
    ++m_presentation;
    // Worked out before correctionRun is cleared, which it depends on. The question is asked only
    // once a counted word has been reached; during the test words, in a correction run or without
    // dialogs the answer is false.
    const bool ask = !m_session.correctionRun && m_rows.count() > 0 && m_rows.displayOrder() > 2 &&
                     m_deps.dialogs;
    m_session.correctionRun = false;
    return ask && m_deps.dialogs->askYesNo(rt::closingQuestion, ui::DialogIcon::Question);
}

void PresentationCore::showResult()
{
    if (m_deps.showResult)
        m_deps.showResult();
}

void PresentationCore::walkToWrongWord()
{
    dataset::Dataset *table = m_module.dataset(u"TraningTable");
    const int answered = m_session.tally.answered;
    const auto wrong = [this] { return m_display.answeredWrong(); };
    // Counted words start at order 3, so with 5 answered they are orders 3 to 7. The walk stops at
    // a wrong word, at order 8 or at the end of the table.
    while (!table->eof() && !wrong() && m_rows.displayOrder() < answered + 3)
        table->next();
    // The walk may have stopped for another reason than a wrong word, so all conditions are tested
    // again. A word beyond the answered ones is not presented even if it looks wrong.
    if (!table->eof() && wrong() && m_rows.displayOrder() <= answered + 2) {
        m_display.present();
        return;
    }
    stopTimers();
    m_display.hideRunner();
    // Cleared before the hook, so that code called from there no longer sees a correction run.
    m_session.correctionRun = false;
    if (m_deps.correctionRunEnded)
        m_deps.correctionRunEnded();
}

} // namespace orvia
