#pragma once

#include "platform/audio/audiodevice.h"
#include "platform/audio/wavefile.h"

#include <QObject>
#include <QString>

namespace orvia::audio {

enum class MediaMode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

// A wave player and recorder with the operations the recorder dialog and the runners use:
// the open sound is held in memory, recording goes into it at the position, save writes it.
// A completion notice, when asked for before play or record, arrives as notify() once that
// command has ended (run out, stopped or superseded), posted like a window message.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    // The device is not owned.
    explicit MediaPlayer(AudioDevice &device, QObject *parent = nullptr);
    ~MediaPlayer() override;

    void setFileName(const QString &path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }

    // Opens the file named by fileName(); false (mode NotReady) when it is missing or no wave.
    bool open();
    // Opens a wave held in memory (the player keeps its own reference to the bytes).
    bool openData(const QByteArray &wave);
    void close();
    bool isOpen() const { return m_open; }

    // From the position to the end. With wait on, returns only when playback has ended.
    void play();
    // Records into the open sound from the position on, until stop().
    void startRecording();
    void stop();
    void rewind();
    // Writes the open sound as a wave file.
    bool save(const QString &path);
    // Removes the samples from fromMs up to toMs.
    bool deleteRange(qint64 fromMs, qint64 toMs);

    // While recording: the loudest sample of the last `lastMs` captured, as a share of full
    // scale; 0 otherwise.
    double recordingLevel(qint64 lastMs = 100) const;

    qint64 length() const;   // ms
    qint64 position() const; // ms
    MediaMode mode() const;

    int channels() const { return m_wave.format.channels; }
    int samplesPerSecond() const { return m_wave.format.samplesPerSecond; }
    int bitsPerSample() const { return m_wave.format.bitsPerSample; }
    int averageBytesPerSecond() const { return m_wave.format.averageBytesPerSecond(); }
    const Wave &wave() const { return m_wave; }

    // Asks for a completion notice for the next play or record.
    void setNotify(bool on) { m_notifyNext = on; }
    bool notifyRequested() const { return m_notifyNext; }
    void setWait(bool on) { m_wait = on; }
    bool waits() const { return m_wait; }

Q_SIGNALS:
    void notify();

private:
    enum class Activity { None, Playing, Recording };
    void finish(); // the running command ends; merges a recording into the sound
    void onPlaybackFinished();

    AudioDevice &m_device;
    QString m_fileName;
    Wave m_wave;
    bool m_open = false;
    Activity m_activity = Activity::None;
    qint64 m_positionMs = 0; // where the running command started, or the resting position
    bool m_notifyNext = false;
    bool m_notifyPending = false;
    bool m_wait = false;
};

} // namespace orvia::audio
