// The speech engine on Qt TextToSpeech, and the exclamation sound.
//
// The real engine starts speech-dispatcher, which never finishes speaking without an audio device
// and can then hang: those tests run only on the PulseAudio null sink that scripts/test.sh starts,
// each in a child process of this binary with its own runtime folder and a time limit.
#include "platform/speech/alertsound.h"
#include "platform/speech/qtspeechengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace orvia::speech;

namespace {

// Only the variable's presence counts. runChild() sets it for the process it starts, so in a plain
// run of the binary the RealSpeechChild tests skip and no real engine starts there.
bool inChild()
{
    return qEnvironmentVariableIsSet("ORVIA_SPEECH_CHILD");
}

bool haveAudioSink()
{
    return qEnvironmentVariableIsSet("ORVIA_TEST_PULSE");
}

// exitCode says something only when finished is true, that is when the child both started and
// ended by itself within the limit. A killed child also leaves a number here.
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs one RealSpeechChild test in a child process; ends the child and the speech daemon it
// spawned, by their ids, however it went.
ChildRun runChild(const QString &test, int limitMs)
{
    // The folder lives until the function returns, so the pid file in it can still be read after
    // the child has ended.
    QTemporaryDir runtime;
    // The XDG rules want a runtime folder that its owner alone can read, write and enter.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The child starts from a full copy of the parent's environment, so it also sees settings such
    // as ORVIA_TEST_PULSE; just two entries are replaced or added.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("ORVIA_SPEECH_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same binary runs again with a filter for one test: "VoiceList" becomes
    // --gtest_filter=RealSpeechChild.VoiceList.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RealSpeechChild.") + test});
    ChildRun run;
    // The time limit starts to count once the child is running; a child that cannot start fails at
    // the first wait.
    run.finished = child.waitForStarted() && child.waitForFinished(limitMs);
    if (!run.finished) {
        // After the kill a short second wait collects the process, so that it is no longer running
        // when the QProcess object goes away.
        child.kill();
        child.waitForFinished(2000);
    }
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());

    // The daemon is a process of its own and outlives the child, so it is found by the pid file
    // under the runtime folder. With no such file there is nothing to end.
    QFile pidFile(runtime.filePath(QStringLiteral("speech-dispatcher/pid/speech-dispatcher.pid")));
    if (pidFile.open(QIODevice::ReadOnly)) {
        // An empty or garbled file gives 0. kill() takes 0 and negative numbers as whole groups of
        // processes, and 1 is the init process, hence the test for more than 1.
        const qint64 pid = pidFile.readAll().trimmed().toLongLong();
        if (pid > 1)
            ::kill(pid_t(pid), SIGTERM);
    }
    return run;
}

class RealSpeech : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveAudioSink())
            GTEST_SKIP() << "needs the PulseAudio null sink of scripts/test.sh (ORVIA_TEST_PULSE): "
                            "without an audio device speech-dispatcher never finishes speaking";
    }
    void expectChildPasses(const char *test)
    {
        // 40 seconds is longer than the 20 that SpeakToTheEnd waits for its signal, so a child
        // that hears nothing can still report its own failure before it is killed.
        const ChildRun run = runChild(QString::fromLatin1(test), 40000);
        EXPECT_TRUE(run.finished) << "timed out:\n" << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        // Exit code 0 is not enough: Google Test also returns it when the one test was skipped or
        // the filter matched nothing, and then the line says 0 tests.
        EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test")))
            << run.output.toStdString();
    }
};

class RealSpeechChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!inChild())
            GTEST_SKIP() << "runs in the child process that a RealSpeech test starts";
    }
};

} // namespace

TEST(QtSpeechEngine, MapsRateAndVolumeOntoQtsRanges)
{
    struct Case {
        int value;
        double rate;
        double volume;
    };
    // One value is tried on both scales: the rate is a tenth of it, held within -1 to 1, and the
    // volume a hundredth, held within 0 to 1. So 3 gives 0.3 and 0.03, while 50 gives a rate of
    // 1.0 and a volume of 0.5.
    for (const Case c : {Case{-10, -1.0, 0.0}, Case{-5, -0.5, 0.0}, Case{0, 0.0, 0.0},
                         Case{3, 0.3, 0.03}, Case{10, 1.0, 0.1}, Case{50, 1.0, 0.5},
                         Case{100, 1.0, 1.0}, Case{-30, -1.0, 0.0}, Case{150, 1.0, 1.0}}) {
        EXPECT_DOUBLE_EQ(QtSpeechEngine::qtRate(c.value), c.rate) << c.value;
        EXPECT_DOUBLE_EQ(QtSpeechEngine::qtVolume(c.value), c.volume) << c.value;
    }
}

TEST(QtSpeechEngine, AnEngineThatDoesNotExistHasNoVoices)
{
    QtSpeechEngine engine(QStringLiteral("no-such-engine"));
    EXPECT_TRUE(engine.voices().isEmpty());
    engine.stop(); // harmless
}

TEST_F(RealSpeech, TheVoiceListHoldsASwedishVoice)
{
    expectChildPasses("VoiceList");
}

TEST_F(RealSpeech, ASwedishWordIsSpokenToTheEndOfTheStream)
{
    expectChildPasses("SpeakToTheEnd");
}

TEST_F(RealSpeechChild, VoiceList)
{
    QtSpeechEngine engine;
    const QList<Voice> voices = engine.voices();
    // An ASSERT, since voices[0] below must not be read from an empty list.
    ASSERT_FALSE(voices.isEmpty());
    for (const Voice &voice : voices) {
        EXPECT_FALSE(voice.description.isEmpty());
        EXPECT_TRUE(voice.token.contains(QStringLiteral("@sv"))) << voice.token.toStdString();
    }
    std::cout << voices.size() << " Swedish voices, the first "
              << voices[0].description.toStdString() << "\n";
}

TEST_F(RealSpeechChild, SpeakToTheEnd)
{
    QtSpeechEngine engine;
    const QList<Voice> voices = engine.voices();
    ASSERT_FALSE(voices.isEmpty());
    engine.setVoice(voices[0]);
    engine.setRate(5);
    engine.setVolume(60);
    // The spies are connected before speak(), or a signal sent early would be missed.
    QSignalSpy started(&engine, &SpeechEngine::streamStarted);
    QSignalSpy ended(&engine, &SpeechEngine::streamEnded);
    QSignalSpy failed(&engine, &SpeechEngine::failed);
    engine.speak(QStringLiteral("sjuksköterska"));
    // wait() runs the event loop until the signal comes, or gives false after 20 seconds.
    EXPECT_TRUE(ended.wait(20000));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}

TEST(ExclamationSound, PlaysToTheEndOnAnAudioDevice)
{
    if (!haveAudioSink())
        GTEST_SKIP() << "needs the PulseAudio null sink of scripts/test.sh (ORVIA_TEST_PULSE)";
    ExclamationSound sound(5000);
    // The second round shows that the same object can play again after it has finished once.
    for (int i = 0; i < 2; ++i) {
        sound.playAndWait();
        EXPECT_TRUE(sound.lastPlayFinished()) << i;
    }
}

TEST(QtSpeechEngine, VoicesAreShownUnderSwedishNames)
{
    const struct {
        const char *service;
        QLocale locale;
        const char *shown;
    } cases[] = {
        {"Swedish", QLocale(QLocale::Swedish, QLocale::Sweden), "Svenska"},
        {"Swedish+Alex", QLocale(QLocale::Swedish, QLocale::Sweden), "Svenska (Alex)"},
        {"swedish-female2", QLocale(QLocale::Swedish, QLocale::Finland), "Svenska (female2)"},
        {"Alva", QLocale(QLocale::Swedish, QLocale::Sweden), "Svenska (Alva)"},
        {"English (America)", QLocale(QLocale::English, QLocale::UnitedStates),
         "Engelska (America)"},
        {"Welsh", QLocale(QLocale::Welsh), "Welsh"},
    };
    // The language is shown in Swedish and what is left of the service's name goes in brackets:
    // "swedish-female2" loses "swedish-" and becomes "Svenska (female2)". A name without the
    // language, such as "Alva", is kept whole. The country does not show, and "Welsh" stays as it
    // is.
    for (const auto &c : cases)
        EXPECT_EQ(QtSpeechEngine::shownName(QString::fromUtf8(c.service), c.locale).toStdString(),
                  c.shown)
            << c.service;
}
