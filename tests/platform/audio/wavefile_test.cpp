/*
 * Checks that Wave turns PCM sound into WAV bytes and back without change, skips chunks it does
 * not need, and refuses other input with an error text.
 */
#include "platform/audio/wavefile.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>
#include <gtest/gtest.h>

using namespace orvia::audio;

TEST(WaveFile, TemplateIsTheBuiltInNearSilence)
{
    const QByteArray bytes = templateWave();
    // 44 bytes of header and 10368 of samples, which are 5184 frames of 16 bits.
    ASSERT_EQ(bytes.size(), 10412);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 16), 16u); // format chunk size
    EXPECT_EQ(bytes.mid(36, 4), QByteArrayLiteral("data"));
    const auto wave = Wave::parse(bytes);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format, (WaveFormat{1, 11025, 16}));
    EXPECT_EQ(wave->format.averageBytesPerSecond(), 22050);
    ASSERT_EQ(wave->samples.size(), 10368);
    int loudest = 0;
    for (int i = 0; i + 1 < wave->samples.size(); i += 2)
        loudest = std::max(loudest,
                           std::abs(int(qFromLittleEndian<qint16>(wave->samples.constData() + i))));
    EXPECT_LT(loudest, 64);
    EXPECT_EQ(wave->toBytes(), bytes);
}

TEST(WaveFile, WritesAndReadsPcm)
{
    QTemporaryDir dir;
    Wave wave{{1, 11025, 16}, QByteArray("\x01\x02\x03\x04\x05\x06", 6)};
    const QString path = dir.filePath(QStringLiteral("ord.wav"));
    ASSERT_TRUE(wave.writeFile(path));
    const auto back = Wave::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format, wave.format);
    EXPECT_EQ(back->samples, wave.samples);
    // 22050 bytes / 2 bytes per frame / 11025 frames per second is one second.
    EXPECT_EQ(Wave({1, 11025, 16}, QByteArray(22050, '\0')).lengthMs(), 1000);
}

TEST(WaveFile, SkipsOtherChunksAndRejectsWhatIsNoPcmWave)
{
    // A LIST chunk of odd size (padded) before the data, as recorders write them.
    Wave wave{{2, 8000, 8}, QByteArray("abcd", 4)};
    QByteArray bytes = wave.toBytes();
    // The size says 3, and the padding byte after xyz is not counted in it, so a reader that steps
    // by the size alone lands one byte short of the data chunk.
    const QByteArray list = QByteArrayLiteral("LIST\x03\x00\x00\x00xyz\x00");
    // Offset 36 lies between the chunks: 12 bytes of RIFF header plus 8 + 16 of format chunk.
    bytes.insert(36, list);
    const auto parsed = Wave::parse(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, (WaveFormat{2, 8000, 8}));
    EXPECT_EQ(parsed->samples, QByteArray("abcd"));

    QByteArray compressed = wave.toBytes();
    compressed[20] = 2; // ADPCM
    QByteArray noData = wave.toBytes().left(36);
    for (const QByteArray &bad : {QByteArray("RIFX"), QByteArray(), compressed, noData,
                                  QByteArray("<?xml version=\"1.0\"?><Error/>")}) {
        QString error;
        EXPECT_FALSE(Wave::parse(bad, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}
