#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace orvia::speech {

// One installed voice: what the user sees, and the engine's own key for it (the token).
struct Voice {
    QString description;
    QString token;

    friend bool operator==(const Voice &, const Voice &) = default;
};

// A speech synthesis as the program needs it. Speaking returns at once; the start and the end of
// the output stream arrive later as signals on the thread that owns the engine (the UI thread).
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Every installed voice, in the engine's order; may block while the engine connects.
    virtual QList<Voice> voices() = 0;
    // The same without waiting: `voicesListed` follows, on this object's thread, once the
    // engine has answered (empty when it could not). By default it asks voices() a moment later.
    virtual void requestVoices();
    virtual void setVoice(const Voice &voice) = 0;
    virtual void setRate(int rate) = 0;     // -10 (slowest) .. 10 (fastest)
    virtual void setVolume(int volume) = 0; // 0..100
    virtual void speak(const QString &text) = 0;
    virtual void stop() = 0;

    static constexpr int minRate = -10;
    static constexpr int maxRate = 10;
    static constexpr int maxVolume = 100;

Q_SIGNALS:
    void voicesListed(const QList<orvia::speech::Voice> &voices);
    void streamStarted();
    void streamEnded();
    // The engine gave up on the text; no end of stream follows.
    void failed(const QString &reason);
};

} // namespace orvia::speech
