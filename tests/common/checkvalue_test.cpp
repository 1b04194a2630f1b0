#include "common/checkvalue.h"

#include <QString>

#include <gtest/gtest.h>
#include <limits>

using namespace orvia;

namespace {

struct HashCase {
    const char16_t *text;
    int repeat;
    std::int32_t check;
    std::int64_t password;
};

QString build(const HashCase &c)
{
    return QString::fromUtf16(c.text).repeated(c.repeat);
}

void PrintTo(const HashCase &c, std::ostream *os)
{
    *os << '"' << build(c).left(12).toStdString() << "\" x" << c.repeat;
}

} // namespace

// Expected values come from an independent implementation of the same arithmetic (arbitrary
// precision integers, exact rational i / D), not from this code.
class CheckValueTable : public ::testing::TestWithParam<HashCase> {};

TEST_P(CheckValueTable, MatchesReference)
{
    const QString text = build(GetParam());
    EXPECT_EQ(checkValue(text), GetParam().check) << text.left(20).toStdString();
    EXPECT_EQ(derivedPassword(text), GetParam().password) << text.left(20).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CheckValueTable,
    ::testing::Values(
        // The empty text: S squared, reduced as step 3 says.
        HashCase{u"", 1, 579182716, 738905594421124LL},
        HashCase{u"a", 1, 1286079063, 738913477459369LL},
        HashCase{u"hus", 1, 522068992, 739138623906816LL},
        HashCase{u"Orvia", 1, 262613636, 740169156602500LL},
        // Non-ASCII: one UTF-16 code unit per Swedish letter, two for a character outside the BMP.
        HashCase{u"åäö", 1, 1268799484, 739394531076100LL},
        HashCase{u"\U0001D11E", 1, 560137028, 769581390168900LL},
        // Long texts wrap both accumulators many times over.
        HashCase{u"x", 1000, 1681737872, 9196607932651620496LL},
        HashCase{u"abc", 50, 242755249, -7298183809815009615LL}));

TEST(CheckValue, DivisorRoundsHalvesToEven)
{
    // D = 2/5: i / D = 2.5, 5, 7.5, 10, 12.5, 15, 17.5
    const std::int64_t expected[] = {2, 5, 8, 10, 12, 15, 18};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(checkValueDivisor(i), expected[i - 1]) << "i = " << i;
}

TEST(CheckValue, MagnitudeKeepsTheMostNegativeValue)
{
    constexpr auto minimum = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(checkValueMagnitude(minimum), minimum);
    EXPECT_EQ(checkValueMagnitude(-5), 5);
    EXPECT_EQ(checkValueMagnitude(7), 7);
    // The text form carries a minus sign only in that one case.
    EXPECT_EQ(checkValueText(u"hus"), QStringLiteral("522068992"));
}

TEST(DerivedPassword, IgnoresSurroundingBlanks)
{
    EXPECT_EQ(derivedPassword(u"  hus "), derivedPassword(u"hus"));
    EXPECT_EQ(derivedPasswordText(u"hus"), QStringLiteral("739138623906816"));
}
