/*
 * Holds the Swedish wording of the main window as shared constants, plus small functions for the
 * sentences that carry a path or folder. The functions put their argument in place of %1, so a
 * changed wording must keep that marker or the path is lost from the message.
 */
#pragma once

#include <QString>

// Texts of the main window, its menu and its status bar.
namespace orvia::texts {

// Ends in a separator with a trailing space, so the text that follows can be appended directly.
inline const QString captionPrefix = QStringLiteral("Orvia Programmen - ");
inline const QString menuPersonal = QStringLiteral("Personliga inställningar");
inline const QString menuUserDetails = QStringLiteral("Användaruppgifter");
inline const QString menuSpeech = QStringLiteral("Talinställningar");
inline const QString menuLogin = QStringLiteral("Hantera inloggning");
inline const QString menuActivateCode = QStringLiteral("Aktivera med kod");
inline const QString menuActivateFile = QStringLiteral("Aktivera med fil (*.idf)");
inline const QString menuDeactivate = QStringLiteral("Deaktivera inloggning");
inline const QString menuInformation = QStringLiteral("Information");
inline const QString menuManuals = QStringLiteral("Manualer");
inline QString manualsNotOpened(const QString &folder)
{
    return QStringLiteral("Mappen med manualerna kunde inte öppnas: %1").arg(folder);
}
// The speech synthesis in the status bar (our wording).
// What screen readers say of the main window's controls without words of their own.
inline const QString menuName = QStringLiteral("Meny");
inline const QString informationName = QStringLiteral("Information från skolan och Orvia");
inline const QString connectionName = QStringLiteral("Anslutning till servern");
inline const QString savePdfCaption = QStringLiteral("Spara som PDF");
inline QString pdfSaved(const QString &path)
{
    return QStringLiteral("PDF-filen är sparad som %1").arg(path);
}
// Chosen when the PDF was written but no program opened it, so the wording confirms the save
// before it tells of the failure.
inline QString pdfNotOpened(const QString &path)
{
    return QStringLiteral("PDF-filen är sparad som %1 men kunde inte öppnas.").arg(path);
}
// The folder is part of the message so that the reader can see where the manuals are expected.
inline QString noManuals(const QString &folder)
{
    return QStringLiteral("Det finns inga manualer på den här datorn.\r\n(De söks i mappen %1.)")
        .arg(folder);
}
inline const QString menuVersion = QStringLiteral("Programversion");
inline const QString menuUpdate = QStringLiteral("Uppdatera programmet");
// The ampersand marks the letter after it as the keyboard mnemonic, here A; it is not shown as a
// character.
inline const QString menuExit = QStringLiteral("&Avsluta");
inline const QString newVersionHint = QStringLiteral("Det finns en ny version av Orvia Programmet");
inline const QString printJobQuestion = QStringLiteral("Vill du avbryta pågående utskrift?");
inline const QString saveLoginFileTitle = QStringLiteral("Spara inloggningsfil");
inline const QString aboutCaption = QStringLiteral("Programversion");
inline const QString aboutProduct = QStringLiteral("Orvia Program 2015");

} // namespace orvia::texts
