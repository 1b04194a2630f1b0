/*
 * Checks the arithmetic behind the two exercise scores and the rules around it: levels, mean
 * times, the removal rule and the flag names of error codes. Tables of hand-calculated cases go
 * through spellingScore and readingScore, which return both the unrounded value and the whole
 * number shown. A separate sweep works the same formulas in whole numbers, finds the inputs whose
 * score ends in exactly one half, and requires the even neighbour. The tests share no state and
 * may run in any order.
 */
#include "training/errortypes.h"
#include "training/resultscoring.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

constexpr auto V = Presentation::Visual;
constexpr auto A = Presentation::Auditory;
constexpr auto B = Presentation::Both;

struct SpellingCase {
    const char *what;
    // Filled by position: correct, wrong, answered, mean time in ms, level, presentation, retakes,
    // spoken answers. The counts are plain integers next to each other, so a swapped pair still
    // compiles and only shows up as a wrong score.
    SpellingScoreInput in;
    double raw; // before rounding
    int shown;
};

TEST(Scoring, SpellingScores)
{
    // The base is (3 × correct / 20 - wrong / answered) × 10 × level / seconds. For 17 of 20 at
    // 500 ms and level 2 that is (2.55 - 0.15) × 20 / 0.5 = 96. A base above 20 earns a bonus, 2
    // per right answer when seen, so 96 + 34 = 130. Retakes and spoken answers are taken from the
    // bonus.
    const SpellingCase cases[] = {
        {"17 of 20 at 500 ms, level 2, seen: 96 and the bonus 34",
         {17, 3, 20, 500, 2, V, 0, 0},
         130,
         130},
        {"the seen bonus less the retakes and spoken answers",
         {17, 3, 20, 500, 2, V, 3, 2},
         125,
         125},
        {"fewer right than wrong below zero scores 0", {2, 8, 10, 500, 1, V, 0, 0}, 0, 0},
        {"as many right as wrong below zero scores 1", {1, 1, 2, 500, 1, V, 0, 0}, 1, 1},
        {"heard only scores with 450 ms and adds 4 per right answer",
         {17, 3, 20, 0, 1, A, 1, 0},
         (2.55 - 0.15) * 10 / 0.45 + 68 - 1,
         120},
        {"seen and heard add no bonus", {17, 3, 20, 500, 2, B, 5, 5}, 96, 96},
        {"a score of exactly 20 gets no bonus", {10, 0, 10, 750, 1, V, 0, 0}, 20, 20},
        {"no answer seen: 0 by 0 is no score", {0, 0, 0, 0, 1, V, 0, 0}, 0, 0},
        {"no answer heard", {0, 0, 0, 0, 1, A, 0, 0}, 0, 0},
        {"a large retake count cannot make the score negative",
         {17, 3, 20, 500, 2, V, 200, 0},
         0,
         0},
        {"half a point rounds to even", {1, 0, 4, 1000, 1, V, 0, 0}, 1.5, 2},
        {"490.5 and the bonus 22 - 1 - 2 is exactly 509.5: 510",
         {11, 14, 25, 200, 9, V, 1, 2},
         509.5,
         510},
    };
    for (const SpellingCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The unrounded value gets a small tolerance because the expected terms are themselves
        // binary fractions. The rounded value is compared exactly, since that is where a tiny
        // error would turn 510 into 509.
        EXPECT_NEAR(spellingScore(c.in).value, c.raw, 1e-9);
        EXPECT_EQ(spellingScore(c.in).rounded, c.shown);
    }
}

struct ReadingCase {
    const char *what;
    // Same order as the spelling input up to the retakes, but the last number is the total
    // decision time in tenths of a second: 400 means 40 s.
    ReadingScoreInput in;
    double raw;
    int shown;
};

TEST(Scoring, ReadingScores)
{
    // The base is the spelling formula. The speed term is 5 × correct² / tenths, so 18 right in
    // 400 tenths give 1620 / 400 = 4.05. Unlike in spelling, retakes still count when the words
    // are both seen and heard: 86.67 - 3 + 4.05 = 87.72, shown as 88.
    const ReadingCase cases[] = {
        {"18 of 20 at 300 ms with 40 s of decisions: 86.67, bonus 36 and 4.05",
         {18, 2, 20, 300, 1, V, 0, 400},
         (2.7 - 0.1) * 10 / 0.3 + 36 + 4.05,
         127},
        {"heard only scores with 200 ms and adds 4 per right answer",
         {18, 2, 20, 0, 1, A, 2, 400},
         (2.7 - 0.1) * 10 / 0.2 + 72 - 2 + 4.05,
         204},
        {"seen and heard: only the retakes and the speed",
         {18, 2, 20, 300, 1, B, 3, 400},
         (2.7 - 0.1) * 10 / 0.3 - 3 + 4.05,
         88},
        {"decisions under 50 ms leave no decision time: no speed term",
         {18, 2, 20, 300, 1, V, 0, 0},
         (2.7 - 0.1) * 10 / 0.3 + 36,
         123},
        {"the level is not limited here",
         {18, 2, 20, 300, 12, V, 0, 400},
         12 * (2.7 - 0.1) * 10 / 0.3 + 36 + 4.05,
         1080},
        {"no answer", {0, 0, 0, 0, 1, V, 0, 0}, 0, 0},
        {"fewer right than wrong below zero", {2, 8, 10, 300, 1, V, 0, 50}, 0, 0},
        {"as many right as wrong below zero", {1, 1, 2, 300, 1, V, 0, 50}, 1, 1},
        {"26.07 and the bonus 22 - 1 + 86.43 is exactly 133.5: 134",
         {11, 17, 28, 400, 1, V, 1, 7},
         133.5,
         134},
    };
    for (const ReadingCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(readingScore(c.in).value, c.raw, 1e-9);
        EXPECT_EQ(readingScore(c.in).rounded, c.shown);
    }
}

// A score that is exactly n + 1/2 must round to the even neighbour, wherever the terms' binary
// fractions would put it. The exact value is num / den of whole numbers.
int evenNeighbourOfHalf(long long num, long long den)
{
    // For 1019 / 2 this is 509, which is odd, so the answer is 510. The division truncates, so the
    // helper holds for positive scores; the sweep passes nothing else.
    const long long below = num / den; // the score is below + 0.5
    return int(below % 2 == 0 ? below : below + 1);
}
bool isExactHalf(long long num, long long den)
{
    // A half means that twice the value is an odd whole number: 1019 / 2 doubles to 1019 and
    // passes, while 1018 / 2 doubles to 1018 and is an ordinary integer.
    return (2 * num) % den == 0 && ((2 * num) / den) % 2 == 1;
}

TEST(Scoring, EveryExactHalfRoundsToEven)
{
    // Counts the cases really checked, so that the sweep cannot pass by finding no halves at all.
    int halves = 0;
    for (int answered = 1; answered <= 30; ++answered)
        for (int correct = 0; correct <= answered; ++correct)
            for (int time : {100, 150, 200, 240, 250, 300, 320, 400, 450, 500, 600, 800, 1000})
                for (int level = 1; level <= 9; ++level) {
                    const int wrong = answered - correct;
                    // raw = (3ca - 20w) * 500L / (a m)
                    const long long rawNum =
                        (3LL * correct * answered - 20LL * wrong) * 500 * level;
                    const long long rawDen = 1LL * answered * time;
                    // Compares the base with 20 without dividing, which keeps the test exact at
                    // the limit. It also leaves out the zero and negative bases, where the score
                    // is fixed at 0 or 1 instead of following the formula.
                    if (rawNum <= 20 * rawDen)
                        continue; // no bonus: the ordinary halves are tested above
                    // Two points per right answer less one retake, matching the single retake in
                    // both inputs below. The two must be changed together, or the expected values
                    // no longer describe the input.
                    const int seenBonus = 2 * correct - 1;
                    if (isExactHalf(rawNum + seenBonus * rawDen, rawDen)) {
                        ++halves;
                        const SpellingScoreInput in{correct, wrong, answered, time, level, V, 1, 0};
                        ASSERT_EQ(spellingScore(in).rounded,
                                  evenNeighbourOfHalf(rawNum + seenBonus * rawDen, rawDen))
                            << correct << "/" << answered << " " << time << " ms level " << level;
                    }
                    for (int tenths = 1; tenths <= 12; ++tenths) {
                        // + 2c - 1 + 5c²/B over a m B
                        const long long den = rawDen * tenths;
                        // All three terms are brought to the denominator answered × time × tenths.
                        // With 11 of 28 at 400 ms, level 1 and 7 tenths this is 10466400 / 78400 =
                        // 133.5, so 134 is expected.
                        const long long num =
                            rawNum * tenths + seenBonus * den + 5LL * correct * correct * rawDen;
                        if (!isExactHalf(num, den))
                            continue;
                        ++halves;
                        const ReadingScoreInput in{correct, wrong, answered, time,
                                                   level,   V,     1,        tenths};
                        ASSERT_EQ(readingScore(in).rounded, evenNeighbourOfHalf(num, den))
                            << correct << "/" << answered << " " << time << " ms level " << level
                            << ", " << tenths << " tenths";
                    }
                }
    EXPECT_GT(halves, 100);
}

TEST(Scoring, LevelsTimesAndText)
{
    // A missing value and blank text both count as level 1. The second argument switches on the
    // limit to 1 through 9: 14 becomes 9 with it and stays 14 without it.
    EXPECT_EQ(exerciseLevel(QVariant(), true), 1);
    EXPECT_EQ(exerciseLevel(QStringLiteral(" "), false), 1);
    EXPECT_EQ(exerciseLevel(3, true), 3);
    EXPECT_EQ(exerciseLevel(14, true), 9);
    EXPECT_EQ(exerciseLevel(0, true), 1);
    EXPECT_EQ(exerciseLevel(14, false), 14);

    EXPECT_EQ(spellingAverageTime(10000, 20), 500);
    EXPECT_EQ(spellingAverageTime(999, 0), 999); // divides by 1
    // With nothing answered the reading mean is 0, where the spelling average above hands back the
    // whole time.
    EXPECT_EQ(readingMeanTime(999, 0), 0);
    EXPECT_EQ(readingMeanTime(1001, 2), 500);
    EXPECT_EQ(decisionSeconds(400), 40);
    EXPECT_EQ(decisionSeconds(405), 40); // 40.5 to even
    EXPECT_EQ(decisionSeconds(415), 42); // 41.5 to even
    EXPECT_EQ(decisionSeconds(0), 0);

    EXPECT_EQ(presentationText(presentationOf(true, false)), QStringLiteral("Visuell"));
    EXPECT_EQ(presentationText(presentationOf(false, true)), QStringLiteral("Auditiv"));
    EXPECT_EQ(presentationText(presentationOf(true, true)), QStringLiteral("Aud/Vis"));
}

TEST(Scoring, RemovalRule)
{
    // The rows include two that are not counted words, so 17 of 22 rows is 17 / 20 = 85 %. Time
    // limits are exclusive: 250 ms passes and 251 does not. Programs 4 and 5 are tried around 1000
    // ms and program 6 around 1500.
    struct Case {
        int program, correct, rows, time;
        bool removed;
    } cases[] = {
        {2, 17, 22, 250, true},  // 85 % under 251 ms
        {2, 17, 22, 251, false}, // at the limit
        {2, 16, 22, 250, false}, // 80 %
        {1, 17, 22, 250, true},   {1, 17, 22, 251, false},  {3, 20, 22, 250, true},
        {4, 20, 22, 1000, true},  {5, 20, 22, 1001, false}, {6, 20, 22, 1500, true},
        {6, 20, 22, 1501, false}, {2, 17, 22, 1, true}, // heard only: only the share counts
        {7, 20, 22, 1, false},                          // an unknown program's limit is 1 ms
        {2, 1, 2, 1, false},                            // no counted words
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "program " << c.program << ", " << c.correct << " of "
                                          << c.rows - 2 << " at " << c.time << " ms");
        EXPECT_EQ(
            earnsRemoval(removalPercent(c.correct, c.rows), c.time, removalTimeLimit(c.program)),
            c.removed);
    }
    // 17 / (22 - 2) is exactly 85. The next two have 8 counted words and land on halves, which go
    // to the even neighbour, down for 12.5 and up for 87.5.
    EXPECT_EQ(removalPercent(17, 22), 85);
    EXPECT_EQ(removalPercent(1, 10), 12); // 12.5 to even
    EXPECT_EQ(removalPercent(7, 10), 88); // 87.5 to even
}

TEST(Scoring, ErrorTypeCodesNameTheirFlags)
{
    EXPECT_EQ(errortypes::answerFlag(1), QStringLiteral("forvaxling"));
    EXPECT_EQ(errortypes::answerFlag(30), QStringLiteral("nregeln"));
    EXPECT_EQ(errortypes::answerFlag(800), QStringLiteral("rdrtrnljudet"));
    EXPECT_EQ(errortypes::answerFlag(1100), QStringLiteral("felifras"));
    EXPECT_EQ(errortypes::answerFlag(1200), QStringLiteral("ordforstaelse"));
    EXPECT_EQ(errortypes::answerFlag(1500), QStringLiteral("minnesfel"));
    // A code without a flag gives an empty name rather than an error, so callers have to handle
    // the empty string.
    EXPECT_TRUE(errortypes::answerFlag(5).isEmpty());
    EXPECT_TRUE(errortypes::answerFlag(0).isEmpty());
}

} // namespace
} // namespace orvia
