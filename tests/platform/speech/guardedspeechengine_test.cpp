// A speech engine on its own thread, whose stalls cannot hold the caller.
#include "platform/speech/guardedspeechengine.h"
#include "platform/speech/scriptedspeechengine.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvia::speech;

namespace {

// A service that stops answering: the voice list waits until the test lets it go.
class StalledEngine final : public SpeechEngine {
public:
    explicit StalledEngine(QSemaphore &release) : m_release(release) {}
    QList<Voice> voices() override
    {
        ++calls;
        m_release.acquire();
        return {{QStringLiteral("late"), QStringLiteral("late")}};
    }
    void setVoice(const Voice &) override {}
    void setRate(int) override {}
    void setVolume(int) override {}
    void speak(const QString &) override { ++calls; }
    void stop() override {}
    QAtomicInt calls = 0;

private:
    QSemaphore &m_release;
};

} // namespace

TEST(GuardedSpeechEngine, PassesCallsAndStreamEventsAcrossItsThread)
{
    auto scripted = std::make_unique<ScriptedSpeechEngine>(QStringList{"Svenska A", "Svenska B"});
    GuardedSpeechEngine engine(std::move(scripted), 5000);
    QSignalSpy started(&engine, &SpeechEngine::streamStarted);
    QSignalSpy ended(&engine, &SpeechEngine::streamEnded);

    const QList<Voice> voices = engine.voices();
    ASSERT_EQ(voices.size(), 2);
    EXPECT_EQ(voices[1].description, QStringLiteral("Svenska B"));

    engine.speak(QStringLiteral("hej"));
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(started.size(), 1);
    EXPECT_FALSE(engine.isUnavailable());
}

TEST(GuardedSpeechEngine, AServiceThatStallsIsGivenUpOnceAndNotAskedAgain)
{
    QSemaphore release;
    auto stalled = std::make_unique<StalledEngine>(release);
    StalledEngine *inner = stalled.get();
    {
        GuardedSpeechEngine engine(std::move(stalled), 300);
        QSignalSpy unavailable(&engine, &GuardedSpeechEngine::unavailable);
        QSignalSpy failed(&engine, &SpeechEngine::failed);

        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(engine.voices().isEmpty());
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_TRUE(engine.isUnavailable());

        EXPECT_TRUE(engine.voices().isEmpty());
        engine.speak(QStringLiteral("hej"));
        EXPECT_EQ(failed.size(), 1); // a speaker waiting for the end hears at once
        engine.giveUp(QStringLiteral("again"));
        EXPECT_EQ(unavailable.size(), 1);
        EXPECT_EQ(inner->calls.loadRelaxed(), 1);
        release.release(); // the service answers at last; the engine can be torn down
    }
}

TEST(GuardedSpeechEngine, AVoiceListAskedForWithoutWaitingComesWhenTheServiceAnswers)
{
    for (const bool inTime : {true, false}) {
        SCOPED_TRACE(inTime ? "in time" : "too late");
        QSemaphore release;
        GuardedSpeechEngine engine(std::make_unique<StalledEngine>(release), inTime ? 5000 : 200);
        QSignalSpy listed(&engine, &SpeechEngine::voicesListed);
        QSignalSpy unavailable(&engine, &GuardedSpeechEngine::unavailable);
        engine.requestVoices(); // back at once, with the service still silent
        EXPECT_EQ(listed.size(), 0);
        if (inTime)
            release.release();
        ASSERT_TRUE(listed.wait(5000));
        const auto voices = listed.first().first().value<QList<Voice>>();
        EXPECT_EQ(voices.size(), inTime ? 1 : 0);
        EXPECT_EQ(unavailable.size(), inTime ? 0 : 1);
        if (!inTime) {
            release.release(); // the answer that comes too late is dropped
            EXPECT_FALSE(listed.wait(300));
        }
    }
}

// Closing the program waited the whole limit (8 s) for a service that had stopped answering.
TEST(GuardedSpeechEngine, AServiceThatDoesNotLetGoDoesNotHoldUpTheEnd)
{
    static QSemaphore release; // outlives the thread left behind
    class StuckOnStop final : public SpeechEngine {
    public:
        QList<Voice> voices() override { return {}; }
        void setVoice(const Voice &) override {}
        void setRate(int) override {}
        void setVolume(int) override {}
        void speak(const QString &) override {}
        void stop() override { release.acquire(); }
    };
    QElapsedTimer clock;
    {
        GuardedSpeechEngine engine(std::make_unique<StuckOnStop>(), 8000);
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 4000);
    release.release();
}
