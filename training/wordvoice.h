#pragma once

#include <QString>

namespace orvia {

// The speech synthesis as the runners use it: speak a text and wait for it (or play the
// exclamation sound when speech is not available), and the moment's rate and volume.
class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    virtual void speak(const QString &text) = 0;
    virtual void setRate(int rate) = 0;     // -10..10, for the moment only
    virtual void setVolume(int volume) = 0; // 0..100, for the moment only
    // "Prioriterat tal vid träning" is "Inspelat tal" (ttsdigiprio 1).
    virtual bool recordingsFirst() const = 0;
};

// Recordings of words in the owners' sound containers, read through their public addresses.
class RecordingPlayer {
public:
    virtual ~RecordingPlayer() = default;
    virtual bool recordingExists(const QString &container, const QString &fileName) = 0;
    // Fetches the recording and plays it, waiting until it ends or 11 whole seconds have passed.
    virtual void sayWordFromRecording(const QString &container, const QString &fileName) = 0;
    // Fetches and starts playing without waiting.
    virtual void playRecording(const QString &container, const QString &fileName) = 0;
};

} // namespace orvia
