#include "platform/audio/mediaplayer.h"

#include <QElapsedTimer>
#include <QFile>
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
        const qint16 v = qint16(std::lround(9000 * std::sin(2 * M_PI * 440 * i / 11025.0)));
        out.append(reinterpret_cast<const char *>(&v), 2);
    }
    return out;
}

} // namespace

TEST_F(RealAudio, WhatTheMicrophoneHearsComesBackInTheRecordedFile)
{
    const QByteArray fifoPath = qgetenv("ORVIA_TEST_MIC_FIFO");
    ::signal(SIGPIPE, SIG_IGN); // a vanished reader fails the test instead of ending it
    const int fifo = ::open(fifoPath.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0) << "cannot open " << fifoPath.constData();

    QTemporaryDir dir;
    MediaPlayer player(*device);
    ASSERT_TRUE(player.openData(templateWave()));
    ASSERT_TRUE(player.deleteRange(0, player.length()));
    player.startRecording();
    ASSERT_EQ(player.mode(), MediaMode::Recording);

    // One second of tone, fed at about the pace of the pipe source.
    const QByteArray sound = tone(11025);
    QElapsedTimer clock;
    clock.start();
    qsizetype written = 0;
    while (clock.elapsed() < 3000 && (written < sound.size() || clock.elapsed() < 1500)) {
        if (written < sound.size()) {
            // Whole frames, at most PIPE_BUF at a time so each write is all or nothing: the pipe
            // source aborts on a partial frame.
            const qsizetype chunk = std::min<qsizetype>(2048, sound.size() - written);
            const ssize_t n = ::write(fifo, sound.constData() + written, size_t(chunk));
            if (n > 0)
                written += n;
        }
        QTest::qWait(50);
    }
    ::close(fifo);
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
