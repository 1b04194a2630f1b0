/*
 * Answers a voice request from the event loop, after requestVoices() has returned.
 */
#include "platform/speech/speechengine.h"

#include <QTimer>

namespace orvia::speech {

void SpeechEngine::requestVoices()
{
    QTimer::singleShot(0, this, [this] { Q_EMIT voicesListed(voices()); });
}

} // namespace orvia::speech
