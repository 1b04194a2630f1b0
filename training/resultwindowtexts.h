#pragma once

#include <QString>

// Texts the two result windows and their categorisation dialogs share.
namespace orvia::texts::result {

inline const QString scoreButton = QStringLiteral("Poäng");
inline const QString correctButton = QStringLiteral("Rätta fel");
inline const QString saveButton = QStringLiteral("Spara och Stäng");
inline const QString printButton = QStringLiteral("Utskrift");
inline const QString closeButton = QStringLiteral("Stäng");
inline const QString initialCaption = QStringLiteral("Resultat");
inline const QString answeredPrefix = QStringLiteral("Antal svar: ");
inline const QString correctPrefix = QStringLiteral("Antal rätt: ");
inline const QString scorePrefix = QStringLiteral("Poäng: ");
inline const QString f4Prefix = QStringLiteral("F4: ");
inline const QString f5Prefix = QStringLiteral("F5: ");
inline const QString separator = QStringLiteral(": ");
inline const QString copy = QStringLiteral("Kopiera");

// What a screen reader says of the window's grid (our words).
inline const QString answersName = QStringLiteral("Orden och dina svar");
inline const QString captionSuffix = QStringLiteral(" - Resultat från övning");
inline const QString saveQuestion = QStringLiteral("Vill du spara resultatet");
inline const QString allCorrected = QStringLiteral("Alla fel rättade");
// Presentations the runner could not keep to their display time: a busy computer.
inline QString disturbed(int count)
{
    return QStringLiteral("Störda visningar: ") + QString::number(count);
}
inline const QString saveFirst =
    QStringLiteral("Resultatet behöver först sparas innan det går att kategorisera de felstavade "
                   "orden under Genomförda övningar.");
inline const QString removedBefore =
    QStringLiteral("Bra jobbat med övningen! Den är nu borttagen från \"Övningar att göra\" "
                   "eftersom du hade ");
inline const QString removedMiddle = QStringLiteral("% rätt och en genomsnittlig visningstid på ");
inline const QString removedAfter = QStringLiteral(" ms.");
// Said when the server did not take the result; the window keeps it for another try.
inline const QString saveFailed =
    QStringLiteral("Resultatet kunde inte sparas. Det finns kvar i fönstret; försök igen med "
                   "\"Spara och Stäng\".");
inline const QString categoriesNotSent =
    QStringLiteral("Felkategorierna kunde inte sparas. De finns kvar och skickas när resultatet "
                   "stängs nästa gång.");
// Said when another result replaces one whose categories still could not be sent.
inline const QString categoriesLost =
    QStringLiteral("Felkategorierna för det förra resultatet kunde inte sparas och är borta.");

// At the login after a training whose result never reached the server (the program was closed
// or stopped before it was saved).
inline QString unsentQuestion(const QString &heading, const QString &when)
{
    return QStringLiteral("Resultatet av övningen \"%1\" från %2 har inte sparats. Vill du spara "
                          "det nu?")
        .arg(heading, when);
}
inline const QString unsentDiscardQuestion =
    QStringLiteral("Vill du ta bort resultatet? Det går inte att få tillbaka. Svarar du Nej "
                   "frågar programmet igen nästa gång du loggar in.");
inline QString unsentSaved(const QString &heading)
{
    return QStringLiteral("Resultatet av övningen \"%1\" är sparat.").arg(heading);
}

inline QString removedMessage(int percent, int averageTime)
{
    return removedBefore + QString::number(percent) + removedMiddle + QString::number(averageTime) +
           removedAfter;
}

} // namespace orvia::texts::result
