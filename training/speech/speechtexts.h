/*
 * Keeps the Swedish wording about speech in one place, so that SpeechState and the settings dialog
 * say the same thing. The constants are inline, so all sources that include the header share one
 * object for each text. Two functions build a text around a voice's description.
 */
#pragma once

#include <QString>

// Texts of the speech settings dialog and its status bar.
namespace orvia::texts::speech {

inline const QString caption = QStringLiteral("Talinställningar");
inline const QString priority = QStringLiteral("Prioriterat tal vid träning");
inline const QString prioritySynthesis = QStringLiteral("Talsyntes");
inline const QString priorityRecorded = QStringLiteral("Inspelat tal");
inline const QString synthesisGroup = QStringLiteral("Talsyntes");
inline const QString useSynthesis =
    QStringLiteral("Datorns talsyntes ska användas i Orvia Programmet");
inline const QString voice = QStringLiteral("Röst");
inline const QString rate = QStringLiteral("Hastighet");
// The two rate marks stand at the ends of the slider, and the dialog also joins them as "Min > <
// Max" when it names the slider.
inline const QString rateMin = QStringLiteral("Min >");
inline const QString rateMax = QStringLiteral("< Max");
inline const QString volume = QStringLiteral("Volym");
inline const QString testText = QStringLiteral("Text som ska sägas vid test");
inline const QString test = QStringLiteral("Testa");
inline const QString save = QStringLiteral("Spara");
inline const QString cancel = QStringLiteral("Avbryt");

// How speech stands, said alike in the status bar, the speech settings and the runners (our
// words).
inline const QString availabilityStarting = QStringLiteral("Talsyntes: startar …");
inline const QString availabilityNone = QStringLiteral("Talsyntes: inte tillgänglig");
inline const QString availabilityNoSound =
    QStringLiteral("Talsyntes: kan inte höras – datorn har ingen ljudutgång");
inline const QString availabilityNotAnswering =
    QStringLiteral("Talsyntes: svarar inte – programmet fortsätter utan talsyntes");
inline const QString readAloudSwitchedOff = QStringLiteral(
    "Talsyntesen är avstängd. Slå på den under \"Talinställningar\" för att få texten uppläst.");
inline QString availabilityVoice(const QString &voice)
{
    return QStringLiteral("Talsyntes: ") + voice;
}

// The status texts bring their own leading space. The availability texts have none, so the dialog
// puts one in front when it shows them in its status bar.
inline const QString statusSending = QStringLiteral(" Skickar text till talsyntesen");
inline const QString statusDone = QStringLiteral(" Talsyntes - OK !");
inline const QString statusNoEnd =
    QStringLiteral(" Talsyntesen blev inte klar. Kontrollera datorns ljudutgång.");
// A voice described as "Anna" gives " Talsyntes Anna - OK !".
inline QString statusVoice(const QString &description)
{
    return QStringLiteral(" Talsyntes ") + description + QStringLiteral(" - OK !");
}

} // namespace orvia::texts::speech
