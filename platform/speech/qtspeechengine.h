#pragma once

#include "platform/speech/speechengine.h"

#include <QList>
#include <QLocale>
#include <QVoice>

class QTextToSpeech;

namespace orvia::speech {

// The speech engine on Qt TextToSpeech. The Qt engine is created on first use, because the
// speech-dispatcher engine starts its daemon in the constructor (seconds). Only the voices of
// the given languages are offered: espeak-ng brings about a hundred variants for each of more
// than a hundred languages, and the program speaks Swedish.
class QtSpeechEngine final : public SpeechEngine {
    Q_OBJECT
public:
    explicit QtSpeechEngine(QString engineName = defaultEngineName(),
                            QList<QLocale::Language> languages = {QLocale::Swedish},
                            QObject *parent = nullptr);
    ~QtSpeechEngine() override;

    QList<Voice> voices() override;
    void setVoice(const Voice &voice) override;
    void setRate(int rate) override;
    void setVolume(int volume) override;
    void speak(const QString &text) override;
    void stop() override;

    // ORVIA_SPEECH_ENGINE names another Qt engine ("none": no synthesis); else "speechd".
    static QString defaultEngineName();
    // The name a voice is shown under, in Swedish: the services name their voices in English
    // ("Swedish", "Swedish+Alex"); the list says "Svenska", "Svenska (Alex)".
    static QString shownName(const QString &serviceName, const QLocale &locale);
    // Qt's ranges: rate -1..1, volume 0..1.
    static double qtRate(int rate);
    static double qtVolume(int volume);

private:
    QTextToSpeech *connected();
    void onStateChanged(int state);

    QString m_engineName;
    QList<QLocale::Language> m_languages;
    QTextToSpeech *m_tts = nullptr;
    QList<QVoice> m_voices; // as last enumerated; tokens index into it by name and locale
    bool m_streamOpen = false;
};

} // namespace orvia::speech
