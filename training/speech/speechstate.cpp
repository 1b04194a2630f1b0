/*
 * Speaks texts for the program and keeps track of whether a voice can be used. A voice becomes
 * usable when the voices are listed, at once or in the background, and makeVoice is then called
 * with a position in that list. speak and readAloud hand the text to the engine and wait in a
 * nested event loop until it ends, fails or runs out of time. The last two outcomes clear the
 * ready flag, and texts then give the alert sound until makeVoice succeeds again.
 */
#include "training/speech/speechstate.h"

#include "platform/dataset/dataset.h"
#include "platform/ui/waitcursor.h"
#include "training/speech/speechtexts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace orvia {

SpeechState::SpeechState(speech::SpeechEngine &engine, speech::AlertSound &alert,
                         dataset::Dataset *settings, QObject *parent)
    : QObject(parent), m_engine(engine), m_alert(alert), m_settings(settings)
{
    setTiming({});
    connect(&m_engine, &speech::SpeechEngine::streamStarted, this, &SpeechState::streamStarted);
    connect(&m_engine, &speech::SpeechEngine::streamEnded, this, [this] {
        m_done = true;
        Q_EMIT streamEnded();
    });
    connect(&m_engine, &speech::SpeechEngine::failed, this, [this] { m_failed = true; });
}

void SpeechState::setTiming(SpeechTiming timing)
{
    // speakWithin calls the clock unchecked, so one is put in when the caller brings none, as with
    // the constructor's empty timing. The shared pointer keeps the started timer alive in every
    // copy of the function.
    if (!timing.clockMs) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        timing.clockMs = [clock] { return clock->elapsed(); };
    }
    m_timing = std::move(timing);
}

int SpeechState::setting(const char *field) const
{
    const QString name = QString::fromLatin1(field);
    if (!m_settings || !m_settings->isOpen() || m_settings->currentRow() < 0 ||
        m_settings->isNull(name))
        return 0;
    return m_settings->integer(name);
}

bool SpeechState::synthesisUsed() const
{
    return setting("usesynt") == 1;
}

bool SpeechState::recordingsFirst() const
{
    return setting("ttsdigiprio") == 1;
}

void SpeechState::markStalled()
{
    m_stalled = true;
    m_ready = false;
}

QString SpeechState::availability() const
{
    namespace t = texts::speech;
    if (!synthesisUsed())
        return {};
    if (!m_soundOutput)
        return t::availabilityNoSound;
    if (m_stalled)
        return t::availabilityNotAnswering;
    // m_current outlives the list: clearVoices and a new listing leave it as it was, so it is
    // checked against the present list before use.
    if (!m_ready || m_current < 0 || m_current >= m_voices.size())
        return t::availabilityNone;
    return t::availabilityVoice(m_voices[m_current].description);
}

void SpeechState::speak(const QString &text)
{
    speakWithin(text, m_timing.limitMs);
}

// With the default limit a text of 200 characters may take 11000 + 200 * 150 = 41000 ms.
void SpeechState::readAloud(const QString &text)
{
    // A message takes longer than a word: the wait grows with it (a slow voice says about seven
    // characters a second).
    speakWithin(text, m_timing.limitMs + qint64(text.size()) * 150);
}

void SpeechState::speakWithin(const QString &text, qint64 limitMs)
{
    if (text.isEmpty())
        return;
    if (!m_ready || !synthesisUsed() || !m_soundOutput) {
        m_alert.playAndWait();
        return;
    }
    // Cleared before the engine gets the text: a signal sent while speak is still running would
    // otherwise be wiped out.
    m_done = false;
    m_failed = false;
    const qint64 start = m_timing.clockMs();
    m_engine.speak(text);
    // Window events go on while the voice speaks: its own events and the user's clicks.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_done || m_failed || m_timing.clockMs() - start >= limitMs)
            loop.quit();
    });
    // The signals end the wait at once; the poll is what enforces the limit.
    auto quitWhenDone = connect(this, &SpeechState::streamEnded, &loop, &QEventLoop::quit);
    auto quitOnFailure =
        connect(&m_engine, &speech::SpeechEngine::failed, &loop, &QEventLoop::quit);
    poll.start(m_timing.pollMs);
    if (!m_done && !m_failed)
        loop.exec();
    disconnect(quitWhenDone);
    disconnect(quitOnFailure);
    // A voice that does not finish, or that failed, is unusable until it is set up again.
    if (!m_done) {
        m_ready = false;
        if (!m_failed)
            Q_EMIT speakingTimedOut();
    }
}

void SpeechState::setRate(int rate)
{
    m_engine.setRate(rate);
}

void SpeechState::setVolume(int volume)
{
    m_engine.setVolume(volume);
}

void SpeechState::enumerateVoices()
{
    ui::WaitCursor wait;
    ++m_listing;
    m_voices.clear();
    m_voices = m_engine.voices();
}

void SpeechState::enumerateVoicesThen(std::function<void()> listed)
{
    m_voices.clear();
    // Taking a number makes every earlier listing out of date: its callback finds another value in
    // m_listing and leaves the list alone. enumerateVoices counts up for the same reason.
    const int listing = ++m_listing;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&m_engine, &speech::SpeechEngine::voicesListed, this,
                          [this, listing, connection,
                           listed = std::move(listed)](const QList<speech::Voice> &voices) {
                              disconnect(*connection);
                              if (listing != m_listing)
                                  return;
                              m_voices = voices;
                              if (listed)
                                  listed();
                          });
    m_engine.requestVoices();
}

void SpeechState::makeVoice(int index)
{
    // A position outside the list changes nothing, not even the ready flag, so a caller that needs
    // the outcome clears that flag first, as applyVoice does.
    if (index < 0 || index >= m_voices.size())
        return;
    m_engine.setVoice(m_voices[index]);
    m_current = index;
    // A voice nobody can hear, or of a service that stopped answering, is no ready voice.
    m_ready = m_soundOutput && !m_stalled;
    m_engine.setRate(setting("ttshast"));
    m_engine.setVolume(setting("ttsvolym"));
}

} // namespace orvia
