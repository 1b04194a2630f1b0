#pragma once

#include "platform/speech/alertsound.h"
#include "platform/speech/speechengine.h"
#include "training/wordvoice.h"

#include <QObject>

#include <functional>

namespace orvia {

namespace dataset {
class Dataset;
}

// How long a spoken text may take, and the clock that measures it (tests bring their own).
struct SpeechTiming {
    std::function<qint64()> clockMs; // default: a monotonic clock
    qint64 limitMs = 11000;          // 11 whole seconds
    int pollMs = 20;                 // how often the wait looks at the clock
};

// The program's speech state for the whole run: the engine (the voice object), the voice list
// with its tokens, the speech-ready and speech-done flags, and the speak operation every runner
// and page uses. The settings come from the current row of LjudIniCDS.
class SpeechState : public QObject, public SpeechOutput {
    Q_OBJECT
public:
    SpeechState(speech::SpeechEngine &engine, speech::AlertSound &alert, dataset::Dataset *settings,
                QObject *parent = nullptr);

    void setTiming(SpeechTiming timing);

    // Speaks and waits; the exclamation sound when speech is not ready or not used.
    void speak(const QString &text) override;
    // The same for a longer text (a message, an instruction), with a wait that fits it.
    void readAloud(const QString &text);
    // For the moment only; the settings row is not touched.
    void setRate(int rate) override;
    void setVolume(int volume) override;
    // "Prioriterat tal vid träning" is "Inspelat tal".
    bool recordingsFirst() const override;

    // The settings row's usesynt is 1.
    bool synthesisUsed() const;
    // The settings row's integer field; 0 without a row or a value.
    int setting(const char *field) const;

    bool ready() const { return m_ready; }
    void clearReady() { m_ready = false; }
    bool done() const { return m_done; }

    // Whether what the voice says can be heard at all: the computer has a sound output. Decided
    // once at start; without it no voice is ever made ready.
    void setSoundOutput(bool present) { m_soundOutput = present; }
    bool soundOutput() const { return m_soundOutput; }
    // The speech service stopped answering (a voice list or a spoken text that never came):
    // no voice is made ready again during this run.
    void markStalled();
    bool stalled() const { return m_stalled; }
    // How speech stands, in the words every place that tells of it uses ("Talsyntes: …"); empty
    // while the settings do not ask for speech.
    QString availability() const;

    // Empties the voice list and fills it from the engine, under the wait cursor.
    void enumerateVoices();
    // Empties the voice list and asks the engine for it without waiting; `listed` runs once it
    // is filled (empty when the engine could not list it), unless another listing came first.
    void enumerateVoicesThen(std::function<void()> listed);
    void clearVoices() { m_voices.clear(); }
    const QList<speech::Voice> &voices() const { return m_voices; }
    // Makes the voice at `index` the voice with the row's rate and volume; sets speech-ready.
    void makeVoice(int index);

    speech::SpeechEngine &engine() { return m_engine; }
    dataset::Dataset *settings() const { return m_settings; }

Q_SIGNALS:
    // Forwarded from the engine, after the flags are updated.
    void streamStarted();
    void streamEnded();
    // A spoken text did not end within the limit; speech is not ready any more.
    void speakingTimedOut();

private:
    void speakWithin(const QString &text, qint64 limitMs);

    speech::SpeechEngine &m_engine;
    speech::AlertSound &m_alert;
    dataset::Dataset *m_settings;
    SpeechTiming m_timing;
    QList<speech::Voice> m_voices;
    bool m_ready = false;
    bool m_done = false;
    bool m_failed = false;
    bool m_soundOutput = true;
    int m_current = -1; // the voice made last
    bool m_stalled = false;
    int m_listing = 0; // the newest listing; an older one's answer is dropped
};

} // namespace orvia
