#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvia::audio {

// PCM format of a wave; the recordings are mono, 16 bits, 11025 samples per second.
struct WaveFormat {
    int channels = 1;
    int samplesPerSecond = 11025;
    int bitsPerSample = 16;

    int blockAlign() const { return channels * bitsPerSample / 8; }
    int averageBytesPerSecond() const { return samplesPerSecond * blockAlign(); }
    bool operator==(const WaveFormat &) const = default;
};

// A RIFF PCM wave held in memory: its format and its sample bytes.
struct Wave {
    WaveFormat format;
    QByteArray samples;

    qint64 lengthMs() const;
    // Byte offset of a time, rounded down to whole sample frames and kept inside the samples.
    qint64 offsetOf(qint64 ms) const;

    // RIFF "WAVE" with a PCM "fmt " chunk and a "data" chunk; other chunks are skipped.
    static std::optional<Wave> parse(const QByteArray &bytes, QString *error = nullptr);
    static std::optional<Wave> readFile(const QString &path, QString *error = nullptr);
    // 44-byte header (16-byte format chunk) and the samples.
    QByteArray toBytes() const;
    bool writeFile(const QString &path) const;
};

// The loudest sample of PCM samples in the format, as a share of full scale (0 silence, 1 the
// loudest a sample can be).
double peakOf(const QByteArray &samples, const WaveFormat &format);

// The built-in wave a new recording starts from ("OrviaVKIniWav"): 10412 bytes, a 16-byte
// format chunk and 10368 bytes of near-silence at 11025 Hz mono 16 bits.
QByteArray templateWave();

} // namespace orvia::audio
