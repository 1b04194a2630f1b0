#pragma once

#include "platform/speech/speechengine.h"

#include <memory>

class QThread;

namespace orvia::speech {

// Runs another engine on a thread of its own, so that a speech service that stops answering
// cannot hold the user interface: a voice list that does not come within the limit is given up,
// the engine counts as unavailable for the rest of the run, and `unavailable` is emitted once.
// Everything else is posted to the engine's thread and not waited for; its stream signals
// come back on the thread that owns this object.
class GuardedSpeechEngine final : public SpeechEngine {
    Q_OBJECT
public:
    explicit GuardedSpeechEngine(std::unique_ptr<SpeechEngine> engine, int limitMs = 8000,
                                 QObject *parent = nullptr);
    ~GuardedSpeechEngine() override;

    QList<Voice> voices() override;
    // Asked on the engine's thread; a list that does not come within the limit is given up.
    void requestVoices() override;
    void setVoice(const Voice &voice) override;
    void setRate(int rate) override;
    void setVolume(int volume) override;
    void speak(const QString &text) override;
    void stop() override;

    bool isUnavailable() const { return m_unavailable; }
    // The speak wait of the caller ran out: the service counts as stalled too.
    void giveUp(const QString &reason);

Q_SIGNALS:
    void unavailable(const QString &reason);

private:
    template <typename F> void post(F &&call);

    SpeechEngine *m_engine; // lives on m_thread
    QThread *m_thread;
    int m_limitMs;
    bool m_unavailable = false;
};

} // namespace orvia::speech
