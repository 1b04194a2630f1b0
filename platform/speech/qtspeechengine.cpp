/*
 * Speaks through Qt's QTextToSpeech and turns its voices, scales and states into the terms of
 * SpeechEngine. The Qt object is made by connected() on first use, so it belongs to the thread
 * that makes that call, which matters when GuardedSpeechEngine has moved this engine to its own
 * thread. voices() fills m_voices, and setVoice looks only there, so a voice can be chosen only
 * after a listing. Speech is reported back through onStateChanged and the error handler, which
 * share m_streamOpen.
 */
#include "platform/speech/qtspeechengine.h"

#include <QHash>
#include <QTextToSpeech>

#include <algorithm>

namespace orvia::speech {

namespace {

// The locale is part of the token because one name may occur in several locales: "Swedish@sv_SE".
// Both the duplicate check and setVoice compare by it.
QString tokenOf(const QVoice &voice)
{
    return voice.name() + u'@' + voice.locale().name();
}

} // namespace

QtSpeechEngine::QtSpeechEngine(QString engineName, QList<QLocale::Language> languages,
                               QObject *parent)
    : SpeechEngine(parent), m_engineName(std::move(engineName)), m_languages(std::move(languages))
{}

QtSpeechEngine::~QtSpeechEngine() = default;

QString QtSpeechEngine::defaultEngineName()
{
    const QString chosen = qEnvironmentVariable("ORVIA_SPEECH_ENGINE");
    return chosen.isEmpty() ? QStringLiteral("speechd") : chosen;
}

// "English+Male" in an English locale becomes "Engelska (Male)", and plain "english" becomes
// "Engelska". A language outside the table keeps the service's own name unchanged.
QString QtSpeechEngine::shownName(const QString &serviceName, const QLocale &locale)
{
    // The languages a Swedish school's computer offers voices in, by their Swedish names.
    static const QHash<QLocale::Language, QString> swedishNames{
        {QLocale::Swedish, QStringLiteral("Svenska")},
        {QLocale::English, QStringLiteral("Engelska")},
        {QLocale::Finnish, QStringLiteral("Finska")},
        {QLocale::NorwegianBokmal, QStringLiteral("Norska")},
        {QLocale::Danish, QStringLiteral("Danska")},
        {QLocale::German, QStringLiteral("Tyska")},
        {QLocale::Arabic, QStringLiteral("Arabiska")},
        {QLocale::Spanish, QStringLiteral("Spanska")},
        {QLocale::French, QStringLiteral("Franska")},
    };
    const QString language = swedishNames.value(locale.language(), serviceName);
    const QString english = QLocale::languageToString(locale.language());
    QString variant = serviceName.trimmed();
    if (variant.startsWith(english, Qt::CaseInsensitive))
        variant = variant.mid(english.size());
    while (!variant.isEmpty() && (variant[0] == u'+' || variant[0] == u' ' || variant[0] == u'-'))
        variant.remove(0, 1);
    // "English (Great Britain)" leaves "(Great Britain)" here; its brackets come off so that the
    // result does not carry two pairs.
    if (variant.startsWith(u'(') && variant.endsWith(u')'))
        variant = variant.mid(1, variant.size() - 2);
    if (variant.isEmpty() || language == serviceName)
        return language;
    return language + QStringLiteral(" (") + variant + u')';
}

// Values out of range are clamped first, so maxRate and anything above it give 1.0, and 0 gives
// 0.0. The cast keeps the division from being done in whole numbers.
double QtSpeechEngine::qtRate(int rate)
{
    return std::clamp(rate, minRate, maxRate) / double(maxRate);
}

double QtSpeechEngine::qtVolume(int volume)
{
    return std::clamp(volume, 0, maxVolume) / double(maxVolume);
}

QTextToSpeech *QtSpeechEngine::connected()
{
    if (!m_tts) {
        m_tts = new QTextToSpeech(m_engineName, this);
        connect(m_tts, &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { onStateChanged(state); });
        connect(m_tts, &QTextToSpeech::errorOccurred, this,
                [this](QTextToSpeech::ErrorReason, const QString &text) {
                    // Closed before `failed` goes out, so a Ready state that follows an error does
                    // not also report streamEnded.
                    m_streamOpen = false;
                    Q_EMIT failed(text);
                });
    }
    return m_tts;
}

// Pairs the two signals: Speaking, Paused, Speaking, Ready gives one streamStarted and one
// streamEnded. A Ready with no open stream is ignored.
void QtSpeechEngine::onStateChanged(int state)
{
    if (state == QTextToSpeech::Speaking && !m_streamOpen) {
        m_streamOpen = true;
        Q_EMIT streamStarted();
    } else if (state == QTextToSpeech::Ready && m_streamOpen) {
        m_streamOpen = false;
        Q_EMIT streamEnded();
    }
}

QList<Voice> QtSpeechEngine::voices()
{
    QTextToSpeech *tts = connected();
    m_voices.clear();
    if (tts->state() == QTextToSpeech::Error)
        return {};
    // Qt 6.4 lists the voices of the current locale only, so each wanted locale is visited.
    const QLocale current = tts->locale();
    // Visiting the locales below changes the engine's settings, so the choice in force is kept and
    // put back afterwards.
    const QVoice currentVoice = tts->voice();
    for (const QLocale &locale : tts->availableLocales()) {
        if (!m_languages.contains(locale.language()))
            continue;
        tts->setLocale(locale);
        for (const QVoice &voice : tts->availableVoices()) {
            const bool known =
                std::any_of(m_voices.cbegin(), m_voices.cend(),
                            [&](const QVoice &v) { return tokenOf(v) == tokenOf(voice); });
            if (!known)
                m_voices.append(voice);
        }
    }
    // Locale before voice, since a change of locale can replace the voice.
    tts->setLocale(current);
    tts->setVoice(currentVoice);

    QList<Voice> out;
    for (const QVoice &voice : std::as_const(m_voices))
        out.append({shownName(voice.name(), voice.locale()), tokenOf(voice)});
    return out;
}

// A token that is not in the last listing leaves the current voice in place without any sign to
// the caller.
void QtSpeechEngine::setVoice(const Voice &voice)
{
    QTextToSpeech *tts = connected();
    for (const QVoice &v : std::as_const(m_voices)) {
        if (tokenOf(v) == voice.token) {
            tts->setLocale(v.locale());
            tts->setVoice(v);
            return;
        }
    }
}

void QtSpeechEngine::setRate(int rate)
{
    connected()->setRate(qtRate(rate));
}

void QtSpeechEngine::setVolume(int volume)
{
    connected()->setVolume(qtVolume(volume));
}

// Does not wait for the speech; its start, end or failure arrives through the signals.
void QtSpeechEngine::speak(const QString &text)
{
    connected()->say(text);
}

void QtSpeechEngine::stop()
{
    // Does not go through connected(), so stopping an engine that was never used does not start
    // the speech service just to silence it.
    if (m_tts)
        m_tts->stop();
}

} // namespace orvia::speech
