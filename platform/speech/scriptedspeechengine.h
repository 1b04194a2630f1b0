#pragma once

#include "platform/speech/speechengine.h"

#include <QStringList>

namespace orvia::speech {

// A speech engine for tests: the voices it is given, and speech that ends at once (after the
// event loop has turned, as a real engine's events arrive), when the test says, or never.
class ScriptedSpeechEngine final : public SpeechEngine {
    Q_OBJECT
public:
    enum class Ending { AtOnce, WhenTold, Never };

    explicit ScriptedSpeechEngine(const QStringList &voiceDescriptions = {},
                                  QObject *parent = nullptr);

    void setVoiceDescriptions(const QStringList &descriptions);
    void setEnding(Ending ending) { m_ending = ending; }
    // Ends the stream that is being spoken (WhenTold), as the engine would.
    void endStream();
    // Reports a failure of the text that is being spoken.
    void fail(const QString &reason);
    bool speaking() const { return m_speaking; }

    QList<Voice> voices() override;
    void setVoice(const Voice &voice) override { m_voice = voice; }
    void setRate(int rate) override { m_rate = rate; }
    void setVolume(int volume) override { m_volume = volume; }
    void speak(const QString &text) override;
    void stop() override;

    // What the program did with it.
    QStringList spoken;
    int enumerations = 0;
    int stops = 0;
    Voice voice() const { return m_voice; }
    int rate() const { return m_rate; }
    int volume() const { return m_volume; }

private:
    QList<Voice> m_voices;
    Ending m_ending = Ending::AtOnce;
    Voice m_voice;
    int m_rate = 0;
    int m_volume = 100;
    bool m_speaking = false;
    int m_utterance = 0; // a stop or a new text makes pending queued events of the old one void
};

} // namespace orvia::speech
