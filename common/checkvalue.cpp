/*
 * Hashes text into a signed number: each UTF-16 unit yields a term from its value and its 1-based
 * position, the terms are added to a seed, and the sum is squared. checkValue wraps its
 * accumulator to 32 bits after each unit and returns the magnitude, while derivedPassword trims
 * its input, keeps 64 bits and can return a negative number. Both go through termOf, so a change
 * there alters check values and derived passwords alike.
 */
#include "common/checkvalue.h"

#include <QString>

#include <limits>

namespace orvia {
namespace {

// Two's-complement wrapping without relying on signed overflow.
std::int32_t wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::int32_t mul32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int64_t mul64(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// The term p + q that one code unit at 1-based position i adds to the accumulator.
struct Term {
    std::int32_t p;
    std::int64_t q;
};

Term termOf(char16_t unit, std::int64_t position)
{
    const std::int32_t i = wrap32(position);
    const std::int32_t t = mul32(static_cast<std::int32_t>(unit), i);
    // At least 2 for positions from 1 up, so the division below never meets a zero.
    const std::int64_t r = checkValueDivisor(position);
    const std::int64_t q = static_cast<std::int64_t>(t) / r; // C++ division truncates toward zero
    const std::int32_t p = mul32(mul32(t, i), i);
    return {p, q};
}

} // namespace

std::int64_t checkValueDivisor(std::int64_t position)
{
    // i / (n/d) = i*d / n; round half to even in integers.
    const std::int64_t num = position * CheckValueConstants::divisorDenominator;
    const std::int64_t den = CheckValueConstants::divisorNumerator;
    std::int64_t quotient = num / den;
    const std::int64_t twiceRemainder = 2 * (num % den);
    // Every odd position is a tie: position 1 gives 5/2, whose quotient 2 is even and stays;
    // position 3 gives 15/2, whose quotient 7 is odd and becomes 8.
    if (twiceRemainder > den || (twiceRemainder == den && (quotient % 2) != 0))
        ++quotient;
    return quotient;
}

std::int32_t checkValue(QStringView text)
{
    std::int32_t s = CheckValueConstants::seed;
    std::int64_t position = 0;
    for (QChar c : text) {
        const Term term = termOf(c.unicode(), ++position);
        s = wrap32(static_cast<std::int64_t>(s) + term.p + term.q);
    }
    return checkValueMagnitude(mul32(s, s));
}

std::int32_t checkValueMagnitude(std::int32_t square)
{
    // Its magnitude, 2147483648, does not fit in 32 bits, and negating it would overflow.
    if (square == std::numeric_limits<std::int32_t>::min())
        return square;
    return square < 0 ? -square : square;
}

QString checkValueText(QStringView text)
{
    return QString::number(checkValue(text));
}

std::int64_t derivedPassword(QStringView guid)
{
    const QStringView trimmed = guid.trimmed();
    std::int64_t acc = CheckValueConstants::seed;
    std::int64_t position = 0;
    for (QChar c : trimmed) {
        const Term term = termOf(c.unicode(), ++position);
        acc = static_cast<std::int64_t>(static_cast<std::uint64_t>(acc) +
                                        static_cast<std::uint64_t>(term.p + term.q));
    }
    return mul64(acc, acc);
}

QString derivedPasswordText(QStringView guid)
{
    return QString::number(derivedPassword(guid));
}

} // namespace orvia
