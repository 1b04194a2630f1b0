#pragma once

#include <memory>

class QSoundEffect;

namespace orvia::speech {

// The short warning sound played where speech is not available. It may move onto the shared
// audio layer once that exists.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    // Plays the sound and returns when it has finished.
    virtual void playAndWait() = 0;
};

class NullAlertSound final : public AlertSound {
public:
    void playAndWait() override {}
};

// A bundled 150 ms tone through Qt Multimedia. Without an audio device it returns after a short
// time limit instead of waiting for a sound that never plays.
class ExclamationSound final : public AlertSound {
public:
    explicit ExclamationSound(int limitMs = 1500);
    ~ExclamationSound() override;
    void playAndWait() override;
    // The last call heard the sound start and finish (rather than giving up).
    bool lastPlayFinished() const { return m_finished; }

private:
    std::unique_ptr<QSoundEffect> m_effect;
    int m_limitMs;
    bool m_finished = false;
};

} // namespace orvia::speech
