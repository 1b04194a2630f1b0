/*
 * Holds the Swedish wording of the result-log pages and error-list windows as inline constants, so
 * that including files share one copy of each. Most are finished labels, while those ending in a
 * space, colon, dash or line break are beginnings to which the caller joins a name, number or
 * reason. Two functions put dates and a count into a sentence through numbered place markers.
 * Nothing is calculated here: limits mentioned in a text are plain words.
 */
#pragma once

#include "common/programnames.h"

#include <QDate>
#include <QString>

// Texts of the result-log pages and the error-list windows.
namespace orvia::texts::resultlogs {

inline const QString allStudents = QStringLiteral("Alla elever");
// The days the list keeps when it was opened from the class overview.
inline QString onlyDays(QDate first, QDate last)
{
    // Both dates go in with one arg call, which fills %1 and %2 in a single pass. ISO format gives
    // yyyy-MM-dd whatever the computer's locale is; an invalid QDate gives an empty string, so
    // that side of the dash would be blank.
    return QStringLiteral("Bara %1 – %2")
        .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
}
inline const QString allMyStudents = QStringLiteral("Alla mina elever");
inline const QString period = QStringLiteral("Genomförda");
// An entry is known by its position alone: 0 sets no limit, 1 is today or yesterday, and 2, 3 and
// 4 are the last 7, 30 and 90 days. Inserting or moving one shifts the meaning of the indexes
// after it.
inline const QString periods[] = {
    QStringLiteral("När som helst"), QStringLiteral("Idag eller igår"),
    QStringLiteral("De senaste 7 dagarna"), QStringLiteral("De senaste 30 dagarna"),
    QStringLiteral("De senaste 90 dagarna")};
// Filled by a function call while the program starts, so the initialiser of a global in another
// source file can't count on the list being ready.
inline const QStringList programs =
    orvia::programs::numberedEntries(QStringLiteral("Alla program"));
inline const QString studentColumn = QStringLiteral("Namn");
inline const QString classColumn = QStringLiteral("Avd/Klass");

inline const QString deleteButton = QStringLiteral("Radera resultat");
// The line break at the end puts the reason joined to it on a line of its own.
inline const QString deleteRefused = QStringLiteral("Resultatet kunde inte tas bort:\r\n");
inline const QString misspelledButton = QStringLiteral("Felstavade ord");
inline const QString misreadButton = QStringLiteral("Fellästa ord");
inline const QString printButton = QStringLiteral("Utskrift");
inline const QString showButton = QStringLiteral("Visa resultat");
inline const QString showColours = QStringLiteral("Visa färger");
// The limits are fixed text, so a changed limit has to be changed here by hand as well. As the
// lines read, 88 % right at 240 ms is blue: it misses green's 95 % and 180 ms but keeps within 85
// % and 250 ms.
inline const QString coloursGreen = QStringLiteral("minst 95 % rätt, högst 180 ms");
inline const QString coloursBlue = QStringLiteral("minst 85 % rätt, högst 250 ms");
inline const QString coloursPurple = QStringLiteral("minst 70 % rätt, högst 500 ms");
inline const QString coloursFuchsia = QStringLiteral("minst 50 % rätt, högst 1 500 ms");
// Red begins at 1 501 ms because fuchsia ends at 1 500, the times being whole milliseconds.
inline const QString coloursRed = QStringLiteral("under 50 % rätt, eller 1 501–5 000 ms");
// Covers what the five lines leave open. At 6 000 ms, 60 % right has no colour but 40 % is still
// red; at 11 000 ms neither has one.
inline const QString coloursNote =
    QStringLiteral("Tiden är V-tid och räknas bara i program 1 och 2. Ingen färg: över 5 000 ms "
                   "med minst 50 % rätt, och alltid över 10 000 ms.");
inline const QString removeResult = QStringLiteral("Ta bort resultat");
// Stops in the middle of the sentence and has no question mark, so the caller supplies both the
// rest and the mark.
inline const QString deleteQuestion =
    QStringLiteral("Vill du radera den markerade resultatraden från ");

inline const QString mean = QStringLiteral("Medel");
inline const QString spread = QStringLiteral("Spridning");
inline const QString percentRight = QStringLiteral("Rätt %");
inline const QString time = QStringLiteral("Tid");
inline const QString score = QStringLiteral("Poäng");
inline const QString count = QStringLiteral("Antal");
inline const QString countSeparator = QStringLiteral(": ");
inline const QString progress = QStringLiteral("Utveckling");
// The same words as percentRight in a constant of its own, so rewording one leaves the other as it
// is.
inline const QString progressPercent = QStringLiteral("Rätt %");
inline const QString progressTime = QStringLiteral("Visningstid (ms)");
inline const QString progressChooseStudent =
    QStringLiteral("Välj en elev för att se elevens utveckling.");
inline const QString logsName = QStringLiteral("Resultatloggar");
// The chart in words, for screen readers (our words).
inline QString progressSummary(int points, const QDate &from, const QDate &to)
{
    // The first arg call takes the lowest marker, %1, and the next fills %2 and %3. The order
    // matters: with the dates first they would land where the count belongs. With 12 points the
    // text begins "12 resultat från".
    return QStringLiteral("%1 resultat från %2 till %3: andel rätt och visningstid")
        .arg(points)
        .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}
inline const QString progressEmpty = QStringLiteral("Inga genomförda övningar att visa.");

inline const QString logsPageTitle = QStringLiteral("Resultatloggar - ");
inline const QString completedTitle = QStringLiteral("Genomförda övningar");

// Grid and report column headers.
inline const QString colStudent = QStringLiteral("Elev");
inline const QString colDate = QStringLiteral("Datum");
inline const QString colProgram = QStringLiteral("-");
inline const QString colExercise = QStringLiteral("Övning");
inline const QString colPres = QStringLiteral("Pres");
inline const QString colAnswered = QStringLiteral("Svar");
inline const QString colRight = QStringLiteral("Rätt");
inline const QString colShowTime = QStringLiteral("V-tid");
inline const QString colDecisionTime = QStringLiteral("B-tid");
inline const QString colScore = QStringLiteral("Poäng");
// These headers differ from the ones above for the same kind of value, such as "Bes.tid" beside
// "B-tid", so a new wording may be needed in both sets.
inline const QString repProgram = QStringLiteral("Pr.");
inline const QString repPres = QStringLiteral("Pres.");
inline const QString repMeanTime = QStringLiteral("Med.tid");
inline const QString repDecision = QStringLiteral("Bes.tid");

// The error-list windows.
inline const QString misspelledCaption = QStringLiteral("Vokla - Felstavade ord");
inline const QString misreadCaption = QStringLiteral("Zerva Ord - Fellästa");
inline const QString myMisspelledCaption = QStringLiteral("Mina felstavade ord");
inline const QString myMisreadCaption = QStringLiteral("Mina fellästa ord");
inline const QString wordCount = QStringLiteral("Antal ord: ");
inline const QString categories = QStringLiteral("Feltyper");
inline const QString sortHint = QStringLiteral("Klicka på kolumnernas rubriker för sortering");
inline const QString closeButton = QStringLiteral("Stäng");
inline const QString rightAnswer = QStringLiteral("Rätt svar");
inline const QString misspelling = QStringLiteral("Felstavning");
inline const QString wrongAnswer = QStringLiteral("Fel svar");
inline const QString showTime = QStringLiteral("Vis.tid");
inline const QString decisionTime = QStringLiteral("Bes.tid");
// A beginning that ends in a dash, unlike misspelledCaption, which is complete as it stands.
inline const QString misspelledTitle = QStringLiteral("Felstavade ord - ");
inline const QString misreadTitle = QStringLiteral("Fellästa ord - ");

} // namespace orvia::texts::resultlogs
