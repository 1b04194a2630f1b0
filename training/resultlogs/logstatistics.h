#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace orvia::resultlogs {

// The figures of one result log that the statistics and colours read.
struct LogFigures {
    int program = 0;
    int gjorda = 0;  // answered
    int antratt = 0; // right
    int medtid = 0;  // mean display time, ms
    int point = 0;
};

// Means and spreads of a run of logs. Every figure is a rounded integer; with fewer than two
// logs they all stay 0 while `count` still tells how many logs were looked at.
struct LogStatistics {
    int percentRight = 0;
    int time = 0;
    int score = 0;
    int percentSpread = 0;
    int timeSpread = 0;
    int scoreSpread = 0;
    int count = 0;

    friend bool operator==(const LogStatistics &, const LogStatistics &) = default;
};

// To the nearest integer, halves to the even neighbour.
int roundHalfEven(double value);

LogStatistics computeStatistics(const QList<LogFigures> &logs);

// The text colour of a log line by its share right and display time; invalid for the default
// colour (nothing answered, more right than answered, or too slow to judge).
QColor logColour(const LogFigures &log);

// What each colour of logColour() stands for, best first, for a legend beside the colours.
struct ColourMeaning {
    QColor colour;
    QString text;
};
QList<ColourMeaning> colourMeanings();
// What a colour of the table says, in words (empty for none of them).
QString colourMeaning(const QColor &colour);

} // namespace orvia::resultlogs
