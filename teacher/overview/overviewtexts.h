/*
 * Holds the Swedish wording as inline constants, with small functions where numbers or names are
 * filled in. Some lists are read by position: the index chosen in a combo box selects the week
 * count and the measure, so their order matters as much as their text. Longer legends are joined
 * from shorter pieces, which lets the screen and the printout lay out the same words differently.
 */
#pragma once

#include <QString>
#include <QStringList>

// Texts of the class overview page, its legend, CSV file and printout.
namespace orvia::texts::overview {

inline const QString studentGone =
    QStringLiteral("Eleven finns inte längre bland dina elever. Klicka på Uppdatera.");
inline const QString pageTitle = QStringLiteral("Klassöversikt");
inline const QString classLabel = QStringLiteral("Klass");
inline const QString allClasses = QStringLiteral("Alla klasser");
inline const QString programLabel = QStringLiteral("Program");
inline const QString weeksLabel = QStringLiteral("Veckor");
inline const QStringList weekChoices{QStringLiteral("4 veckor"), QStringLiteral("8 veckor"),
                                     QStringLiteral("12 veckor")};
// Read with the index of the weekChoices entry, so both need the same order and length: index 1 is
// 8 veckor and 8.
inline const int weekCounts[] = {4, 8, 12};
inline const QString showLabel = QStringLiteral("Visa");
// The page casts the chosen index to its Measure enum, so the order must follow that enum.
inline const QStringList measures{QStringLiteral("Rätt %"), QStringLiteral("Övningar"),
                                  QStringLiteral("V-tid")};

inline const QString colName = QStringLiteral("Namn");
inline const QString colClass = QStringLiteral("Klass");
inline const QString colTrend = QStringLiteral("Trend");
inline const QString colLast = QStringLiteral("Senast tränat");
inline const QString colToDo = QStringLiteral("Att göra");
inline QString weekHeader(int week)
{
    return QStringLiteral("v.%1").arg(week);
}

inline const QString never = QStringLiteral("aldrig");
inline const QString trendBetter = QStringLiteral("↑");
inline const QString trendSame = QStringLiteral("→");
inline const QString trendWorse = QStringLiteral("↓");
// Words for the CSV file, where the grid and the printout have arrows.
inline const QString trendBetterWord = QStringLiteral("bättre");
inline const QString trendSameWord = QStringLiteral("samma");
inline const QString trendWorseWord = QStringLiteral("sämre");
inline const QString restingHint = QStringLiteral("Har inte tränat på 7 dagar eller mer");
// An empty percent or time drops its part: week 12 with 5 exercises, 86 and no time ends in 5
// övningar, 86 % rätt.
inline QString weekTip(int week, const QString &days, int exercises, const QString &percent,
                       const QString &time)
{
    QString tip = QStringLiteral("v.%1 (%2): %3 övningar").arg(week).arg(days).arg(exercises);
    if (!percent.isEmpty())
        tip += QStringLiteral(", %1 % rätt").arg(percent);
    if (!time.isEmpty())
        tip += QStringLiteral(", V-tid %1 ms").arg(time);
    return tip;
}

inline const QString trendArrows = QStringLiteral("Trend: ↑ bättre, → samma, ↓ sämre –");
// The 5 and 10 here repeat kTrendStep and kTrendMinimumAnswers as plain text and must change with
// them.
inline const QString trendRule =
    QStringLiteral("andel rätt under den senare halvan av veckorna mot den tidigare (minst 5 "
                   "procentenheter, minst 10 svar i varje halva; annars ingen pil).");
// Has to stay below the two strings it joins, as they are initialised in order.
inline const QString trendLegend = trendArrows + u' ' + trendRule;
// The 7 repeats kRestingDays, as in restingHint.
inline const QString restingLegend =
    QStringLiteral("Markerad elev (fet stil): har inte tränat på 7 dagar eller mer.");
inline const QString weekCellsLegend =
    QStringLiteral("Veckans färg: andel rätt av alla svar och V-tid i Vokla (i Zerva Ord / "
                   "Orddel när bara det programmet visas).");
inline const QString doubleClickHint =
    QStringLiteral("Dubbelklicka på en vecka för att se elevens resultatloggar.");

inline const QString refreshButton = QStringLiteral("Uppdatera");
inline const QString copyButton = QStringLiteral("Kopiera");
inline const QString csvButton = QStringLiteral("Spara som CSV");
inline const QString printButton = QStringLiteral("Utskrift");
inline const QString csvDialogTitle = QStringLiteral("Spara klassöversikten");
inline const QString csvFilter = QStringLiteral("CSV-fil (*.csv)");
inline const QString csvSuggested = QStringLiteral("Klassöversikt.csv");
inline QString csvNotWritten(const QString &path)
{
    return QStringLiteral("Filen kunde inte sparas:\r\n%1").arg(path);
}
inline const QString csvExercises = QStringLiteral("övningar");
inline const QString csvPercent = QStringLiteral("rätt %");
inline const QString csvTime = QStringLiteral("V-tid (ms)");

inline const QString reportTitle = QStringLiteral("Klassöversikt - ");
// program and measure go in through one arg call, so a percent sign in them, as in Rätt %, is not
// taken for a place marker.
inline QString reportPeriod(int firstWeek, int lastWeek, const QString &program,
                            const QString &measure)
{
    return QStringLiteral("Vecka %1–%2, %3, veckorna visar %4")
        .arg(firstWeek)
        .arg(lastWeek)
        .arg(program, measure);
}
// Students without a class get a dash, so the heading is never bare.
inline QString classHeading(const QString &group)
{
    return QStringLiteral("Klass ") + (group.isEmpty() ? QStringLiteral("–") : group);
}

} // namespace orvia::texts::overview
