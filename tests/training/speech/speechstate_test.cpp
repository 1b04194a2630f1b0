// Speak(text): the wait for the voice, its time-out and the exclamation fallback.
#include "speechworld.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;
using orvia::testing::SpeechSettings;
using orvia::testing::SpeechWorld;
using Ending = speech::ScriptedSpeechEngine::Ending;

namespace {

// The order is needed: makeVoice takes a position in the list that enumerateVoices has fetched.
void makeReady(SpeechWorld &w, int index = 0)
{
    w.state->enumerateVoices();
    w.state->makeVoice(index);
}

} // namespace

TEST(SpeechState, SpeaksAndReturnsWhenTheStreamHasEnded)
{
    // The stored voice is 0 but position 1 is asked for, which shows that makeVoice follows its
    // argument, while rate and volume come from the row.
    SpeechWorld w(SpeechSettings{1, 0, -4, 35, 0});
    makeReady(w, 1);
    EXPECT_EQ(w.engine.voice().description, QStringLiteral("Svenska Erik"));
    EXPECT_EQ(w.engine.rate(), -4);
    EXPECT_EQ(w.engine.volume(), 35);

    w.engine.setEnding(Ending::WhenTold);
    bool endedDuringWait = false;
    // The wait lets window events through: the engine's own and a timer of the page.
    QObject::connect(&w.engine, &speech::SpeechEngine::streamStarted, &w.engine, [&] {
        // The stream can only end if this timer gets to run during the wait. A wait that blocked
        // the event loop would run into the time-out instead, and ready() would be false below.
        QTimer::singleShot(5, &w.engine, [&] {
            w.engine.endStream();
            endedDuringWait = true;
        });
    });
    w.state->speak(QStringLiteral("sjö"));

    EXPECT_TRUE(endedDuringWait);
    EXPECT_TRUE(w.state->done());
    EXPECT_TRUE(w.state->ready());
    EXPECT_EQ(w.engine.spoken, QStringList{QStringLiteral("sjö")});
    EXPECT_EQ(w.alert.plays, 0);
}

TEST(SpeechState, EmptyTextDoesNothingAtAll)
{
    // With nothing to say, even the exclamation is left out when speech is not ready.
    for (bool ready : {true, false}) {
        SpeechWorld w(SpeechSettings{});
        if (ready)
            makeReady(w);
        w.state->speak(QString());
        EXPECT_TRUE(w.engine.spoken.isEmpty()) << ready;
        EXPECT_EQ(w.alert.plays, 0) << ready;
    }
}

TEST(SpeechState, PlaysTheExclamationWhenSpeechIsNotReadyOrNotUsed)
{
    // Being ready and being used are separate conditions, and speech needs both. In the first case
    // a voice is set up and usesynt alone stops it.
    struct Case {
        const char *name;
        std::optional<SpeechSettings> settings;
        bool ready;
    };
    const Case cases[] = {
        {"ready but usesynt 0", SpeechSettings{0}, true},
        {"usesynt 1 but not ready", SpeechSettings{1}, false},
        {"no settings row", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SpeechWorld w(c.settings);
        if (c.ready) {
            w.state->enumerateVoices();
            w.state->makeVoice(0);
            ASSERT_TRUE(w.state->ready()) << c.name;
        }
        w.state->speak(QStringLiteral("hus"));
        EXPECT_TRUE(w.engine.spoken.isEmpty()) << c.name;
        EXPECT_EQ(w.alert.plays, 1) << c.name;
    }
}

TEST(SpeechState, ATimeOutMakesEveryLaterCallFallBackUntilTheVoiceIsSetUpAgain)
{
    SpeechWorld w(SpeechSettings{});
    makeReady(w);
    w.engine.setEnding(Ending::Never);
    QSignalSpy timedOut(w.state.get(), &SpeechState::speakingTimedOut);

    w.state->speak(QStringLiteral("tåg"));
    EXPECT_FALSE(w.state->ready());
    // The clock of SpeechWorld advances 1000 ms for each reading, so the eleven seconds pass in a
    // few turns of the wait.
    EXPECT_GE(w.clockMs, 11000);   // gave up after 11 whole seconds, not before
    EXPECT_EQ(timedOut.size(), 1); // so that the program can say it goes on without speech
    // The call that times out plays no exclamation, since its text did reach the engine. The two
    // calls after it are not sent there and play one each.
    EXPECT_EQ(w.alert.plays, 0);

    w.state->speak(QStringLiteral("båt"));
    w.state->speak(QStringLiteral("bil"));
    EXPECT_EQ(w.engine.spoken, QStringList{QStringLiteral("tåg")});
    EXPECT_EQ(w.alert.plays, 2);

    w.engine.setEnding(Ending::AtOnce);
    // Setting up the voice again is what lifts the block; an engine that has started to answer is
    // not noticed by itself.
    w.state->makeVoice(0);
    w.state->speak(QStringLiteral("bil"));
    EXPECT_EQ(w.engine.spoken.size(), 2);
    EXPECT_EQ(w.alert.plays, 2);
}

TEST(SpeechState, AReadAloudTextIsGivenTheTimeItsLengthNeeds)
{
    SpeechWorld w(SpeechSettings{});
    makeReady(w);
    w.engine.setEnding(Ending::Never);
    QSignalSpy timedOut(w.state.get(), &SpeechState::speakingTimedOut);
    const QString message(100, QLatin1Char('a'));
    // For 100 characters the limit is 11000 + 100 * 150 = 26000 ms. The upper bound below leaves
    // two readings of the clock as slack.
    w.state->readAloud(message);
    // 11 s for any text, and 150 ms for each of its characters.
    EXPECT_GE(w.clockMs, 11000 + 100 * 150);
    EXPECT_LT(w.clockMs, 11000 + 100 * 150 + 2000);
    EXPECT_EQ(timedOut.size(), 1);
}

TEST(SpeechState, AnEngineFailureEndsTheWaitAndTheVoiceIsNotReady)
{
    SpeechWorld w(SpeechSettings{});
    makeReady(w);
    w.engine.setEnding(Ending::WhenTold);
    // Fails as soon as the stream starts. The clock staying under 11000 shows that the failure
    // ended the wait and not the time-out.
    QObject::connect(&w.engine, &speech::SpeechEngine::streamStarted, &w.engine,
                     [&] { w.engine.fail(QStringLiteral("no audio")); });
    w.state->speak(QStringLiteral("hus"));
    EXPECT_LT(w.clockMs, 11000);
    EXPECT_FALSE(w.state->ready());
}

TEST(SpeechState, RecordingsComeFirstOnlyWhenThePriorityIsRecordedSpeech)
{
    for (const auto &[priority, expected] : {std::pair{0, false}, std::pair{1, true}}) {
        SpeechWorld w(SpeechSettings{1, 0, 0, 100, priority});
        EXPECT_EQ(w.state->recordingsFirst(), expected) << priority;
    }
    SpeechWorld noRow(std::nullopt);
    EXPECT_FALSE(noRow.state->recordingsFirst());
}

// The runner's values hold for the voice alone. A row still in Browse shows that no edit was
// begun, so a later save cannot carry them to the server.
TEST(SpeechState, TheRunnersRateAndVolumeReachTheVoiceButNotTheSettingsRow)
{
    SpeechWorld w(SpeechSettings{1, 0, 2, 80, 0});
    makeReady(w);
    SpeechOutput &output = *w.state;
    output.setRate(-7);
    output.setVolume(15);
    EXPECT_EQ(w.engine.rate(), -7);
    EXPECT_EQ(w.engine.volume(), 15);
    EXPECT_EQ(w.row.integer(u"ttshast"), 2);
    EXPECT_EQ(w.row.integer(u"ttsvolym"), 80);
    EXPECT_EQ(w.row.state(), dataset::Dataset::State::Browse);
}
