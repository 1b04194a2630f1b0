/*
 * Plays a bundled sound and blocks in a local event loop until it ends, fails to load or the time
 * limit passes. The effect is created on the first call and kept for later ones; only a start
 * followed by a stop counts as finished.
 */
#include "platform/speech/alertsound.h"

#include <QEventLoop>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

// Resources of a static library must be registered by hand, outside any namespace.
static void initSpeechSounds()
{
    Q_INIT_RESOURCE(speechsounds);
}

namespace orvia::speech {

ExclamationSound::ExclamationSound(int limitMs) : m_limitMs(limitMs)
{
    initSpeechSounds();
}

ExclamationSound::~ExclamationSound() = default;

void ExclamationSound::playAndWait()
{
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl(QStringLiteral("qrc:/orvia/speech/exclamation.wav")));
    }
    m_finished = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool started = false;
    // The loop is the context object, so these connections end with this call and do not pile up
    // on the reused effect.
    QObject::connect(m_effect.get(), &QSoundEffect::playingChanged, &loop, [&] {
        if (m_effect->isPlaying())
            started = true;
        else if (started) {
            m_finished = true;
            loop.quit();
        }
    });
    QObject::connect(m_effect.get(), &QSoundEffect::statusChanged, &loop, [&] {
        if (m_effect->status() == QSoundEffect::Error)
            loop.quit();
    });
    // A load that failed earlier sends no new statusChanged, so it is checked before waiting.
    if (m_effect->status() == QSoundEffect::Error)
        return;
    m_effect->play();
    limit.start(m_limitMs);
    loop.exec();
}

} // namespace orvia::speech
