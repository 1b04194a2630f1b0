#include "training/adaptation.h"
#include "training/shuffle.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace orvia;

struct AdaptCase {
    const char *name;
    std::array<int, 3> before; // history, newest first
    int outcome;
    int displayOrder;
    int time;
    AdaptationLimits limits;
    int expected;
};

void PrintTo(const AdaptCase &c, std::ostream *os)
{
    *os << c.name;
}

class Adaptation : public ::testing::TestWithParam<AdaptCase> {};

TEST_P(Adaptation, MovesTheDisplayTime)
{
    const AdaptCase c = GetParam();
    OutcomeHistory h;
    h.values = c.before;
    EXPECT_EQ(adaptDisplayTime(h, c.outcome, c.displayOrder, c.time, c.limits), c.expected);
    EXPECT_EQ(h.newest(), c.outcome);
    EXPECT_EQ(h.values[1], c.before[0]);
    EXPECT_EQ(h.values[2], c.before[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Adaptation,
    ::testing::Values(
        // Three right first-time answers: d = −300.
        AdaptCase{"s6", {2, 2, 0}, 2, 5, 600, {100, 50, 3000}, 300},
        AdaptCase{"s6 stops at mintid", {2, 2, 0}, 2, 5, 600, {100, 400, 3000}, 400},
        AdaptCase{"s5", {2, 1, 0}, 2, 7, 600, {100, 50, 3000}, 450},
        // round(−6.5) is −6 (half to even): d = −150, e = round(−75) = −75.
        AdaptCase{"P50 I650 s5", {2, 1, 0}, 2, 9, 650, {50, 50, 3000}, 575},
        // Two wrong then right: d would be +300, but a right answer never lengthens.
        AdaptCase{"s2 newest right", {0, 0, 0}, 2, 9, 600, {100, 50, 3000}, 600},
        // A near answer with s = 3 lengthens: d = round(6) × 25 = 150.
        AdaptCase{"s3 newest near", {2, 0, 0}, 1, 9, 600, {100, 50, 3000}, 750},
        AdaptCase{"s3 newest right", {1, 0, 0}, 2, 9, 600, {100, 50, 3000}, 600},
        AdaptCase{"wrong never shortens", {2, 2, 2}, 0, 9, 600, {100, 50, 3000}, 600},
        AdaptCase{"s4 changes nothing", {2, 0, 2}, 2, 9, 600, {100, 50, 3000}, 600},
        // Test words and the first counted words leave the time alone, even outside the range.
        AdaptCase{"display order 4", {2, 2, 2}, 2, 4, 600, {100, 50, 3000}, 600},
        AdaptCase{"pulled into range", {1, 0, 0}, 1, 5, 5000, {100, 50, 3000}, 3000},
        AdaptCase{"pulled up", {2, 0, 0}, 0, 5, 20, {100, 50, 3000}, 50}));

TEST(RoundHalfEven, Halves)
{
    for (const auto &[n, d, r] : {std::tuple{5LL, 2LL, 2LL},
                                  {7LL, 2LL, 4LL},
                                  {-5LL, 2LL, -2LL},
                                  {-13LL, 2LL, -6LL},
                                  {-7LL, 2LL, -4LL},
                                  {10LL, 4LL, 2LL},
                                  {11LL, 4LL, 3LL},
                                  {-11LL, 4LL, -3LL}})
        EXPECT_EQ(roundHalfEven(n, d), r) << n << "/" << d;
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-6.5), -6);
}

TEST(Shuffle, TestWordsStayAndEveryPermutationOccurs)
{
    QRandomGenerator random(12345);
    EXPECT_EQ(shuffledDisplayOrder({1, 2}, random), (QList<int>{1, 2}));
    EXPECT_EQ(shuffledDisplayOrder({2, 1, 3}, random), (QList<int>{2, 1, 3}));

    // Rows in word-id order; the test words happen to be the 2nd and 4th rows.
    const QList<int> orders{3, 1, 4, 2, 5, 6};
    QSet<QList<int>> seen;
    for (int run = 0; run < 3000; ++run) {
        const QList<int> shuffled = shuffledDisplayOrder(orders, random);
        EXPECT_EQ(shuffled[1], 1);
        EXPECT_EQ(shuffled[3], 2);
        QList<int> sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (QList<int>{1, 2, 3, 4, 5, 6}));
        seen.insert(shuffled);
    }
    EXPECT_EQ(seen.size(), 24); // 4! orderings of the numbers 3..6
}
