/*
 * Holds the Swedish wording for activating credential files and codes, for choosing or removing an
 * account, and for the waits of the login. Fixed texts are inline constants, one object each for
 * the whole program, while functions build the texts that contain an account's name. LoginFiles,
 * TAktiveraKodForm and TValjLoginForm take their messages from here.
 */
#pragma once

#include <QString>

// Texts of login files, codes and the chooser.
namespace orvia::texts {

// Qt's file dialogs read the pattern from the parentheses, so (*.idf) must survive a change of the
// label.
inline const QString idfFilter = QStringLiteral("ID-fil (*.idf)");
// LoginFiles::activateFromFile() shows this when the file is too large, lacks a credential column,
// has an invalid row or has no rows left; the login file is then untouched.
inline const QString importInvalid = QStringLiteral(
    "Uppgifterna i koden eller filen är inte korrekta. Du behöver en ny kod eller fil.");
// The name goes in as it is: "Anna" gives "OK!  Anna är nu aktiverad på denna dator."
inline QString activated(const QString &name)
{
    return QStringLiteral("OK!  ") + name + QStringLiteral(" är nu aktiverad på denna dator.");
}
// Plural on purpose: a yes deletes the whole login file, while removeUserQuestion concerns one
// account.
inline const QString deactivateQuestion = QStringLiteral(
    "Vill du deaktivera de inloggningar som du tidigare har aktiverat på denna dator?");

inline const QString chooserCaption =
    QStringLiteral("Orvia Programmen - flera aktiverade användarkonton");
// The right-click hint describes the chooser's context menu and has to change with it.
inline const QString chooserText = QStringLiteral(
    "Välj det inlogg/namn som ska nyttjas denna gång! Det går att ta bort ett inlogg i listan "
    "genom att högerklicka på namnet.  ");
inline const QString chooserListName = QStringLiteral("Aktiverade användarkonton");
inline const QString chooserNameColumn = QStringLiteral("Namn");
inline const QString chooserCreatedColumn = QStringLiteral("Inlogg skapat den");
inline const QString removeUser = QStringLiteral("Ta bort användare");
inline QString removeUserQuestion(const QString &name)
{
    return QStringLiteral("Ta bort användare ") + name +
           QStringLiteral(" från denna lista? Användaren raderas inte i den centrala databasen.");
}

// What screen readers say of the code dialog's field and its sign of work (our words).
inline const QString codeFieldName = QStringLiteral("Kod");
inline const QString codeBusyName = QStringLiteral("Aktiverar");
inline const QString codeCaption = QStringLiteral("Aktivera automatisk inloggning med kod");
inline const QString codeLabel =
    QStringLiteral("Klistra in koden i rutan här nedanför! Koden ska börja och sluta med ==");
inline const QString pasteButton = QStringLiteral("Klistra in");
inline const QString activateButton = QStringLiteral("Aktivera");
inline const QString cancelButton = QStringLiteral("Avbryt");
// What is wrong with a pasted text (our wording).
inline const QString codeNotFound =
    QStringLiteral("Texten innehåller ingen kod. En kod börjar och slutar med ==.");
inline const QString codeIncomplete =
    QStringLiteral("Koden är inte hel eller har fel tecken. Kopiera hela koden, från == till ==.");
inline const QString codeSeveral =
    QStringLiteral("Texten innehåller flera olika koder. Klistra in en kod i taget.");
// Appears after the code dialog has closed, when the code yields no valid location or the store
// does not answer 200.
inline const QString codeInvalid =
    QStringLiteral("Aktiveringskoden är inte korrekt. Du behöver en ny kod.");

// What the login waits for, on the splash (our wording).
inline const QString splashConnecting = QStringLiteral("Ansluter till servern …");
inline const QString splashCredentials = QStringLiteral("Läser inloggningsuppgifterna …");
inline const QString splashLoggingIn = QStringLiteral("Loggar in …");
inline const QString splashPages = QStringLiteral("Hämtar dina sidor …");

inline const QString credentialsInvalid = QStringLiteral(
    "Inloggningsuppgifterna är inte korrekta. Du behöver en ny inloggningskod eller idf-fil.");

} // namespace orvia::texts
