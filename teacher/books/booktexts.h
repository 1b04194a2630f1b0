/*
 * Holds the Swedish texts of the book windows as shared inline constants, plus the function that
 * labels the grid rows. Some are fragments that the caller joins with spaces, quotes or numbers.
 */
#pragma once

#include <QString>

// The book windows' own texts, each in one place.
namespace orvia::books::texts {

inline const QString spellingCaption = QStringLiteral("Importera Vokla bokfil");
inline const QString readingCaption = QStringLiteral("Importera Zerva Ord bokfil ");
inline const QString book = QStringLiteral("Övningsbok");
inline const QString untitled = QStringLiteral("Namnlös");
inline const QString exerciseTab = QStringLiteral("Övn");
inline const QString newExercise = QStringLiteral("Ny Övning");
// Follows the window title, as in "Övningsbok a.bok har ändrats. Vill du spara?".
inline const QString changedAskSave = QStringLiteral("har ändrats. Vill du spara?");
inline const QString deleteExercise = QStringLiteral("Ta bort övning");
inline const QString lastExercise = QStringLiteral("En bok måste innehålla minst en övning.");
// %1 is filled in with the highest allowed number.
inline const QString tooManyExercises = QStringLiteral("En bok kan ha högst %1 övningar.");
// The heading goes between prefix and suffix, in quotes.
inline const QString savedPrefix = QStringLiteral("En övning med rubriken");
inline const QString savedSuffix = QStringLiteral("har sparats i databasen!");
inline const QString wholeWord = QStringLiteral("Hela ordet");
inline const QString part = QStringLiteral("Del");
inline const QString spellingPrefix = QStringLiteral("VK > ");
inline const QString readingPrefix = QStringLiteral("Zerva Ord > ");

inline const QString openTitle = QStringLiteral("Välj en bokfil");
inline const QString openFilter =
    QStringLiteral("bokfil (*.bok);;demobok (*.dem);;backup (*.bak);;alla filer (*)");
inline const QString saveTitle = QStringLiteral("Spara som");
inline const QString saveFilter = QStringLiteral("bokfil (*.bok)");

// The first two rows have labels of their own and the numbering starts after them: rows 0 and 1
// give T1 and T2, row 2 gives 1, row 3 gives 2.
inline QString rowLabel(int row)
{
    return row < 2 ? QStringLiteral("T%1").arg(row + 1) : QString::number(row - 1);
}

} // namespace orvia::books::texts
