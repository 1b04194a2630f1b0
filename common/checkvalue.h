#pragma once

#include <QStringView>

#include <cstdint>

namespace orvia {

// The constants of the text hash. Every installation, every issued login file and the server
// must agree on them, so they live here and nowhere else.
struct CheckValueConstants {
    static constexpr std::int32_t seed = 27182818;
    // The divisor D = 2/5, kept as a fraction so that i / D is exact and ties round reliably.
    static constexpr std::int64_t divisorNumerator = 2;
    static constexpr std::int64_t divisorDenominator = 5;
};

// i / D rounded to the nearest integer, halves to the even neighbour (i >= 1).
std::int64_t checkValueDivisor(std::int64_t position);

// Step 3 of the hash: the magnitude, except the most negative value, which stays as it is.
std::int32_t checkValueMagnitude(std::int32_t square);

// The program's 32-bit text hash over UTF-16 code units.
std::int32_t checkValue(QStringView text);

// Decimal rendering used wherever a check value is stored or compared as text.
QString checkValueText(QStringView text);

// The 64-bit login password derived from a credential's secret (surrounding blanks removed).
std::int64_t derivedPassword(QStringView guid);
QString derivedPasswordText(QStringView guid);

} // namespace orvia
