/*
 * Runs RecordingService against a local Azurite blob store and a NullAudioDevice, so that lookup,
 * download and playback work without sound hardware. A test publishes wave files into the
 * container, gets its service from the fixture and measures with a clock whether a call waited for
 * the sound. A device driven by timer lets playback end by itself, while one driven by hand stands
 * still and leaves the timeout to end the wait.
 */
#include "azurite.h"
#include "common/error.h"
#include "common/soundcontainer.h"
#include "platform/audio/wavefile.h"
#include "training/recordings/recordingservice.h"
#include "training/recordings/soundnames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::recordings;
using orvia::testing::Azurite;

namespace {

QByteArray waveOfMs(int ms)
{
    // At 11025 samples of 2 bytes a second is 22050 bytes. Dividing and multiplying by 2 drops an
    // odd last byte, so no sample is cut: 100 ms gives 2205, then 2204. Above about 97 000 ms the
    // int product would overflow.
    return audio::Wave{{1, 11025, 16}, QByteArray(ms * 22050 / 1000 / 2 * 2, '\x01')}.toBytes();
}

struct Recordings : ::testing::Test {
    Azurite azurite;
    net::HttpClient http{net::HttpClient::Options{}};
    QTemporaryDir temp;
    const QString container = soundContainerOf(7);

    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a store
    // that did not start.
    void SetUp() override { ASSERT_TRUE(azurite.started()) << azurite.error().toStdString(); }

    std::unique_ptr<RecordingService> service(audio::NullAudioDevice::Driven driven,
                                              int waitSeconds = 11)
    {
        RecordingService::Options o;
        // The options carry a bare pointer to the fixture's client, so a service must not outlive
        // its test.
        o.http = &http;
        o.baseUrl = azurite.endpoint() + QLatin1Char('/');
        o.tempFolder = temp.path() + QLatin1Char('/');
        o.makeDevice = [driven] { return std::make_unique<audio::NullAudioDevice>(driven); };
        o.waitSeconds = waitSeconds;
        return std::make_unique<RecordingService>(std::move(o));
    }
};

} // namespace

TEST_F(Recordings, ExistsExactlyWhenTheAddressAnswers200)
{
    ASSERT_TRUE(azurite.publish(container, QStringLiteral("hus.wav"), waveOfMs(100)));
    ASSERT_TRUE(azurite.publish(container, QStringLiteral("gå.wav"), waveOfMs(100)));
    auto s = service(audio::NullAudioDevice::Driven::ByTimer);
    EXPECT_TRUE(s->recordingExists(container, QStringLiteral("hus.wav")));
    EXPECT_TRUE(s->recordingExists(container, QStringLiteral("gå.wav")));
    EXPECT_FALSE(s->recordingExists(container, QStringLiteral("saknas.wav")));
    EXPECT_FALSE(s->recordingExists(soundContainerOf(8), QStringLiteral("hus.wav")));

    RecordingService::Options o;
    o.http = &http;
    // An endpoint that cannot be reached must give false, not an exception.
    o.baseUrl = QStringLiteral("http://127.0.0.1:1/");
    o.makeDevice = [] { return std::make_unique<audio::NullAudioDevice>(); };
    EXPECT_FALSE(RecordingService(o).recordingExists(container, QStringLiteral("hus.wav")));
}

TEST_F(Recordings, SayingAWordWaitsForItsEndAndRemovesTheFile)
{
    ASSERT_TRUE(azurite.publish(container, QStringLiteral("hus.wav"), waveOfMs(300)));
    auto s = service(audio::NullAudioDevice::Driven::ByTimer);
    QElapsedTimer clock;
    clock.start();
    s->sayWordFromRecording(container, QStringLiteral("hus.wav"));
    // The published sound is 6614 bytes, a hair under 300 ms, so the lower limit leaves some room
    // for timer granularity.
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(s->playbackDone());
    EXPECT_FALSE(s->runnerPlayer().isOpen());
    EXPECT_FALSE(QFile::exists(s->tempWavePath()));
}

TEST_F(Recordings, SayingAWordGivesUpAfterWholeSeconds)
{
    ASSERT_TRUE(azurite.publish(container, QStringLiteral("hus.wav"), waveOfMs(300)));
    // Time never passes on this device: no completion notice comes.
    auto s = service(audio::NullAudioDevice::Driven::ByHand, 1);
    QElapsedTimer clock;
    clock.start();
    s->sayWordFromRecording(container, QStringLiteral("hus.wav"));
    // The sound lasts 300 ms, so a full second shows that the timeout ended the wait.
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(s->playbackDone());
    EXPECT_FALSE(s->runnerPlayer().isOpen());
    EXPECT_FALSE(QFile::exists(s->tempWavePath()));
}

TEST_F(Recordings, PlayingFromMemoryReturnsAtOnce)
{
    ASSERT_TRUE(azurite.publish(container, QStringLiteral("hus.wav"), waveOfMs(2000)));
    auto s = service(audio::NullAudioDevice::Driven::ByTimer);
    QElapsedTimer clock;
    clock.start();
    s->playRecording(container, QStringLiteral("hus.wav"));
    // The limit lies below the 2000 ms of the sound: a call that waited for the end would fail
    // here.
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(s->memoryPlayer().mode(), audio::MediaMode::Playing);
    EXPECT_EQ(s->memoryPlayer().length(), 2000);

    try {
        s->playRecording(container, QStringLiteral("saknas.wav"));
        // FAIL returns from the test instead of throwing, so the catch below does not swallow it.
        FAIL() << "a missing recording must raise";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("HTTP/1.1 404")))
            << e.message().toStdString();
    }
    EXPECT_THROW(s->sayWordFromRecording(container, QStringLiteral("saknas.wav")), Error);
}
