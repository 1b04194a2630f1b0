/*
 * The three latest outcomes are summed, and their distance from 4 sets how far the display time
 * grows or shrinks, before the press factor scales the change and the limits clamp it.
 */
#include "training/adaptation.h"

#include <cmath>
#include <cstdint>

namespace orvia {

long long roundHalfEven(double value)
{
    return static_cast<long long>(std::nearbyint(value)); // the default mode rounds halves to even
}

long long roundHalfEven(long long n, long long d)
{
    long long q = n / d;
    long long r = n % d;
    // For -250 / 100, C++ gives q = -2 and r = -50; this makes them -3 and 50, and the tie then
    // goes to the even -2.
    if (r < 0) { // floor division
        r += d;
        --q;
    }
    if (2 * r > d || (2 * r == d && (q % 2) != 0))
        ++q;
    return q;
}

int adaptDisplayTime(OutcomeHistory &history, int outcome, int displayOrder, int displayTime,
                     const AdaptationLimits &limits)
{
    // Pushed before the early return, so the first words still count toward later sums.
    history.push(outcome);
    const int s = history.sum();
    if (displayOrder < 5 || s == 4)
        return displayTime;
    // d = round(I × (4 − s) / 4 / 25) × 25, held in 16 bits; exact arithmetic keeps the halves.
    auto d = static_cast<std::int16_t>(
        roundHalfEven(static_cast<long long>(displayTime) * (4 - s), 100) * 25);
    // An answer right at once must not lengthen the time, nor a lesser one shorten it.
    if (history.newest() == 2 && d > 0)
        d = 0;
    if (history.newest() < 2 && d < 0)
        d = 0;
    const long long e = roundHalfEven(static_cast<long long>(d) * limits.pressFactor, 100);
    long long time = displayTime + e;
    if (time < limits.minTime)
        time = limits.minTime;
    if (time > limits.maxTime)
        time = limits.maxTime;
    return static_cast<int>(time);
}

} // namespace orvia
