#pragma once

#include <QByteArray>

#include <cmath>

namespace orvia::testing {

// What a microphone hears of a voice: `ms` of a 220 Hz tone at about -12 dBFS, 11025 Hz mono
// 16 bits, as the recorder records.
inline QByteArray spokenVoice(int ms)
{
    QByteArray samples;
    const int count = ms * 11025 / 1000;
    for (int i = 0; i < count; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 220 * i / 11025.0));
        samples.append(reinterpret_cast<const char *>(&v), 2);
    }
    return samples;
}

} // namespace orvia::testing
