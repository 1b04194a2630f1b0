#include "platform/speech/guardedspeechengine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace orvia::speech {

namespace {

// What the engine's thread hands back; shared, because a call that was given up may still
// finish after the caller has gone.
struct VoiceCall {
    QSemaphore done;
    QList<Voice> voices;
};

} // namespace

GuardedSpeechEngine::GuardedSpeechEngine(std::unique_ptr<SpeechEngine> engine, int limitMs,
                                         QObject *parent)
    : SpeechEngine(parent), m_engine(engine.release()), m_thread(new QThread), m_limitMs(limitMs)
{
    m_thread->setObjectName(QStringLiteral("speech"));
    m_engine->setParent(nullptr);
    m_engine->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    connect(m_engine, &SpeechEngine::streamStarted, this, &SpeechEngine::streamStarted);
    connect(m_engine, &SpeechEngine::streamEnded, this, &SpeechEngine::streamEnded);
    connect(m_engine, &SpeechEngine::failed, this, &SpeechEngine::failed);
    m_thread->start();
}

GuardedSpeechEngine::~GuardedSpeechEngine()
{
    disconnect(m_engine, nullptr, this, nullptr);
    if (!m_unavailable)
        post([engine = m_engine] { engine->stop(); });
    m_thread->quit();
    // The program is ending: a service that does not let go at once holds up nothing but its
    // own thread (a start right after would otherwise wait the whole limit for this one).
    constexpr int kLetGoMs = 500;
    if (m_thread->wait(QDeadlineTimer(std::min(m_limitMs, kLetGoMs)))) {
        delete m_thread;
        return;
    }
    // The thread is held inside the speech service; a running QThread must not be destroyed,
    // so it is left to end with the process.
    qWarning("the speech service did not let go; its thread is left behind");
}

template <typename F> void GuardedSpeechEngine::post(F &&call)
{
    QMetaObject::invokeMethod(m_engine, std::forward<F>(call), Qt::QueuedConnection);
}

void GuardedSpeechEngine::giveUp(const QString &reason)
{
    if (m_unavailable)
        return;
    m_unavailable = true;
    Q_EMIT unavailable(reason);
}

QList<Voice> GuardedSpeechEngine::voices()
{
    if (m_unavailable)
        return {};
    auto call = std::make_shared<VoiceCall>();
    post([engine = m_engine, call] {
        call->voices = engine->voices();
        call->done.release();
    });
    // No events run meanwhile: callers set a voice up in steps that must not be interleaved
    // with other work (a queued click that closes the dialog half way).
    if (!call->done.tryAcquire(1, m_limitMs)) {
        giveUp(QStringLiteral("the speech service did not list its voices in time"));
        return {};
    }
    return call->voices;
}

void GuardedSpeechEngine::requestVoices()
{
    if (m_unavailable) {
        QTimer::singleShot(0, this, [this] { Q_EMIT voicesListed({}); });
        return;
    }
    // One answer per request: the list, or nothing once the limit has passed.
    auto answered = std::make_shared<std::atomic_bool>(false);
    QPointer<GuardedSpeechEngine> self(this);
    post([engine = m_engine, answered, self] {
        const QList<Voice> voices = engine->voices();
        QMetaObject::invokeMethod(
            qApp,
            [answered, self, voices] {
                if (self && !answered->exchange(true))
                    Q_EMIT self->voicesListed(voices);
            },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(m_limitMs, this, [this, answered] {
        if (answered->exchange(true))
            return;
        giveUp(QStringLiteral("the speech service did not list its voices in time"));
        Q_EMIT voicesListed({});
    });
}

void GuardedSpeechEngine::setVoice(const Voice &voice)
{
    if (!m_unavailable)
        post([engine = m_engine, voice] { engine->setVoice(voice); });
}

void GuardedSpeechEngine::setRate(int rate)
{
    if (!m_unavailable)
        post([engine = m_engine, rate] { engine->setRate(rate); });
}

void GuardedSpeechEngine::setVolume(int volume)
{
    if (!m_unavailable)
        post([engine = m_engine, volume] { engine->setVolume(volume); });
}

void GuardedSpeechEngine::speak(const QString &text)
{
    if (m_unavailable) {
        Q_EMIT failed(QStringLiteral("speech is unavailable"));
        return;
    }
    post([engine = m_engine, text] { engine->speak(text); });
}

void GuardedSpeechEngine::stop()
{
    if (!m_unavailable)
        post([engine = m_engine] { engine->stop(); });
}

} // namespace orvia::speech
