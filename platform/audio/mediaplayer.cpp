/*
 * Plays and records one wave held in memory, one command at a time, on a device it does not own. A
 * running command ends through finish(), reached from stop() or from the device's end signal,
 * which updates the position, merges a recording and posts the notice. While a command runs,
 * m_positionMs keeps its starting point and the device's elapsed time is added on top. A sound
 * must be opened first, or the commands do nothing.
 */
#include "platform/audio/mediaplayer.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace orvia::audio {

MediaPlayer::MediaPlayer(AudioDevice &device, QObject *parent) : QObject(parent), m_device(device)
{
    connect(&m_device, &AudioDevice::playbackFinished, this, &MediaPlayer::onPlaybackFinished);
}

// The device outlives the player, so it has to be silenced here. Nothing is merged and no notice
// is sent.
MediaPlayer::~MediaPlayer()
{
    if (m_activity != Activity::None)
        m_device.stop();
}

bool MediaPlayer::open()
{
    // Closing first means that a failed open leaves no sound open, not the previous one.
    close();
    std::optional<Wave> wave = Wave::readFile(m_fileName);
    if (!wave)
        return false;
    m_wave = std::move(*wave);
    m_open = true;
    return true;
}

bool MediaPlayer::openData(const QByteArray &bytes)
{
    close();
    std::optional<Wave> wave = Wave::parse(bytes);
    if (!wave)
        return false;
    m_wave = std::move(*wave);
    m_open = true;
    return true;
}

// Stops the device directly and not through stop(), so a recording in progress is thrown away and
// its pending notice is dropped.
void MediaPlayer::close()
{
    if (m_activity != Activity::None)
        m_device.stop();
    m_activity = Activity::None;
    m_notifyPending = false;
    m_open = false;
    m_wave = Wave{};
    m_positionMs = 0;
}

void MediaPlayer::play()
{
    if (!m_open)
        return;
    // Must come before the notice flags are moved: the old command's finish() would otherwise use
    // up the request meant for this one.
    stop(); // a running command is superseded
    if (m_positionMs >= length())
        m_positionMs = 0; // rewinds by itself at the end, as the media control did
    m_notifyPending = m_notifyNext;
    m_notifyNext = false;
    // On refusal m_activity is still None, so finish() leaves the sound and position alone and
    // only delivers the notice.
    if (!m_device.startPlayback(m_wave.format, m_wave.samples.mid(m_wave.offsetOf(m_positionMs)))) {
        finish();
        return;
    }
    m_activity = Activity::Playing;
    if (m_wait) {
        // A nested event loop keeps the device's timers and signals running while the caller
        // waits; blocking outright would keep the end from ever being noticed. The poll also
        // catches a stop() or close() made from a handler.
        QEventLoop loop;
        connect(this, &MediaPlayer::destroyed, &loop, &QEventLoop::quit);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_activity != Activity::Playing)
                loop.quit();
        });
        poll.start(5);
        if (m_activity == Activity::Playing)
            loop.exec();
    }
}

void MediaPlayer::startRecording()
{
    if (!m_open)
        return;
    stop();
    m_notifyPending = m_notifyNext;
    m_notifyNext = false;
    if (!m_device.startCapture(m_wave.format)) {
        finish();
        return;
    }
    m_activity = Activity::Recording;
}

double MediaPlayer::recordingLevel(qint64 lastMs) const
{
    if (m_activity != Activity::Recording)
        return 0;
    const QByteArray captured = m_device.captured();
    const int frame = std::max(1, m_wave.format.blockAlign());
    // Rounded down to whole frames so that the tail starts on a sample boundary: 35 ms at 88200
    // bytes a second is 3087 bytes, cut to 3084 for frames of 4.
    const qint64 bytes = lastMs * m_wave.format.averageBytesPerSecond() / 1000 / frame * frame;
    return peakOf(captured.right(bytes), m_wave.format);
}

void MediaPlayer::stop()
{
    if (m_activity == Activity::None)
        return;
    // The device stops first so that finish() reads final values for the time and the samples.
    m_device.stop();
    finish();
}

void MediaPlayer::finish()
{
    if (m_activity == Activity::Playing) {
        m_positionMs = qMin(m_positionMs + m_device.elapsedMs(), m_wave.lengthMs());
    } else if (m_activity == Activity::Recording) {
        const QByteArray captured = m_device.captured();
        const qint64 at = m_wave.offsetOf(m_positionMs);
        // A recording overwrites and does not insert. With 1000 bytes, a start at 400 and 200
        // captured, bytes 400 to 599 are replaced; with 900 captured the sound grows to 1300.
        m_wave.samples =
            m_wave.samples.left(at) + captured + m_wave.samples.mid(at + captured.size());
        m_positionMs = Wave{m_wave.format, m_wave.samples.left(at + captured.size())}.lengthMs();
    }
    m_activity = Activity::None;
    if (m_notifyPending) {
        m_notifyPending = false;
        // Posted, so the handler runs after the current call has returned and may safely issue a
        // new command.
        QTimer::singleShot(0, this, [this] { Q_EMIT notify(); });
    }
}

void MediaPlayer::onPlaybackFinished()
{
    if (m_activity != Activity::Playing)
        return;
    finish();
    // The device's clock can fall slightly short of the wave's length. Setting the exact end makes
    // the next play() start over.
    m_positionMs = m_wave.lengthMs();
}

void MediaPlayer::rewind()
{
    stop();
    m_positionMs = 0;
}

bool MediaPlayer::save(const QString &path)
{
    if (!m_open)
        return false;
    // Merges a running recording first, so that it is part of the file.
    stop();
    return m_wave.writeFile(path);
}

bool MediaPlayer::deleteRange(qint64 fromMs, qint64 toMs)
{
    if (!m_open || fromMs < 0 || toMs < fromMs)
        return false;
    stop();
    const qint64 from = m_wave.offsetOf(fromMs);
    // A range that reaches the end takes the last bytes too, which an offset computed from rounded
    // milliseconds could miss.
    const qint64 to = toMs >= m_wave.lengthMs() ? m_wave.samples.size() : m_wave.offsetOf(toMs);
    m_wave.samples.remove(from, to - from);
    m_positionMs = qMin(m_positionMs, m_wave.lengthMs());
    return true;
}

qint64 MediaPlayer::length() const
{
    // Recording may stay inside the old sound or run past it: from 800 ms into a 1000 ms sound,
    // 500 ms of recording gives 1300.
    if (m_activity == Activity::Recording)
        return qMax(m_wave.lengthMs(), position());
    return m_wave.lengthMs();
}

qint64 MediaPlayer::position() const
{
    switch (m_activity) {
    case Activity::Playing:
        return qMin(m_positionMs + m_device.elapsedMs(), m_wave.lengthMs());
    case Activity::Recording:
        return m_positionMs + m_device.elapsedMs();
    case Activity::None:
        break;
    }
    return m_positionMs;
}

MediaMode MediaPlayer::mode() const
{
    if (!m_open)
        return MediaMode::NotReady;
    switch (m_activity) {
    case Activity::Playing:
        return MediaMode::Playing;
    case Activity::Recording:
        return MediaMode::Recording;
    case Activity::None:
        break;
    }
    return MediaMode::Stopped;
}

} // namespace orvia::audio
