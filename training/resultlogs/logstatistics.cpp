#include "training/resultlogs/logstatistics.h"

#include "training/adaptation.h"
#include "training/resultlogs/resultlogtexts.h"

#include <cmath>

namespace orvia::resultlogs {

int roundHalfEven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode is to nearest, ties to even
}

LogStatistics computeStatistics(const QList<LogFigures> &logs)
{
    LogStatistics s;
    const int n = int(logs.size());
    s.count = n;
    if (n < 2)
        return s;
    // In whole numbers: 23 right of 40 is 57.5 % exactly, not the 57.4999… of a binary fraction.
    long long right = 0, answered = 0, time = 0, points = 0;
    for (const LogFigures &l : logs) {
        right += l.antratt;
        answered += l.gjorda;
        time += l.medtid;
        points += l.point;
    }
    s.percentRight = answered == 0 ? 0 : int(orvia::roundHalfEven(100 * right, answered));
    s.time = int(orvia::roundHalfEven(time, n));
    s.score = int(orvia::roundHalfEven(points, n));

    // Logs without answers have no share right, so they stay out of every spread; the divisor
    // still counts them.
    long long s1 = 0, s2 = 0, s3 = 0;
    for (const LogFigures &l : logs) {
        if (l.gjorda <= 0)
            continue;
        // (100 a / g - mean)² = (100 a - mean g)² / g²
        const long long share = 100LL * l.antratt - 1LL * s.percentRight * l.gjorda;
        s1 += orvia::roundHalfEven(share * share, 1LL * l.gjorda * l.gjorda);
        s2 += 1LL * (l.medtid - s.time) * (l.medtid - s.time);
        s3 += 1LL * (l.point - s.score) * (l.point - s.score);
    }
    const auto spread = [n](long long sum) {
        return roundHalfEven(std::sqrt(double(orvia::roundHalfEven(sum, n - 1))));
    };
    s.percentSpread = spread(s1);
    s.timeSpread = spread(s2);
    s.scoreSpread = spread(s3);
    return s;
}

namespace {
const QColor green(0x00, 0x80, 0x00), blue(0x00, 0x00, 0xFF), purple(0x80, 0x00, 0x80),
    fuchsia(0xFF, 0x00, 0xFF), red(0xFF, 0x00, 0x00);
}

QList<ColourMeaning> colourMeanings()
{
    namespace t = texts::resultlogs;
    return {{green, t::coloursGreen},
            {blue, t::coloursBlue},
            {purple, t::coloursPurple},
            {fuchsia, t::coloursFuchsia},
            {red, t::coloursRed}};
}

QString colourMeaning(const QColor &colour)
{
    for (const ColourMeaning &m : colourMeanings()) {
        if (m.colour == colour)
            return m.text;
    }
    return {};
}

QColor logColour(const LogFigures &log)
{
    if (log.gjorda <= 0)
        return {};
    const int p = log.antratt * 100 / log.gjorda;
    // Only the word programs are judged by their display time.
    const int t = (log.program == 1 || log.program == 2) ? log.medtid : 0;
    if (p > 100 || p < 0 || t > 10000)
        return {};
    if (p < 50)
        return red;
    if (t > 5000)
        return {};
    if (t > 1500)
        return red;
    if (p < 70)
        return fuchsia;
    if (t > 500)
        return fuchsia;
    if (p < 85 || t > 250)
        return purple;
    if (p < 95 || t > 180)
        return blue;
    return green;
}

} // namespace orvia::resultlogs
