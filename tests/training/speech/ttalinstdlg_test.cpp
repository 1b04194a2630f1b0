// The speech start-up at login and the "Talinställningar" dialog on the settings row.
#include "speechworld.h"
#include "training/speech/speechtexts.h"
#include "training/speech/ttalinstdlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;
using orvia::testing::SpeechSettings;
using orvia::testing::SpeechWorld;
using State = dataset::Dataset::State;

namespace {

// The base is built first, so the speech state and the row exist when the dialog receives pointers
// to them. role is declared before dialog for the same reason, and the dialog asks for it through
// a function instead of holding a copy.
struct DialogWorld : SpeechWorld {
    explicit DialogWorld(std::optional<SpeechSettings> settings, int role = 0,
                         const QStringList &voices = {QStringLiteral("Svenska Astrid"),
                                                      QStringLiteral("Svenska Erik"),
                                                      QStringLiteral("Svenska Klara")})
        : SpeechWorld(settings, voices), role(role),
          dialog({state.get(), &row, [this] { return this->role; },
                  [] { return orvia::testing::clientId; }})
    {}

    template <typename T> T *child(const char *name) const
    {
        // A missing child is reported by name here, but null is still returned, as the fatal gtest
        // checks cannot be used in a function with a return value. The caller will then crash
        // right after the message.
        T *found = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox *voices() const { return child<QComboBox>("RostCombo"); }
    QCheckBox *useSynt() const { return child<QCheckBox>("UseSyntCheck"); }
    QGroupBox *priority() const { return child<QGroupBox>("PrioRadioG"); }
    QAbstractButton *recordedSpeech() const { return child<QAbstractButton>("PrioRadio1"); }
    QPushButton *test() const { return child<QPushButton>("TestaBtn"); }
    QSlider *rate() const { return child<QSlider>("HastighetBar"); }
    QSlider *volume() const { return child<QSlider>("VolymBar"); }
    QString status() const { return child<QStatusBar>("StatusBar")->currentMessage(); }

    // Shown as the menu shows it, until the window is active (its activation rules have run).
    bool open()
    {
        dialog.show();
        return QTest::qWaitForWindowActive(&dialog);
    }
    void chooseVoice(int index)
    {
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand after the index has been set.
        voices()->setCurrentIndex(index);
        Q_EMIT voices()->activated(index);
    }

    int role;
    TTalInstDlg dialog;
};

} // namespace

TEST(SpeechStartUp, SelectsTheStoredVoiceOrTheFirstWhenItIsBeyondTheList)
{
    struct Case {
        int ttsvoice;
        int selected;
    };
    // With three voices the valid positions are 0 to 2. 3 is the first beyond the list, 17 is far
    // beyond and -1 lies before it; those three fall back to the first voice, and speech is ready
    // in each case.
    for (const Case c : {Case{2, 2}, Case{3, 0}, Case{17, 0}, Case{-1, 0}}) {
        DialogWorld w(SpeechSettings{1, c.ttsvoice, 6, 40, 0});
        w.dialog.startSpeech();
        EXPECT_EQ(w.voices()->count(), 3);
        EXPECT_EQ(w.voices()->currentIndex(), c.selected) << c.ttsvoice;
        EXPECT_TRUE(w.state->ready()) << c.ttsvoice;
        EXPECT_EQ(w.engine.voice(), w.state->voices()[c.selected]) << c.ttsvoice;
        EXPECT_EQ(w.engine.rate(), 6);
        EXPECT_EQ(w.engine.volume(), 40);
        EXPECT_EQ(w.status(),
                  texts::speech::statusVoice(w.state->voices()[c.selected].description));
        EXPECT_TRUE(w.test()->isEnabled());
        // A fallback to another voice still leaves speech working, so recorded speech is not
        // forced.
        EXPECT_EQ(w.row.integer(u"ttsdigiprio"), 0); // the student's choice stands
    }
}

// With an empty voice list the priority is set to recorded speech in the row, so the runners look
// for recordings first. The row is left in Edit: the change holds in this program but has not been
// sent to the server.
TEST(SpeechStartUp, WithoutVoicesSpeechIsNeverReadyAndRecordedSpeechIsForced)
{
    DialogWorld w(SpeechSettings{1, 0, 0, 100, 0}, 0, {});
    w.dialog.startSpeech();
    EXPECT_EQ(w.engine.enumerations, 1);
    EXPECT_EQ(w.voices()->count(), 0);
    EXPECT_FALSE(w.state->ready());
    EXPECT_FALSE(w.test()->isEnabled());
    EXPECT_FALSE(w.priority()->isEnabled());
    EXPECT_EQ(w.row.state(), State::Edit);
    EXPECT_EQ(w.row.integer(u"ttsdigiprio"), 1);
    EXPECT_TRUE(w.state->recordingsFirst());

    w.state->speak(QStringLiteral("ord"));
    w.state->speak(QStringLiteral("mer"));
    // Each word gets the exclamation and the engine is not asked.
    EXPECT_TRUE(w.engine.spoken.isEmpty());
    EXPECT_EQ(w.alert.plays, 2);
}

TEST(SpeechStartUp, DoesNothingWhenTheComputersSynthesisIsNotUsed)
{
    // Two ways of not using synthesis: a row with usesynt 0, and no row at all. In both the voices
    // are not even listed, and start-up creates no row; that is left to the first opening of the
    // dialog.
    for (const std::optional<SpeechSettings> &settings :
         {std::optional(SpeechSettings{0}), std::optional<SpeechSettings>()}) {
        DialogWorld w(settings);
        w.dialog.startSpeech();
        EXPECT_EQ(w.engine.enumerations, 0);
        EXPECT_FALSE(w.state->ready());
        EXPECT_EQ(w.row.state(), State::Browse);
    }
}

TEST(TalInstDlg, ActivationEnablesThePriorityForStudentsOnly)
{
    // Role 0 is the one that may change the priority. The synthesis is off in the row here, which
    // shows that opening the dialog does not lock the choice for a student, unlike unticking the
    // box.
    for (int role : {0, 1, 2}) {
        DialogWorld w(SpeechSettings{0, 0, 0, 100, 0}, role);
        ASSERT_TRUE(w.open());
        EXPECT_EQ(w.dialog.windowTitle(), QStringLiteral("Talinställningar"));
        EXPECT_EQ(w.priority()->isEnabled(), role == 0) << role;
        EXPECT_FALSE(w.test()->isEnabled()); // synthesis not used
    }
}

TEST(TalInstDlg, ATickedBoxThatHadNoVoiceYetGetsItsVoiceOnActivation)
{
    // The login's set-up found no row (or ran before it came): the first opening sets it up.
    DialogWorld w(SpeechSettings{1, 1, 0, 100, 0});
    // startSpeech has not been called, so the voice list and the selected voice, position 1 from
    // the row, can only come from the activation.
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.useSynt()->isChecked());
    EXPECT_EQ(w.voices()->count(), 3);
    EXPECT_EQ(w.voices()->currentIndex(), 1);
    EXPECT_TRUE(w.test()->isEnabled());
    EXPECT_TRUE(w.state->ready());
}

TEST(TalInstDlg, TestaWithoutSoundOutputEndsWithAMessage)
{
    DialogWorld w(SpeechSettings{1, 0, 0, 100, 0});
    ASSERT_TRUE(w.open());
    w.child<QLineEdit>("TestEdit")->setText(QStringLiteral("Hej"));
    // Opening the dialog made the voice ready, so the text is sent but its end does not come. The
    // wait runs out on the fake clock, and Testa is then disabled because speech is no longer
    // ready.
    w.engine.setEnding(speech::ScriptedSpeechEngine::Ending::Never);
    QTest::mouseClick(w.test(), Qt::LeftButton);
    EXPECT_EQ(w.status(), texts::speech::statusNoEnd);
    EXPECT_FALSE(w.test()->isEnabled());
}

// The dialog edits a row, so one has to exist before its controls can be used. On activation it is
// created, sent to the server at once, fetched back and put in Edit, without waiting for Spara.
TEST(TalInstDlg, FirstUseOnAComputerCreatesTheRowWithTheClientIdentifier)
{
    DialogWorld w(std::nullopt);
    ASSERT_TRUE(w.open());
    ASSERT_EQ(w.server.table.records.size(), 1);
    EXPECT_EQ(w.stored("clientident").toInt(), orvia::testing::clientId);
    EXPECT_EQ(w.row.recordCount(), 1);
    EXPECT_EQ(w.row.integer(u"clientident"), orvia::testing::clientId); // fetched back
    EXPECT_EQ(w.row.state(), State::Edit);
    EXPECT_TRUE(w.useSynt()->isEnabled());

    // A second activation finds the row.
    w.dialog.hide();
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.server.table.records.size(), 1);
    // One delta in total: the second opening did not send another row.
    EXPECT_EQ(w.server.deltas.size(), 1);
}

// Position 5 is beyond the three voices. Start-up would take the first voice here, but in the
// dialog the user is present and is left to choose, so nothing is selected, speech is not ready
// and recorded speech is forced meanwhile.
TEST(TalInstDlg, TickingTheBoxListsVoicesButSelectsNoneWhenTheStoredOneIsBeyondTheList)
{
    DialogWorld w(SpeechSettings{0, 5, 3, 70, 0});
    ASSERT_TRUE(w.open());
    QTest::mouseClick(w.useSynt(), Qt::LeftButton);
    EXPECT_EQ(w.row.integer(u"usesynt"), 1);
    EXPECT_EQ(w.voices()->count(), 3);
    EXPECT_EQ(w.voices()->currentIndex(), -1);
    EXPECT_FALSE(w.state->ready());
    EXPECT_FALSE(w.test()->isEnabled());
    EXPECT_FALSE(w.priority()->isEnabled());
    EXPECT_EQ(w.row.integer(u"ttsdigiprio"), 1);

    // The choice completes the set-up: the voice takes rate 3 and volume 70 from the row, and the
    // priority can be changed again.
    w.chooseVoice(2);
    EXPECT_TRUE(w.state->ready());
    EXPECT_EQ(w.engine.voice().description, QStringLiteral("Svenska Klara"));
    EXPECT_EQ(w.engine.rate(), 3);
    EXPECT_EQ(w.engine.volume(), 70);
    EXPECT_EQ(w.voices()->toolTip(), QStringLiteral("Svenska Klara"));
    EXPECT_EQ(w.status(), QStringLiteral(" Talsyntes Svenska Klara - OK !"));
    EXPECT_TRUE(w.test()->isEnabled());
    EXPECT_TRUE(w.priority()->isEnabled());
}

TEST(TalInstDlg, TickingTheBoxSelectsTheStoredVoiceWhenItIsInTheList)
{
    // Role 1, so a working voice enables Testa but leaves the priority locked.
    DialogWorld w(SpeechSettings{0, 1, 0, 100, 0}, 1);
    ASSERT_TRUE(w.open());
    QTest::mouseClick(w.useSynt(), Qt::LeftButton);
    EXPECT_EQ(w.voices()->currentIndex(), 1);
    EXPECT_TRUE(w.state->ready());
    EXPECT_TRUE(w.test()->isEnabled());
    EXPECT_FALSE(w.priority()->isEnabled()); // a teacher keeps the stored priority
}

// Start-up comes first so that there is a ready voice to lose. Unticking empties the list, clears
// the status and locks the priority on recorded speech; a later word gets the exclamation.
TEST(TalInstDlg, UntickingTheBoxForcesRecordedSpeechAndTurnsSpeechOff)
{
    DialogWorld w(SpeechSettings{1, 1, 0, 100, 0});
    w.dialog.startSpeech();
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.state->ready());
    ASSERT_TRUE(w.priority()->isEnabled());

    QTest::mouseClick(w.useSynt(), Qt::LeftButton);
    EXPECT_EQ(w.row.integer(u"usesynt"), 0);
    EXPECT_EQ(w.row.integer(u"ttsdigiprio"), 1);
    EXPECT_TRUE(w.recordedSpeech()->isChecked());
    EXPECT_FALSE(w.priority()->isEnabled());
    EXPECT_FALSE(w.test()->isEnabled());
    EXPECT_EQ(w.voices()->count(), 0);
    EXPECT_TRUE(w.status().isEmpty());
    EXPECT_FALSE(w.state->ready());

    w.state->speak(QStringLiteral("ord"));
    EXPECT_EQ(w.alert.plays, 1);
    EXPECT_TRUE(w.engine.spoken.isEmpty());
}

TEST(TalInstDlg, TestaSpeaksTheTextAndTheStatusBarFollowsTheStream)
{
    DialogWorld w(SpeechSettings{1, 0, 0, 100, 0});
    w.dialog.startSpeech();
    ASSERT_TRUE(w.open());
    w.child<QLineEdit>("TestEdit")->setText(QStringLiteral("Hej på dig"));
    w.engine.setEnding(speech::ScriptedSpeechEngine::Ending::WhenTold);
    QString whileSpeaking;
    QObject::connect(&w.engine, &speech::SpeechEngine::streamStarted, &w.engine, [&] {
        // Posted with no delay instead of read directly, so the status bar is read once the other
        // receivers of streamStarted have finished. It runs inside the wait that the click on
        // Testa started, and ending the stream there lets mouseClick return.
        QTimer::singleShot(0, &w.engine, [&] {
            whileSpeaking = w.status();
            w.engine.endStream();
        });
    });

    QTest::mouseClick(w.test(), Qt::LeftButton);
    EXPECT_EQ(w.engine.spoken, QStringList{QStringLiteral("Hej på dig")});
    EXPECT_EQ(whileSpeaking, QStringLiteral(" Skickar text till talsyntesen"));
    EXPECT_EQ(w.status(), QStringLiteral(" Talsyntes - OK !"));
    EXPECT_TRUE(w.state->done());
}

// stored() reads the server's table, so these checks show that the values were sent and not merely
// placed in the client's row. A change count of 0 then means that nothing is waiting to be sent.
TEST(TalInstDlg, SparaStoresTheChosenVoiceRateAndVolume)
{
    DialogWorld w(SpeechSettings{1, 0, 0, 100, 0});
    w.dialog.startSpeech();
    ASSERT_TRUE(w.open());
    w.chooseVoice(2);
    w.rate()->setValue(-5);
    w.volume()->setValue(60);
    QTest::mouseClick(w.recordedSpeech(), Qt::LeftButton);
    QTest::mouseClick(w.child<QPushButton>("SparaBtn"), Qt::LeftButton);

    EXPECT_EQ(w.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(w.dialog.isVisible());
    EXPECT_EQ(w.stored("ttsvoice").toInt(), 2);
    EXPECT_EQ(w.stored("ttshast").toInt(), -5);
    EXPECT_EQ(w.stored("ttsvolym").toInt(), 60);
    EXPECT_EQ(w.stored("ttsdigiprio").toInt(), 1);
    EXPECT_EQ(w.row.changeCount(), 0);
}

TEST(TalInstDlg, SparaWithNothingSelectedStoresTheFirstPositionAndSendsOnlyChanges)
{
    // Without voices the combo box is empty and has no current position, and 0 is stored for that.
    // Here 0 was there already and the priority was already 1, so the save finds no difference and
    // sends nothing.
    DialogWorld w(SpeechSettings{1, 0, 0, 100, 1}, 0, {});
    w.dialog.startSpeech(); // no voices: ttsdigiprio is already 1
    ASSERT_TRUE(w.open());
    QTest::mouseClick(w.child<QPushButton>("SparaBtn"), Qt::LeftButton);
    EXPECT_TRUE(w.server.deltas.isEmpty());

    // The same save with stored voice 2: it becomes 0, and that single difference makes one delta.
    DialogWorld changed(SpeechSettings{1, 2, 0, 100, 1}, 0, {});
    changed.dialog.startSpeech();
    ASSERT_TRUE(changed.open());
    QTest::mouseClick(changed.child<QPushButton>("SparaBtn"), Qt::LeftButton);
    EXPECT_EQ(changed.server.deltas.size(), 1);
    EXPECT_EQ(changed.stored("ttsvoice").toInt(), 0);
}

// A slider movement goes to the voice at once but reaches the row only on saving. Avbryt therefore
// has nothing to take back in the row, and the voice keeps the moved values until it is set up
// again.
TEST(TalInstDlg, AvbrytKeepsTheStoredRateAndVolumeButTheVoiceKeepsTheMovedOnes)
{
    DialogWorld w(SpeechSettings{1, 0, 4, 90, 0});
    w.dialog.startSpeech();
    ASSERT_TRUE(w.open());
    // Moved by the user: one page step each way.
    w.rate()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    w.volume()->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int movedRate = w.rate()->value();
    const int movedVolume = w.volume()->value();
    // Had a slider not moved, the checks after Avbryt would pass without proving anything.
    ASSERT_NE(movedRate, 4);
    ASSERT_NE(movedVolume, 90);
    EXPECT_EQ(w.engine.rate(), movedRate);
    EXPECT_EQ(w.engine.volume(), movedVolume);

    QTest::mouseClick(w.child<QPushButton>("AvbrytBtn"), Qt::LeftButton);
    EXPECT_EQ(w.dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(w.server.deltas.isEmpty());
    EXPECT_EQ(w.stored("ttshast").toInt(), 4);
    EXPECT_EQ(w.stored("ttsvolym").toInt(), 90);
    EXPECT_EQ(w.row.integer(u"ttshast"), 4);
    EXPECT_EQ(w.row.integer(u"ttsvolym"), 90);
    EXPECT_EQ(w.row.state(), State::Browse);
    EXPECT_EQ(w.engine.rate(), movedRate);
    EXPECT_EQ(w.engine.volume(), movedVolume);

    // The next set-up takes the stored values again.
    w.dialog.startSpeech();
    EXPECT_EQ(w.engine.rate(), 4);
    EXPECT_EQ(w.engine.volume(), 90);
}

// With no voices speech is not ready. The rate of the engine then stays at 0 although the slider
// has moved, while the volume is passed on regardless.
TEST(TalInstDlg, MovingTheRateReachesTheVoiceOnlyWhileSpeechIsReady)
{
    DialogWorld w(SpeechSettings{1, 0, 0, 100, 0}, 0, {});
    w.dialog.startSpeech();
    ASSERT_TRUE(w.open());
    w.rate()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    w.volume()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(w.engine.rate(), 0);
    EXPECT_EQ(w.engine.volume(), w.volume()->value());
}

// Without a sound output the settings said "Talsyntes Swedish - OK !" and "Testa" sent the
// text, while the runners found speech silent; and a service that stopped answering was only
// found out by its first word. Each is decided once and said alike everywhere.
TEST(SpeechStartUp, WhatStandsInSpeechsWayIsDecidedOnceAndSaidAlikeEverywhere)
{
    // Each case puts one obstacle in the way and names the text expected for it. The same text is
    // then looked for in the speech state and in the status bar, where a space precedes it.
    const struct {
        const char *computer;
        std::function<void(SpeechState &)> trouble;
        QString said;
    } cases[] = {
        {"no sound output", [](SpeechState &s) { s.setSoundOutput(false); },
         texts::speech::availabilityNoSound},
        {"a service that stopped answering", [](SpeechState &s) { s.markStalled(); },
         texts::speech::availabilityNotAnswering},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.computer);
        DialogWorld w(SpeechSettings{1, 1, 0, 100, 0});
        // Set before the start, so that the background set-up already meets the obstacle.
        c.trouble(*w.state);
        // The spy has to be connected before the start, otherwise the signal could be missed and
        // the wait below would run out.
        QSignalSpy started(&w.dialog, &TTalInstDlg::speechStarted);
        w.dialog.startSpeechInTheBackground();
        ASSERT_TRUE(started.wait(2000));
        EXPECT_FALSE(started.first().at(0).toBool());
        EXPECT_FALSE(w.state->ready());
        EXPECT_EQ(w.state->availability(), c.said);

        // The settings dialog says the same, and offers no "Testa".
        ASSERT_TRUE(w.open());
        EXPECT_EQ(w.status(), QLatin1Char(' ') + c.said);
        // Position 1 is a valid voice in a full list, so choosing it would make speech ready were
        // it not for the obstacle.
        w.chooseVoice(1);
        EXPECT_FALSE(w.state->ready()) << "a voice nobody hears is no ready voice";
        EXPECT_EQ(w.status(), QLatin1Char(' ') + c.said);
        EXPECT_FALSE(w.test()->isEnabled());

        // A runner's word gets the exclamation at once, never a wait on the service.
        w.state->speak(QStringLiteral("sjuk"));
        EXPECT_TRUE(w.engine.spoken.isEmpty());
        EXPECT_EQ(w.alert.plays, 1);
    }
    // A working computer names its voice in the same words.
    DialogWorld fine(SpeechSettings{1, 1, 0, 100, 0});
    QSignalSpy started(&fine.dialog, &TTalInstDlg::speechStarted);
    fine.dialog.startSpeechInTheBackground();
    ASSERT_TRUE(started.wait(2000));
    EXPECT_EQ(fine.state->availability(),
              texts::speech::availabilityVoice(QStringLiteral("Svenska Erik")));
}
