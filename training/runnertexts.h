#pragma once

#include <QString>
#include <QStringList>

// The texts both training runners show.
namespace orvia::texts::runner {

inline const QString captionPrefix = QStringLiteral("Träning - ");
inline const QString exercise = QStringLiteral("Övning");
inline const QString colon = QStringLiteral(": ");
inline const QString pressureOff = QStringLiteral("Tidstyrning: Av");
inline const QString pressureOn = QStringLiteral("Tidstyrning: På");
inline const QString displayTime = QStringLiteral("Visningstid: ");
inline const QString milliseconds = QStringLiteral(" ms");
inline const QString testWord = QStringLiteral("Testord");
inline const QString wordNumber = QStringLiteral("Ord nr: ");
inline const QString of = QStringLiteral(" av ");
inline const QString closingQuestion = QStringLiteral("Övningen är slut! Vill du se resultatet?");
inline const QString recording = QStringLiteral("Inspelning");
inline const QString retake = QStringLiteral("Ta om");
inline const QString next = QStringLiteral("Nästa");
inline const QString cancel = QStringLiteral("Avbryt");
inline const QString correcting = QStringLiteral("Rättning");
inline const QString synthesis = QStringLiteral("Talsyntes");
inline const QString rate = QStringLiteral("Hastighet");
inline const QString volume = QStringLiteral("Volym");
// What a screen reader says of the spelling runner's answer box (our words).
inline const QString answerName = QStringLiteral("Ditt svar");
inline const QString wordPanelName = QStringLiteral("Övningsord");
// What a screen reader is told as the runner shows it (our words around the runner's own).
inline const QString writeTheWord = QStringLiteral("Skriv ordet!");
inline const QString rightSaid = QStringLiteral("Rätt!");
inline QString wrongSaid(const QString &right)
{
    return QStringLiteral("Fel! Rätt svar: ") + right;
}
// "1 hus, 2 bil": the alternatives under the numbers a student presses.
inline QString alternativesSaid(const QStringList &alternatives)
{
    QStringList said;
    for (int k = 0; k < alternatives.size(); ++k)
        said << QString::number(k + 1) + QLatin1Char(' ') + alternatives[k];
    return said.join(QStringLiteral(", "));
}
inline const QString recordingFailed =
    QStringLiteral("Inspelningen kunde inte spelas upp. Ordet läses av talsyntesen.\r\n\r\n");

// "Tidstyrning: Av", or "Tidstyrning: På (40%)".
inline QString pressure(int pressFactor)
{
    // Zero and negative factors count as off. In the pattern only %1 is replaced; the last percent
    // sign is printed as it is.
    return pressFactor <= 0 ? pressureOff : pressureOn + QStringLiteral(" (%1%)").arg(pressFactor);
}
// "Visningstid: 600 ms".
inline QString displayTimeText(int ms)
{
    return displayTime + QString::number(ms) + milliseconds;
}

// An exercise that is only heard, on a computer where it cannot be (our words, for students).
inline const QString cannotBeHeardNoSound = QStringLiteral(
    "Den här övningen läses upp, men datorn kan inte spela upp något ljud. Be din lärare om "
    "hjälp, eller välj \"Visuell\" eller \"Auditiv / Visuell\" under Presentation.");
inline const QString cannotBeHeardNoSpeech = QStringLiteral(
    "Den här övningen läses upp, men talsyntesen fungerar inte på den här datorn och alla ord "
    "är inte inspelade. Be din lärare om hjälp, eller välj \"Visuell\" eller \"Auditiv / "
    "Visuell\" under Presentation.");

} // namespace orvia::texts::runner
