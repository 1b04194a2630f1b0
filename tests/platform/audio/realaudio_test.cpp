/*
 * Runs the player on a real audio device: one test records a tone that an outside program plays
 * into the microphone's sink, two play a short sound up to its end notice. Sound moves in real
 * time, so the tests wait with the event loop running and check bounds instead of exact times.
 */
#include "platform/audio/mediaplayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orvia::audio;

// These play and record through Qt Multimedia on the private PulseAudio of scripts/test.sh.
namespace {

struct RealAudio : ::testing::Test {
    std::unique_ptr<AudioDevice> device;

    void SetUp() override
    {
        // A skip or a failed assertion in SetUp() also keeps the test body from running, so the
        // bodies can use device without a null check.
        if (qEnvironmentVariableIsEmpty("ORVIA_TEST_PULSE"))
            GTEST_SKIP() << "no test PulseAudio (scripts/test.sh starts one)";
        // Qt takes the first source as default here, not the server's: name the pipe source.
        device = createQtAudioDevice("orvia_null", "orvia_mic");
        ASSERT_TRUE(device)
            << "PulseAudio runs but Qt finds no orvia_null sink or orvia_mic source";
    }
};

QByteArray tone(int frames)
{
    QByteArray out;
    for (int i = 0; i < frames; ++i) {
        // A 440 Hz sine at 11025 samples per second; its peak of 9000 stays well inside the 16-bit
        // range.
        const qint16 v = qint16(std::lround(9000 * std::sin(2 * M_PI * 440 * i / 11025.0)));
        out.append(reinterpret_cast<const char *>(&v), 2);
    }
    return out;
}

} // namespace

TEST_F(RealAudio, WhatTheMicrophoneHearsComesBackInTheRecordedFile)
{
    QTemporaryDir dir;
    MediaPlayer player(*device);
    ASSERT_TRUE(player.openData(templateWave()));
    // Opening the template sets the format to mono, 11025 Hz, 16 bits; clearing it leaves an empty
    // sound for the recording.
    ASSERT_TRUE(player.deleteRange(0, player.length()));
    player.startRecording();
    ASSERT_EQ(player.mode(), MediaMode::Recording);

    // One second of tone played into the sink the microphone listens to.
    const QByteArray sound = tone(11025);
    QProcess feed;
    feed.start(QStringLiteral("pacat"),
               {QStringLiteral("--playback"), QStringLiteral("--raw"),
                QStringLiteral("--device=") + qEnvironmentVariable("ORVIA_TEST_MIC_SINK"),
                QStringLiteral("--rate=11025"), QStringLiteral("--channels=1"),
                QStringLiteral("--format=s16le")});
    ASSERT_TRUE(feed.waitForStarted(5000));
    const qsizetype written = feed.write(sound);
    // End of input lets pacat finish, which ends the wait below before its 3 seconds are up.
    feed.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000 && feed.state() != QProcess::NotRunning)
        QTest::qWait(50);
    QTest::qWait(300);
    player.stop();
    ASSERT_EQ(written, sound.size());

    const QString path = dir.filePath(QStringLiteral("inspelning.wav"));
    ASSERT_TRUE(player.save(path));
    const auto saved = Wave::readFile(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->format, (WaveFormat{1, 11025, 16}));
    // A stretch from the middle of the tone appears sample for sample.
    const QByteArray probe = sound.mid(8820, 2000);
    EXPECT_GE(saved->samples.indexOf(probe), 0)
        << "recorded " << saved->samples.size() << " bytes without the tone";
}

TEST_F(RealAudio, PlaybackRunsToItsCompletionNotice)
{
    MediaPlayer player(*device);
    ASSERT_TRUE(player.openData(Wave{{1, 11025, 16}, tone(3308)}.toBytes())); // 300 ms
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.setNotify(true);
    QElapsedTimer clock;
    clock.start();
    player.play();
    EXPECT_EQ(player.mode(), MediaMode::Playing);
    ASSERT_TRUE(notices.wait(5000));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(player.mode(), MediaMode::Stopped);
    EXPECT_EQ(player.position(), player.length());
}

TEST(RealAudioOutputOnly, SpeakersWithoutAMicrophoneStillPlay)
{
    if (qEnvironmentVariableIsEmpty("ORVIA_TEST_PULSE"))
        GTEST_SKIP() << "no test PulseAudio (scripts/test.sh starts one)";
    // The sink exists and the source does not: creating the device must still succeed, and
    // startCapture() is what refuses later.
    auto device = createQtAudioDevice("orvia_null", "no-such-microphone");
    ASSERT_TRUE(device);
    MediaPlayer player(*device);
    ASSERT_TRUE(player.openData(Wave{{1, 11025, 16}, tone(1103)}.toBytes())); // 100 ms
    QSignalSpy notices(&player, &MediaPlayer::notify);
    player.setNotify(true);
    player.play();
    EXPECT_EQ(player.mode(), MediaMode::Playing);
    ASSERT_TRUE(notices.wait(5000));
    EXPECT_FALSE(device->startCapture({1, 11025, 16})); // recording needs an input
}
