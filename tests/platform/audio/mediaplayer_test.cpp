/*
 * Drives a MediaPlayer through opening, playing, recording, cutting and saving, and checks its
 * mode, position and length in milliseconds. The fixture's device moves its time by advance(), so
 * positions are exact; the last test uses a device on the wall clock instead. Notices go through
 * the event loop, so processEvents() must run before they are counted.
 */
#include "platform/audio/mediaplayer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia::audio;

namespace {

struct NullPlayer : ::testing::Test {
    QTemporaryDir dir;
    NullAudioDevice device{NullAudioDevice::Driven::ByHand};
    MediaPlayer player{device};

    QString file(const Wave &wave)
    {
        const QString path = dir.filePath(QStringLiteral("ord.wav"));
        wave.writeFile(path);
        return path;
    }
    // Each frame holds its own index as a 16-bit sample, so a cut or copy at the wrong offset
    // shows up in the bytes.
    static QByteArray ramp(int frames)
    {
        QByteArray out;
        for (int i = 0; i < frames; ++i) {
            const qint16 v = qint16(i);
            out.append(reinterpret_cast<const char *>(&v), 2);
        }
        return out;
    }
};

} // namespace

TEST_F(NullPlayer, OpensFilesAndReportsTheirFormat)
{
    player.setFileName(dir.filePath(QStringLiteral("saknas.wav")));
    EXPECT_FALSE(player.open());
    EXPECT_EQ(player.mode(), MediaMode::NotReady);

    player.setFileName(file(Wave{{1, 11025, 16}, QByteArray(11026, '\0')})); // 5513 frames
    ASSERT_TRUE(player.open());
    EXPECT_EQ(player.mode(), MediaMode::Stopped);
    // 5513 frames * 1000 / 11025 is 500.04, reported in whole milliseconds.
    EXPECT_EQ(player.length(), 500);
    EXPECT_EQ(player.channels(), 1);
    EXPECT_EQ(player.samplesPerSecond(), 11025);
    EXPECT_EQ(player.bitsPerSample(), 16);
    EXPECT_EQ(player.averageBytesPerSecond(), 22050);
}

TEST_F(NullPlayer, PlaysToTheEndAndNotifiesOnlyWhenAsked)
{
    player.setFileName(file(Wave{{1, 11025, 16}, QByteArray(22050, '\0')}));
    ASSERT_TRUE(player.open());
    QSignalSpy notices(&player, &MediaPlayer::notify);

    player.play();
    device.advance(400);
    EXPECT_EQ(player.mode(), MediaMode::Playing);
    EXPECT_EQ(player.position(), 400);
    // 400 + 700 is 1100 ms, past the end of the one-second sound; the position must stop at 1000.
    device.advance(700);
    EXPECT_EQ(player.mode(), MediaMode::Stopped);
    EXPECT_EQ(player.position(), 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 0);

    // At the end a new play starts over; stopping it is a completion too.
    player.setNotify(true);
    player.play();
    device.advance(250);
    player.stop();
    EXPECT_EQ(player.position(), 250);
    EXPECT_EQ(notices.count(), 0) << "posted, not sent from inside stop()";
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 1);
    player.rewind();
    EXPECT_EQ(player.position(), 0);
}

TEST_F(NullPlayer, RecordsIntoTheOpenSoundAndSavesIt)
{
    player.setFileName(file(Wave{{1, 11025, 16}, ramp(11025)})); // one second
    ASSERT_TRUE(player.open());
    ASSERT_TRUE(player.deleteRange(0, player.length()));
    EXPECT_EQ(player.length(), 0);

    const QByteArray voice = ramp(4000);
    device.setCaptureSource(voice);
    player.setNotify(true);
    player.startRecording();
    device.advance(300);
    EXPECT_EQ(player.mode(), MediaMode::Recording);
    EXPECT_EQ(player.position(), 300);
    EXPECT_EQ(player.length(), 300);
    player.stop();
    // The spy can be attached after stop() because the notice is still waiting in the event queue.
    QSignalSpy notices(&player, &MediaPlayer::notify);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(player.length(), 300);
    // 300 ms is 3307.5 frames at 11025 Hz, and the half frame counts as a whole one: 3308 frames
    // of 2 bytes.
    EXPECT_EQ(player.wave().samples, voice.left(6616)); // 3308 frames

    const QString saved = dir.filePath(QStringLiteral("orviatemp.wav"));
    ASSERT_TRUE(player.save(saved));
    const auto back = Wave::readFile(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, player.wave().samples);

    // A range from the middle goes; what follows moves up.
    ASSERT_TRUE(player.deleteRange(100, 200));
    EXPECT_EQ(player.length(), 200);
    EXPECT_EQ(player.wave().samples.left(2204), voice.left(2204));
    EXPECT_EQ(player.wave().samples.mid(2204, 2), voice.mid(4410, 2));
}

TEST_F(NullPlayer, WaitingPlayReturnsAtTheEnd)
{
    NullAudioDevice clockDriven; // passes time by the wall clock
    MediaPlayer waiting(clockDriven);
    ASSERT_TRUE(waiting.openData(Wave{{1, 11025, 16}, QByteArray(2206, '\0')}.toBytes())); // 100 ms
    // With wait set, play() returns after the sound has ended, so the mode is already Stopped on
    // the line after it.
    waiting.setWait(true);
    QElapsedTimer t;
    t.start();
    waiting.play();
    EXPECT_EQ(waiting.mode(), MediaMode::Stopped);
    EXPECT_EQ(waiting.position(), 100);
    EXPECT_GE(t.elapsed(), 90);
}
