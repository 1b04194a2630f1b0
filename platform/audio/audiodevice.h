#pragma once

#include "platform/audio/wavefile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace orvia::audio {

// The sound hardware under the media player: plays a block of samples or captures samples,
// one at a time. Time is measured from the last start.
class AudioDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when the hardware refused.
    virtual bool startPlayback(const WaveFormat &format, const QByteArray &samples) = 0;
    virtual bool startCapture(const WaveFormat &format) = 0;
    // Ends playback or capture; what was captured stays available.
    virtual void stop() = 0;
    virtual bool active() const = 0;
    // Milliseconds played or captured since the last start.
    virtual qint64 elapsedMs() const = 0;
    // The samples captured since the last start of a capture.
    virtual QByteArray captured() const = 0;

Q_SIGNALS:
    // Playback ran out of samples.
    void playbackFinished();
};

// For machines without sound and for tests: plays nothing, captures silence, and lets time
// pass either by the wall clock (Driven::ByTimer) or only when advance() is called.
class NullAudioDevice final : public AudioDevice {
    Q_OBJECT
public:
    enum class Driven { ByTimer, ByHand };
    explicit NullAudioDevice(Driven driven = Driven::ByTimer, QObject *parent = nullptr);

    bool startPlayback(const WaveFormat &format, const QByteArray &samples) override;
    bool startCapture(const WaveFormat &format) override;
    void stop() override;
    bool active() const override { return m_mode != Mode::Idle; }
    qint64 elapsedMs() const override { return m_elapsedMs; }
    QByteArray captured() const override { return m_captured; }

    // Lets ms of sound time pass (also what the timer does in ByTimer mode).
    void advance(qint64 ms);
    // Samples the next capture produces instead of silence (then silence again).
    void setCaptureSource(const QByteArray &samples) { m_source = samples; }

private:
    enum class Mode { Idle, Playing, Capturing };
    Mode m_mode = Mode::Idle;
    Driven m_driven;
    WaveFormat m_format;
    qint64 m_elapsedMs = 0;
    qint64 m_playLengthMs = 0;
    QByteArray m_captured;
    QByteArray m_source;
    QTimer m_timer;
    QElapsedTimer m_wall;
    qint64 m_wallSeen = 0;
};

// The machine's default sound output and input through Qt Multimedia; null when the machine
// has neither, in which case the caller uses a NullAudioDevice. With only one of them, the
// other direction refuses to start.
std::unique_ptr<AudioDevice> createQtAudioDevice(QObject *parent = nullptr);
// The same on named devices (QAudioDevice::id()); null when neither is there.
std::unique_ptr<AudioDevice> createQtAudioDevice(const QByteArray &outputId,
                                                 const QByteArray &inputId,
                                                 QObject *parent = nullptr);
// Whether the machine has a sound output at all: without one neither speech nor a recording
// can be heard.
bool hasSoundOutput();

// The Qt device when the machine has sound, otherwise a wall-clock null device.
std::unique_ptr<AudioDevice> createDefaultAudioDevice(QObject *parent = nullptr);

} // namespace orvia::audio
