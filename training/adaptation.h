#pragma once

#include <array>

namespace orvia {

// The outcomes of the three most recent answers, newest first: 2 right at once, 1 right after a
// retake or a near miss, 0 wrong. Never reset; starts as three zeros.
struct OutcomeHistory {
    std::array<int, 3> values{0, 0, 0};
    void push(int outcome) { values = {outcome, values[0], values[1]}; }
    int sum() const { return values[0] + values[1] + values[2]; }
    int newest() const { return values[0]; }
};

struct AdaptationLimits {
    int pressFactor = 0; // percent; 0 switches adaptation off
    int minTime = 0;
    int maxTime = 0;
};

// "Tidstyrning": after a counted answer, the display time moves toward more or less pressure.
// Pushes the outcome onto the history and returns the new display time.
int adaptDisplayTime(OutcomeHistory &history, int outcome, int displayOrder, int displayTime,
                     const AdaptationLimits &limits);

// Rounds to the nearest integer, exact halves to the even neighbour.
long long roundHalfEven(double value);
// The same for a fraction n/d with d > 0, exactly.
long long roundHalfEven(long long numerator, long long denominator);

} // namespace orvia
