#pragma once

#include "platform/audio/mediaplayer.h"
#include "platform/net/httpclient.h"
#include "training/wordvoice.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvia::recordings {

// Recordings read through their public addresses, as the runners and the recorder use them.
class RecordingService final : public QObject, public RecordingPlayer {
    Q_OBJECT
public:
    struct Options {
        net::HttpClient *http = nullptr;
        QString baseUrl;    // the sound store's base URL
        QString tempFolder; // the program's temporary folder (ends in "/")
        // Makes the sound output of a player; default: the machine's, or a null device.
        std::function<std::unique_ptr<audio::AudioDevice>()> makeDevice;
        int waitSeconds = 11; // how long saying a word may take, in whole seconds
    };

    explicit RecordingService(Options options, QObject *parent = nullptr);
    ~RecordingService() override;

    // HEAD of the recording's address: true exactly for 200; any failure is false.
    bool recordingExists(const QString &container, const QString &fileName) override;
    // GET into "TempLjud.wav", play it with the runner's player and wait for the completion
    // notice or waitSeconds; the completion step closes the player and deletes the file.
    // A failed fetch throws orvia::Error ("HTTP/1.1 404 …" or a transport text).
    void sayWordFromRecording(const QString &container, const QString &fileName) override;
    // GET into memory and start playing; the bytes stay held until the next call replaces them.
    void playRecording(const QString &container, const QString &fileName) override;

    bool playbackDone() const { return m_playbackDone; }
    audio::MediaPlayer &runnerPlayer() { return *m_runnerPlayer; }
    audio::MediaPlayer &memoryPlayer() { return *m_memoryPlayer; }
    QString tempWavePath() const;

private:
    QByteArray fetch(const QString &container, const QString &fileName);
    void completionStep();

    Options m_options;
    std::unique_ptr<audio::AudioDevice> m_runnerDevice;
    std::unique_ptr<audio::AudioDevice> m_memoryDevice;
    std::unique_ptr<audio::MediaPlayer> m_runnerPlayer;
    std::unique_ptr<audio::MediaPlayer> m_memoryPlayer;
    QByteArray m_playing; // the wave of playRecording, alive until replaced
    bool m_playbackDone = true;
};

} // namespace orvia::recordings
