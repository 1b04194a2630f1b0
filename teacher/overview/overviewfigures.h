#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvia::dataset {
class Dataset;
}

namespace orvia::overview {

// What the server summed for one student and week.
struct WeekFigures {
    int exercises = 0;
    int answered = 0;
    int right = 0;
    int timeSum = 0;   // display times of the timed program's logs, ms
    int timeCount = 0; // how many of those logs

    bool trained() const { return exercises > 0; }
};

// One student's line of the overview, the weeks in the order of the chosen Mondays.
struct StudentWeeks {
    int anvid = 0;
    QString name;
    QString group; // "Avd/Klass"
    QDateTime lastTrained;
    int toDo = 0;
    QList<WeekFigures> weeks;
};

// The dataset's rows (one per student and trained week, or one without a week) gathered per
// student in the dataset's order; weeks outside `mondays` are left out.
QList<StudentWeeks> gatherStudents(const dataset::Dataset &rows, const QList<QDate> &mondays);

// Share right in whole per cent, halves to even; nothing when nothing was answered.
std::optional<int> percentRight(const WeekFigures &w);
// Share right in tenths of a per cent (857 for 85.7 %), for the CSV file.
std::optional<int> permilleRight(const WeekFigures &w);
// Mean display time of the timed program's logs, whole ms; nothing without such logs.
std::optional<int> meanTime(const WeekFigures &w);

// The week's colour by the result logs' colour table: the share right over all answers and,
// when the week has logs of the timed program (1, or 2), their mean display time.
QColor weekColour(const WeekFigures &w, int timedProgram);

// The trend: the share right of the newer half of the weeks against the older half. Each half
// needs at least kTrendMinimumAnswers answers; a difference of at least kTrendStep percentage
// points is better or worse, less is the same.
enum class Trend { None, Worse, Same, Better };
inline constexpr int kTrendMinimumAnswers = 10;
inline constexpr int kTrendStep = 5;
Trend trendOf(const QList<WeekFigures> &weeks);

// Not trained for 7 calendar days or more (or never).
inline constexpr int kRestingDays = 7;
bool resting(const QDateTime &lastTrained, QDate today);

} // namespace orvia::overview
