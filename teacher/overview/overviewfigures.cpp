/*
 * Turns the dataset's rows into one record per student and derives what is shown from them:
 * shares, mean times, colours, the trend and the resting mark. gatherStudents comes first, and the
 * other functions work on the figures it collects without keeping state. Sums and counts are held
 * apart until a ratio is needed, so rounding happens once. A ratio without a basis is nullopt,
 * which keeps it apart from a real 0.
 */
#include "teacher/overview/overviewfigures.h"

#include "common/calendar/isoweeks.h"
#include "platform/dataset/dataset.h"
#include "training/adaptation.h"
#include "training/resultlogs/logstatistics.h"

namespace orvia::overview {

QList<StudentWeeks> gatherStudents(const dataset::Dataset &rows, const QList<QDate> &mondays)
{
    QList<StudentWeeks> students;
    if (!rows.isOpen())
        return students;
    const auto col = [&](const char16_t *name) { return rows.fieldIndex(name); };
    const int anvid = col(u"anvid"), name = col(u"namn"), group = col(u"orgavd"),
              last = col(u"senast"), toDo = col(u"attgora"), week = col(u"vecka"),
              exercises = col(u"ovningar"), answered = col(u"gjorda"), right = col(u"antratt"),
              timeSum = col(u"tidsumma"), timeCount = col(u"tidantal");
    for (int r = 0; r < rows.recordCount(); ++r) {
        const int id = rows.valueAt(r, anvid).toInt();
        // Only the latest student is compared, so one student's rows must be adjacent; split up,
        // they would give two entries.
        if (students.isEmpty() || students.last().anvid != id) {
            StudentWeeks s;
            s.anvid = id;
            s.name = rows.valueAt(r, name).toString();
            s.group = rows.valueAt(r, group).toString();
            s.lastTrained = rows.valueAt(r, last).toDateTime();
            s.toDo = rows.valueAt(r, toDo).toInt();
            // One zeroed entry per Monday, so weeks[i] belongs to mondays[i] even for weeks
            // without a row.
            s.weeks = QList<WeekFigures>(mondays.size());
            students.append(s);
        }
        const QVariant monday = rows.valueAt(r, week);
        const int index = isoweeks::weekIndexOf(mondays, monday.toDateTime());
        // The student stays in the list even if no row has a usable week.
        if (monday.isNull() || index < 0)
            continue;
        WeekFigures &w = students.last().weeks[index];
        w.exercises += rows.valueAt(r, exercises).toInt();
        w.answered += rows.valueAt(r, answered).toInt();
        w.right += rows.valueAt(r, right).toInt();
        w.timeSum += rows.valueAt(r, timeSum).toInt();
        w.timeCount += rows.valueAt(r, timeCount).toInt();
    }
    return students;
}

std::optional<int> percentRight(const WeekFigures &w)
{
    if (w.answered <= 0)
        return std::nullopt;
    // 100LL makes the product 64-bit; 6 right of 7 is 600 / 7, rounded to 86.
    return int(orvia::roundHalfEven(100LL * w.right, w.answered));
}

std::optional<int> permilleRight(const WeekFigures &w)
{
    if (w.answered <= 0)
        return std::nullopt;
    return int(orvia::roundHalfEven(1000LL * w.right, w.answered));
}

std::optional<int> meanTime(const WeekFigures &w)
{
    if (w.timeCount <= 0)
        return std::nullopt;
    return int(orvia::roundHalfEven(w.timeSum, w.timeCount));
}

QColor weekColour(const WeekFigures &w, int timedProgram)
{
    const std::optional<int> time = meanTime(w);
    // A week without the timed program's logs is judged by its share right alone, as the
    // table judges the programs whose time does not count (3 stands for them).
    return resultlogs::logColour(
        {time ? timedProgram : 3, w.answered, w.right, time.value_or(0), 0});
}

Trend trendOf(const QList<WeekFigures> &weeks)
{
    const qsizetype half = weeks.size() / 2;
    long long olderRight = 0, olderAnswered = 0, newerRight = 0, newerAnswered = 0;
    for (qsizetype i = 0; i < weeks.size(); ++i) {
        // With an odd number of weeks the middle one belongs to neither half.
        if (i < half) {
            olderRight += weeks[i].right;
            olderAnswered += weeks[i].answered;
        } else if (i >= weeks.size() - half) {
            newerRight += weeks[i].right;
            newerAnswered += weeks[i].answered;
        }
    }
    // Without answers both products below would be 0, and 0 >= 0 would count as better.
    if (olderAnswered < kTrendMinimumAnswers || newerAnswered < kTrendMinimumAnswers)
        return Trend::None;
    // 100 (Rn/Gn − Ro/Go) against the step, in whole numbers.
    const long long difference = 100 * (newerRight * olderAnswered - olderRight * newerAnswered);
    // Multiplying out the shares avoids rounding: 8 of 10 against a newer 17 of 20 gives 100 *
    // (170 - 160) = 1000 and a step of 5 * 20 * 10 = 1000, so exactly five points is better.
    const long long step = kTrendStep * newerAnswered * olderAnswered;
    if (difference >= step)
        return Trend::Better;
    if (difference <= -step)
        return Trend::Worse;
    return Trend::Same;
}

bool resting(const QDateTime &lastTrained, QDate today)
{
    // Whole dates count, not hours: training late on the 1st makes a student resting from the 8th.
    return !lastTrained.isValid() || lastTrained.date().daysTo(today) >= kRestingDays;
}

} // namespace orvia::overview
