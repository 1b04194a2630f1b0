/*
 * Holds the Swedish captions, messages and menu entries of the exercise viewer and the headings of
 * its printout as constants; being inline, each is one object shared by all the sources that
 * include it.
 */
#pragma once

#include "common/programnames.h"

#include <QString>
#include <QStringList>

// Texts of the exercise viewer "Visa övning" and its printouts.
namespace orvia::texts::viewer {

inline const QString title = QStringLiteral("Visa övning");
inline const QString notAvailable =
    QStringLiteral("Övningen kan inte visas. Den finns inte längre eller är inte delad med dig.");
inline const QString heading = QStringLiteral("Rubrik:");
inline const QString level = QStringLiteral("Nivå:");
inline const QString program = QStringLiteral("Program:");
inline const QString subject = QStringLiteral("Ämne:");
inline const QString author = QStringLiteral("Skapad av:");
inline const QString email = QStringLiteral("E-post:");
inline const QString wordCount = QStringLiteral("Antal ord:");
inline const QString sound = QStringLiteral("Ljud");
inline const QString playRecording = QStringLiteral("Inspelat ljud");
inline const QString speak = QStringLiteral("Talsyntes");
inline const QString print = QStringLiteral("Utskrift");
inline const QString close = QStringLiteral("Stäng");
inline const QString menuPlayRecording = QStringLiteral("Spela upp inspelat ljud");
inline const QString menuSpeak = QStringLiteral("Spela upp talyntes");

// Forwards to the common list of program names, so the viewer keeps no second list that could
// drift from it.
inline QString programName(int program)
{
    return programs::name(program);
}

// The report texts end in a space and the window's captions above do not, so "Rubrik: " and
// "Rubrik:" are not interchangeable: text put straight after a report heading stands clear of it.
inline const QString reportTitle = QStringLiteral("Övning för Orvia programmet ");
inline const QString reportHeading = QStringLiteral("Rubrik: ");
inline const QString reportLevel = QStringLiteral("Nivå: ");
inline const QString reportSubject = QStringLiteral("Ämne: ");
inline const QString reportAuthor = QStringLiteral("Övningen skapad av: ");

} // namespace orvia::texts::viewer
