/*
 * Imitates a speech engine by recording calls and sending stream signals from queued timers. Each
 * speak(), stop() or fail() raises m_utterance, and a queued step whose number no longer matches
 * does nothing.
 */
#include "platform/speech/scriptedspeechengine.h"

#include <QTimer>

namespace orvia::speech {

ScriptedSpeechEngine::ScriptedSpeechEngine(const QStringList &voiceDescriptions, QObject *parent)
    : SpeechEngine(parent)
{
    setVoiceDescriptions(voiceDescriptions);
}

void ScriptedSpeechEngine::setVoiceDescriptions(const QStringList &descriptions)
{
    m_voices.clear();
    // Tokens come from the position, so equal descriptions still get different tokens:
    // "scripted-0", "scripted-1".
    for (int i = 0; i < descriptions.size(); ++i)
        m_voices.append({descriptions[i], QStringLiteral("scripted-%1").arg(i)});
}

QList<Voice> ScriptedSpeechEngine::voices()
{
    ++enumerations;
    return m_voices;
}

void ScriptedSpeechEngine::speak(const QString &text)
{
    spoken.append(text);
    const int utterance = ++m_utterance;
    m_speaking = true;
    // If a second text follows before the loop turns, the counter is 2 and the first text's step,
    // holding 1, returns silently.
    QTimer::singleShot(0, this, [this, utterance] {
        if (utterance != m_utterance)
            return;
        Q_EMIT streamStarted();
        if (m_ending == Ending::AtOnce)
            QTimer::singleShot(0, this, [this, utterance] {
                if (utterance == m_utterance)
                    endStream();
            });
    });
}

void ScriptedSpeechEngine::endStream()
{
    if (!m_speaking)
        return;
    // Cleared before the signal, so a slot that speaks again keeps its new state.
    m_speaking = false;
    Q_EMIT streamEnded();
}

void ScriptedSpeechEngine::fail(const QString &reason)
{
    m_speaking = false;
    ++m_utterance;
    Q_EMIT failed(reason);
}

void ScriptedSpeechEngine::stop()
{
    ++stops;
    ++m_utterance;
    m_speaking = false;
}

} // namespace orvia::speech
