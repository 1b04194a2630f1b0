/*
 * Converts PCM waves between file bytes and a format with its samples, and between milliseconds
 * and byte offsets. Reading goes through parse() and writing through toBytes(), whether or not a
 * file is involved. Offsets fall on whole frames, so that cutting and joining sounds does not
 * split a sample. Read errors come back as an empty optional, with a text when the caller passed a
 * place for it.
 */
#include "platform/audio/wavefile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

// The resource lives in a static library: its initialiser must be referenced by name.
static void initialiseAudioResources()
{
    // The macro does not work inside a namespace, which is why this function stands outside.
    Q_INIT_RESOURCE(audio);
}

namespace orvia::audio {
namespace {

// Reads at any alignment but checks no bounds; parse() makes sure the bytes are there.
quint32 u32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}
quint16 u16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

std::optional<Wave> fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

} // namespace

// Rounds down, and gives 0 for a format without a byte rate instead of dividing by zero.
qint64 Wave::lengthMs() const
{
    const int rate = format.averageBytesPerSecond();
    return rate > 0 ? samples.size() * 1000 / rate : 0;
}

// With 88200 bytes a second and 4-byte frames, 25 ms is 2205 bytes and becomes 2204. Negative
// times give 0, and times past the end give the end of the last whole frame.
qint64 Wave::offsetOf(qint64 ms) const
{
    const int align = qMax(1, format.blockAlign());
    const qint64 bytes = ms * format.averageBytesPerSecond() / 1000;
    return qBound<qint64>(0, bytes - bytes % align, samples.size() - samples.size() % align);
}

std::optional<Wave> Wave::parse(const QByteArray &bytes, QString *error)
{
    const char *d = bytes.constData();
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE")
        return fail(error, QStringLiteral("not a RIFF WAVE file"));
    Wave wave;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = u32(d + at + 4);
        const qsizetype body = at + 8;
        // The size in the file may claim more than there is; reads are held to what the buffer
        // contains.
        const qint64 available = qMin<qint64>(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16)
                return fail(error, QStringLiteral("format chunk too short"));
            if (u16(d + body) != 1)
                return fail(error, QStringLiteral("not PCM"));
            wave.format.channels = u16(d + body + 2);
            wave.format.samplesPerSecond = static_cast<int>(u32(d + body + 4));
            wave.format.bitsPerSample = u16(d + body + 14);
            // Also guarantees a frame size above zero for the division in the data branch.
            if (wave.format.channels < 1 || wave.format.samplesPerSecond < 1 ||
                (wave.format.bitsPerSample != 8 && wave.format.bitsPerSample != 16))
                return fail(error, QStringLiteral("unsupported PCM format"));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(error, QStringLiteral("data before format"));
            // A truncated file keeps what is there, in whole frames.
            wave.samples = bytes.mid(body, available - available % wave.format.blockAlign());
            return wave;
        }
        // Chunks are padded to an even size: a 5-byte body at offset 20 puts the next header at
        // 26. Unknown chunks are skipped this way too.
        at = body + size + (size & 1);
    }
    return fail(error,
                haveFormat ? QStringLiteral("no data chunk") : QStringLiteral("no format chunk"));
}

std::optional<Wave> Wave::readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    return parse(file.readAll(), error);
}

// Writes a plain 44-byte header, so other chunks of a file that was read are not carried over. The
// RIFF size leaves out its own first 8 bytes: 1000 bytes of samples give 1036 in a file of 1044.
QByteArray Wave::toBytes() const
{
    QByteArray out;
    out.reserve(44 + samples.size());
    out.append("RIFF", 4);
    put32(out, static_cast<quint32>(36 + samples.size()));
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<quint16>(format.channels));
    put32(out, static_cast<quint32>(format.samplesPerSecond));
    put32(out, static_cast<quint32>(format.averageBytesPerSecond()));
    put16(out, static_cast<quint16>(format.blockAlign()));
    put16(out, static_cast<quint16>(format.bitsPerSample));
    out.append("data", 4);
    put32(out, static_cast<quint32>(samples.size()));
    out.append(samples);
    return out;
}

bool Wave::writeFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which also
    // fails after a failed write. The old file then stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toBytes());
    return file.commit();
}

QByteArray templateWave()
{
    // Has to run before the file is opened, or the resource path may not be found.
    initialiseAudioResources();
    QFile file(QStringLiteral(":/orvia/audio/OrviaVKIniWav.wav"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The result runs from 0 to 1, with 0 for no samples. In 16 bits a sample of -32768 gives 1.0 and
// 16384 gives 0.5; an odd last byte is ignored.
double peakOf(const QByteArray &samples, const WaveFormat &format)
{
    int peak = 0;
    if (format.bitsPerSample == 16) {
        for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
            // The bytes go through quint8 because a plain char may be signed and would spoil the
            // combined value.
            const auto value = qint16(quint8(samples[i]) | (quint8(samples[i + 1]) << 8));
            peak = std::max(peak, std::abs(int(value)));
        }
        return peak / 32768.0;
    }
    for (const char byte : samples) // 8 bits: unsigned around 128
        peak = std::max(peak, std::abs(int(quint8(byte)) - 128));
    return peak / 128.0;
}

} // namespace orvia::audio
