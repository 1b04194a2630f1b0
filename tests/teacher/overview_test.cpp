// The class overview's rules on their own: which week a log falls in, the trend, the colour of a
// week and the 7-day rule.
#include "common/calendar/isoweeks.h"
#include "teacher/overview/overviewfigures.h"

#include <gtest/gtest.h>

using namespace orvia;
using overview::Trend;
using overview::WeekFigures;

TEST(ClassOverviewWeeks, AreIsoWeeksFromMondayMidnightAcrossTheTurnOfTheYear)
{
    // Wednesday 6 January 2027 is in week 1; 2026 ends with week 53.
    const QList<QDate> mondays = isoweeks::lastWeeks(QDate(2027, 1, 6), 4);
    EXPECT_EQ(mondays, (QList<QDate>{QDate(2026, 12, 14), QDate(2026, 12, 21), QDate(2026, 12, 28),
                                     QDate(2027, 1, 4)}));
    QList<int> numbers;
    for (const QDate &m : mondays)
        numbers << isoweeks::weekNumber(m);
    EXPECT_EQ(numbers, (QList<int>{51, 52, 53, 1}));
    // A Sunday is its own week's last day, not the next week's first.
    EXPECT_EQ(isoweeks::mondayOf(QDate(2027, 1, 3)), QDate(2026, 12, 28));
    EXPECT_EQ(isoweeks::mondayOf(QDate(2027, 1, 4)), QDate(2027, 1, 4));

    const struct {
        QDateTime when;
        int week;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)), -1},
        {QDateTime(QDate(2026, 12, 14), QTime(0, 0)), 0},
        {QDateTime(QDate(2026, 12, 20), QTime(23, 59, 59)), 0},
        {QDateTime(QDate(2026, 12, 21), QTime(0, 0)), 1},
        {QDateTime(QDate(2027, 1, 3), QTime(23, 59, 59)), 2},
        {QDateTime(QDate(2027, 1, 10), QTime(23, 59, 59)), 3},
        {QDateTime(QDate(2027, 1, 11), QTime(0, 0)), -1},
        {QDateTime(), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isoweeks::weekIndexOf(mondays, c.when), c.week)
            << c.when.toString(Qt::ISODate).toStdString();
}

TEST(ClassOverviewTrend, ComparesTheNewerHalfOfTheWeeksWithTheOlder)
{
    const auto w = [](int answered, int right) { return WeekFigures{1, answered, right, 0, 0}; };
    const WeekFigures none;
    const struct {
        const char *what;
        QList<WeekFigures> weeks;
        Trend trend;
    } cases[] = {
        {"60 % then 95 %", {w(20, 12), w(20, 12), w(20, 19), w(20, 19)}, Trend::Better},
        // 13/20 = 65 % against 60 %: exactly five points is enough.
        {"five points up", {w(20, 12), none, w(20, 13), none}, Trend::Better},
        // 129/200 = 64.5 % against 60 %: four and a half points are not.
        {"four and a half up", {w(100, 60), none, w(200, 129), none}, Trend::Same},
        {"five points down", {w(20, 13), none, none, w(20, 12)}, Trend::Worse},
        // 55 of 100 in both halves, though the older weeks' own shares average 75 %.
        {"the halves weigh their answers, not their weeks",
         {w(10, 10), w(90, 45), w(50, 28), w(50, 27)},
         Trend::Same},
        {"too few answers before", {w(9, 0), none, w(20, 20), none}, Trend::None},
        {"too few answers after", {w(20, 0), none, w(5, 5), w(4, 4)}, Trend::None},
        {"nothing trained", {none, none, none, none}, Trend::None},
        // Eight weeks: weeks 1–4 against 5–8.
        {"eight weeks",
         {w(20, 20), none, none, w(20, 20), w(20, 10), none, none, none},
         Trend::Worse},
    };
    for (const auto &c : cases)
        EXPECT_EQ(overview::trendOf(c.weeks), c.trend) << c.what;
}

TEST(ClassOverviewColours, JudgeAWeekByItsShareAndTheTimedProgramsMeanTime)
{
    const struct {
        const char *what;
        WeekFigures week;
        int timedProgram;
        QColor colour;
    } cases[] = {
        // 38 of 40 is 95 %; two spelling logs of 150 and 210 ms are 180 ms: green.
        {"fast and right", {2, 40, 38, 360, 2}, 1, QColor(0x008000)},
        {"right but slow", {2, 40, 38, 600, 2}, 1, QColor(0x800080)},
        // Reading logs only: the share alone decides, as for programs 3 to 6.
        {"right without a timed log", {2, 40, 38, 0, 0}, 1, QColor(0x008000)},
        {"Zerva Ord's own time", {1, 20, 19, 300, 1}, 2, QColor(0x800080)},
        // 29 of 60 is below half: red at any time up to 10 s.
        {"below half", {3, 60, 29, 3000, 1}, 1, QColor(0xFF0000)},
        {"nothing answered", {1, 0, 0, 0, 0}, 1, QColor()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(overview::weekColour(c.week, c.timedProgram), c.colour) << c.what;
    // The figures shown beside the colour: halves to even, exact fractions.
    EXPECT_EQ(overview::percentRight({1, 40, 23, 0, 0}), 58); // 57.5
    EXPECT_EQ(overview::permilleRight({1, 3, 2, 0, 0}), 667);
    EXPECT_EQ(overview::meanTime({2, 4, 4, 301, 2}), 150); // 150.5
    EXPECT_FALSE(overview::meanTime({2, 4, 4, 0, 0}));
}

TEST(ClassOverviewResting, StartsOnTheSeventhCalendarDay)
{
    const QDate today(2027, 1, 6);
    EXPECT_FALSE(overview::resting(QDateTime(QDate(2026, 12, 31), QTime(0, 0)), today));
    EXPECT_TRUE(overview::resting(QDateTime(QDate(2026, 12, 30), QTime(23, 59)), today));
    EXPECT_TRUE(overview::resting(QDateTime(), today)); // never trained
}
