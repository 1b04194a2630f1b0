/*
 * Offers one playback and capture interface over two devices: one that only lets time pass and one
 * that drives Qt Multimedia. On both, a start replaces whatever ran before, stop() leaves the
 * elapsed time and the captured samples readable, and playbackFinished comes only when a sound
 * runs out, not when it is stopped. Callers such as the media player rely on this to read results
 * after stopping. The factory functions at the end choose the device and fall back to the silent
 * one when there is no sound hardware.
 */
#include "platform/audio/audiodevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>

namespace orvia::audio {

// The timer is connected in both modes but started only in ByTimer mode. Each tick passes on the
// wall time since the previous tick, not a fixed 10 ms, so late ticks lose nothing: ticks seen at
// 10 and 27 ms advance the device by 10 and then 17.
NullAudioDevice::NullAudioDevice(Driven driven, QObject *parent)
    : AudioDevice(parent), m_driven(driven)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = m_wall.elapsed();
        const qint64 step = now - m_wallSeen;
        m_wallSeen = now;
        advance(step);
    });
}

// Only the length of the samples matters here; the samples themselves are not kept. An empty sound
// still finishes through advance(), at the first step above zero.
bool NullAudioDevice::startPlayback(const WaveFormat &format, const QByteArray &samples)
{
    m_format = format;
    m_mode = Mode::Playing;
    m_elapsedMs = 0;
    m_playLengthMs = Wave{format, samples}.lengthMs();
    if (m_driven == Driven::ByTimer) {
        m_wall.start();
        m_wallSeen = 0;
        m_timer.start();
    }
    return true;
}

// The capture source is left alone, so it can be set before the start, and what one capture does
// not use is there for the next.
bool NullAudioDevice::startCapture(const WaveFormat &format)
{
    m_format = format;
    m_mode = Mode::Capturing;
    m_elapsedMs = 0;
    m_captured.clear();
    if (m_driven == Driven::ByTimer) {
        m_wall.start();
        m_wallSeen = 0;
        m_timer.start();
    }
    return true;
}

// Leaves m_elapsedMs and m_captured as they are, because the player reads both after stopping.
void NullAudioDevice::stop()
{
    m_mode = Mode::Idle;
    m_timer.stop();
}

void NullAudioDevice::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    if (m_mode == Mode::Playing) {
        // Time past the end is not counted: at 90 of 100 ms, a step of 30 stops at 100.
        m_elapsedMs = qMin(m_elapsedMs + ms, m_playLengthMs);
        if (m_elapsedMs >= m_playLengthMs) {
            // Stops before the signal, so that a handler finds the device idle and may start the
            // next sound at once without it being stopped again here.
            stop();
            Q_EMIT playbackFinished();
        }
    } else if (m_mode == Mode::Capturing) {
        m_elapsedMs += ms;
        // Whole frames covering the time, so a capture of n ms measures n ms again.
        const qint64 rate = m_format.samplesPerSecond;
        // Adding 999 rounds up to whole frames. At 22050 frames a second, 10 ms is 220.5 frames
        // and becomes 221, which measures 10 ms again; 220 frames would measure only 9.
        const qint64 frames = (m_elapsedMs * rate + 999) / 1000;
        // The frames are counted from the start of the capture and what is already held is
        // subtracted, so the rounding does not add up over many small steps.
        const qint64 more = frames * m_format.blockAlign() - m_captured.size();
        if (more > 0) {
            const QByteArray fromSource = m_source.left(more);
            m_source.remove(0, fromSource.size());
            m_captured.append(fromSource);
            m_captured.append(QByteArray(more - fromSource.size(), '\0'));
        }
    }
}

namespace {

// Wave samples of 8 bits are unsigned and those of 16 bits signed. Every size other than 8 is
// taken as 16, which fits what Wave::parse lets through.
QAudioFormat qtFormat(const WaveFormat &f)
{
    QAudioFormat q;
    q.setSampleRate(f.samplesPerSecond);
    q.setChannelCount(f.channels);
    q.setSampleFormat(f.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return q;
}

// Both start methods call stop() first, so at most one of m_sink and m_source exists at a time.
// m_capturing outlives stop() and tells elapsedMs() which kind of run came last.
class QtAudioDevice final : public AudioDevice {
public:
    QtAudioDevice(const QAudioDevice &output, const QAudioDevice &input, QObject *parent)
        : AudioDevice(parent), m_output(output), m_input(input)
    {}
    ~QtAudioDevice() override { stop(); }

    bool startPlayback(const WaveFormat &format, const QByteArray &samples) override
    {
        // Besides ending the previous run this closes m_playBuffer, and QBuffer takes new data
        // only while closed.
        stop();
        if (m_output.isNull())
            return false;
        m_capturing = false;
        m_format = format;
        m_playData = samples;
        m_playBuffer.setData(m_playData);
        m_playBuffer.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(m_output, qtFormat(format));
        // Remembered to recognise this playback later: the handlers below compare it with the
        // current sink, so a late event from an earlier sound cannot end a newer one.
        QAudioSink *sink = m_sink.get();
        connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
            // Idle: every sample has gone to the sound server, which still holds the last of
            // them in its buffer. Stopping now would cut the end of the word off, so the end
            // comes when the wave's own length has passed.
            if (state != QAudio::IdleState || m_sink.get() != sink)
                return;
            // If an 800 ms word goes idle after 650 ms, the end is reported 150 ms later. An idle
            // state that comes after the full length gives 0, not a negative wait.
            const qint64 remaining = Wave{m_format, m_playData}.lengthMs() - m_playClock.elapsed();
            QTimer::singleShot(std::max<qint64>(0, remaining), this, [this, sink] {
                if (m_sink.get() != sink)
                    return; // stopped or replaced meanwhile
                m_finalMs = elapsedMs();
                m_sink->stop();
                Q_EMIT playbackFinished();
            });
        });
        m_playClock.start();
        m_sink->start(&m_playBuffer);
        // start() returns nothing for a buffer, so a refusal shows up only in error(). Dropping
        // the sink keeps active() false.
        if (m_sink->error() != QAudio::NoError) {
            m_sink.reset();
            return false;
        }
        m_finalMs = -1;
        return true;
    }

    bool startCapture(const WaveFormat &format) override
    {
        stop();
        if (m_input.isNull())
            return false;
        m_capturing = true;
        m_format = format;
        // The buffer is not closed by stop(), so it may still be open from the last capture, and
        // setData() has no effect on an open buffer.
        m_captureBuffer.close();
        m_captureBuffer.setData(QByteArray());
        m_captureBuffer.open(QIODevice::WriteOnly);
        m_source = std::make_unique<QAudioSource>(m_input, qtFormat(format));
        m_source->start(&m_captureBuffer);
        if (m_source->error() != QAudio::NoError) {
            m_source.reset();
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (m_sink) {
            // Has to be read while the sink still exists, as the sink holds the count of processed
            // time.
            m_finalMs = elapsedMs();
            m_sink->stop();
            m_sink.reset();
        }
        m_playBuffer.close();
        if (m_source) {
            m_source->stop();
            m_source.reset();
        }
    }

    // A sink that has gone idle no longer counts, so this can be false shortly before
    // playbackFinished arrives.
    bool active() const override
    {
        return (m_sink && m_sink->state() == QAudio::ActiveState) ||
               (m_source && m_source->state() != QAudio::StoppedState);
    }

    // Capture time is worked out from the bytes received: 44100 bytes at 44100 bytes a second are
    // 1000 ms. Without a sink the time saved at the last stop is given, and the starting value of
    // -1 reads as 0.
    qint64 elapsedMs() const override
    {
        if (m_capturing)
            return Wave{m_format, m_captureBuffer.data()}.lengthMs();
        if (m_sink)
            return m_sink->processedUSecs() / 1000;
        return qMax<qint64>(0, m_finalMs);
    }

    QByteArray captured() const override { return m_captureBuffer.data(); }

private:
    QElapsedTimer m_playClock;
    QAudioDevice m_output;
    QAudioDevice m_input;
    WaveFormat m_format;
    QByteArray m_playData;
    QBuffer m_playBuffer;
    QBuffer m_captureBuffer;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QAudioSource> m_source;
    qint64 m_finalMs = -1;
    bool m_capturing = false;
};

} // namespace

std::unique_ptr<AudioDevice> createQtAudioDevice(QObject *parent)
{
    // Playback needs an output only and recording an input only: speakers without a
    // microphone still play the words.
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (output.isNull() && input.isNull())
        return nullptr;
    return std::make_unique<QtAudioDevice>(output, input, parent);
}

// An id that matches no device leaves that direction without one; the system default is not used
// in its place.
std::unique_ptr<AudioDevice> createQtAudioDevice(const QByteArray &outputId,
                                                 const QByteArray &inputId, QObject *parent)
{
    QAudioDevice output;
    QAudioDevice input;
    for (const QAudioDevice &d : QMediaDevices::audioOutputs()) {
        if (d.id() == outputId)
            output = d;
    }
    for (const QAudioDevice &d : QMediaDevices::audioInputs()) {
        if (d.id() == inputId)
            input = d;
    }
    if (output.isNull() && input.isNull())
        return nullptr;
    return std::make_unique<QtAudioDevice>(output, input, parent);
}

bool hasSoundOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

// Never returns null. The fallback runs by timer so that playback still comes to an end by itself,
// which a waiting MediaPlayer::play() depends on.
std::unique_ptr<AudioDevice> createDefaultAudioDevice(QObject *parent)
{
    if (auto device = createQtAudioDevice(parent))
        return device;
    return std::make_unique<NullAudioDevice>(NullAudioDevice::Driven::ByTimer, parent);
}

} // namespace orvia::audio
