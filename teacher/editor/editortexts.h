/*
 * Keeps the wording of the exercise editor in one place, as inline objects that the source files
 * including this header share. Fixed texts are QString constants; a text that quotes a heading, a
 * row label or a server message is a small function that joins the pieces when called. The frame
 * hands them to its buttons, labels, hints and dialogs.
 */
#pragma once

#include <QString>

// Texts of the exercise editor, "Göra egna övningar".
namespace orvia::texts::editor {

// Serves both as the tooltip and as the placeholder of the filter box.
inline const QString filterHint = QStringLiteral("Skriv hela- eller del av rubrik  ");
inline const QString filterButtonHint = QStringLiteral("Sök rubrik");
inline const QString removeFilterHint = QStringLiteral("Ta bort filtrering");
inline const QString myExercises = QStringLiteral("Mina övningar");
inline const QString headingColumn = QStringLiteral("Rubrik");
inline const QString exerciseCount = QStringLiteral("Antal övningar: ");
inline const QString newExercise = QStringLiteral("Ny övning");
inline const QString deleteExercise = QStringLiteral("Ta bort övning");
inline const QString saveExercise = QStringLiteral("Spara övning");
inline const QString showExercise = QStringLiteral("Visa markerad övning");
inline const QString importReading = QStringLiteral("Import Zerva övning");
inline const QString importSpelling = QStringLiteral("Import VK övning");
// Without a book file a teacher still reaches the book windows, with a new book.
inline const QString newReadingBook = QStringLiteral("Ny Zerva bok");
inline const QString newSpellingBook = QStringLiteral("Ny VK bok");
// What screen readers say of the editor's word grid (our words).
inline const QString wordsName = QStringLiteral("Övningens ord");
// Our words: after a save the lost connection had stopped.
inline const QString savedAfterReconnect =
    QStringLiteral("Anslutningen är tillbaka och övningen är nu sparad.");
inline const QString newBookHint =
    QStringLiteral("Öppnar bokfönstret med en ny bok, utan att välja en bokfil");
inline const QString heading = QStringLiteral("Rubrik");
inline const QString program = QStringLiteral("Program");
inline const QString sharedWith = QStringLiteral("Tillgänglig för andra lärare");
inline const QString level = QStringLiteral("Nivå");
// The range shown here has to agree with clampedLevel, which forces the level into 1 to 9.
inline const QString levelRange = QStringLiteral("(1-9)");
inline const QString subject = QStringLiteral("Ämne");
inline const QString description = QStringLiteral("Beskrivning");
inline const QString stages = QStringLiteral("Stadier");
inline const QString newWord = QStringLiteral("Nytt övningsord");
inline const QString deleteWord = QStringLiteral("Ta bort övningsord");
inline const QString wordCount = QStringLiteral("Antal ord: ");
inline const QString recordHint = QStringLiteral("Spela in");
inline const QString playHint = QStringLiteral("Inspelat ljud");
inline const QString speakHint = QStringLiteral("Talsyntes");
inline const QString newExerciseHeading = QStringLiteral("Ny övning");
// Only a prefix: the frame appends the exercise's skapadav text, so the trailing space is what
// separates the two.
inline const QString author = QStringLiteral("Skapad av: ");

inline const QString undo = QStringLiteral("Ångra");
inline const QString copy = QStringLiteral("Kopiera");
inline const QString paste = QStringLiteral("Klistra in");
inline const QString tenRows = QStringLiteral("Skapa 10 nya rader");
inline const QString fillWholeWords = QStringLiteral("Fyll i alla helord");
// The two mode hints below quote this text and editWords word for word, so a menu entry that is
// renamed must be renamed there too.
inline const QString markBlock = QStringLiteral("Markera block");
inline const QString editWords = QStringLiteral("Redigera ord");
// The word grid's modes, under the grid (our wording).
inline const QString blockModeHint =
    QStringLiteral("Markera block: dra med musen över rutorna. Dubbelklicka på en ruta, eller "
                   "välj \"Redigera ord\" i högerklicksmenyn, för att skriva.");
inline const QString editModeHint =
    QStringLiteral("Redigera ord: skriv i rutan, Enter sparar. Välj \"Markera block\" i "
                   "högerklicksmenyn för att markera flera rutor.");

// Shown before the program list opens, and only for an exercise whose program is above 0.
inline const QString programWarning = QStringLiteral(
    "OBS! En ändring av övningens programtyp kan påverka/radera texten i ordens första kolumn.");
inline const QString noWords = QStringLiteral(
    "Övningen innehåller inga ord att redigera. Klicka först på knappen Nytt övningsord !");
// The heading goes in unquoted: "Djur" gives "Vill du radera övningen Djur?".
inline QString deleteExerciseQuestion(const QString &heading)
{
    return QStringLiteral("Vill du radera övningen ") + heading + QStringLiteral("?");
}
// The label is the row's label in the grid, such as "T1" or "5", not the word itself.
inline QString deleteWordQuestion(const QString &label)
{
    return QStringLiteral("Vill du radera ord ") + label + QStringLiteral(" ?");
}
// A change the server would not take; the row shows the server's state again.
inline QString changeRefused(const QString &message)
{
    // The line break puts the server's own message on a line below the fixed text.
    return QStringLiteral("Ändringen kunde inte sparas och har tagits bort:\r\n") + message;
}

// The position is the stored value: the frame writes the chosen index to utdelad and shows utdelad
// 0 to 2 by the same index, so the order must not change.
inline const QString sharingEntries[3] = {QStringLiteral("Nej, övningen är inte utdelad"),
                                          QStringLiteral("Ja, övningen är utdelad"),
                                          QStringLiteral("Endast lärare inom samma licens ")};

} // namespace orvia::texts::editor
