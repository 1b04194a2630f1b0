#pragma once

#include <QString>

// Texts of the application shell that users see, each in one place.
namespace orvia::texts {

inline const QString applicationTitle = QStringLiteral("Orvia Programmen 2015");
// The title of message boxes. Not the application's display name: X window systems would add
// that to every caption, and the page captions ("Orvia Programmen - …") name the program already.
inline const QString applicationDisplayName = QStringLiteral("Orvia Programmen");
inline const QString startPageCaption = QStringLiteral("Start");
// Our words: a start that found the program running elsewhere and got no answer from it.
inline const QString anotherCopyNotAnswering =
    QStringLiteral("Orvia Programmen är redan igång men svarar inte. Vänta en stund och starta "
                   "programmet igen.");
inline const QString welcome = QStringLiteral("Välkommen");
inline const QString notLoggedIn = QStringLiteral("Ej inloggad på server");
inline const QString speechStalled =
    QStringLiteral("Talsyntesen svarar inte. Programmet fortsätter utan talsyntes.");

// The question for a credential file named on the command line.
inline QString activateFileQuestion(const QString &fileName)
{
    return QStringLiteral("Filen \"%1\" innehåller inloggningsuppgifter för Orvia Program 2015. "
                          "Vill du aktivera inloggningen på denna dator?")
        .arg(fileName);
}

} // namespace orvia::texts
