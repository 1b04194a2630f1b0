#pragma once

#include "platform/report/report.h"

#include <QStringList>

namespace orvia::viewer {

// What the printout of one exercise shows.
struct ExercisePrintout {
    int program = 0;
    QString rubrik;
    QString niva;
    QString subject;
    QString author;           // "skapadav, orgmarkning"
    QString organisation;     // the footer's organisation
    QStringList headings;     // redrub1..redrub9
    QList<QStringList> words; // helord, od1_ratt .. od8 of each word
};

// VisaVKOvnReport for the spelling program (nine columns), VisaZeOvnReport for the others:
// six columns for programs 2 to 6, all nine for an exercise of no program, whose words may
// use every column. A4 landscape.
report::Report buildExerciseReport(const ExercisePrintout &exercise);

// The grid's and the printout's line label: "T1" and "T2" for the two test words, then 1, 2, …
QString lineLabel(int row);

} // namespace orvia::viewer
