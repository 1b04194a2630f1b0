/*
 * Turns the counts and times of a training session into a score, and decides whether the result is
 * good enough to take the exercise off the to-do list. Both scores start from baseScore(), get
 * additions and deductions only above 20, and are cut off at zero. Sums stay exact fractions until
 * score() rounds them, so no binary rounding creeps in before that.
 */
#include "training/resultscoring.h"

#include "training/adaptation.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace orvia {

Presentation presentationOf(bool visual, bool auditory)
{
    if (visual && auditory)
        return Presentation::Both;
    return auditory ? Presentation::Auditory : Presentation::Visual;
}

QString presentationText(Presentation presentation)
{
    switch (presentation) {
    case Presentation::Both:
        return QStringLiteral("Aud/Vis");
    case Presentation::Auditory:
        return QStringLiteral("Auditiv");
    case Presentation::Visual:
        break;
    }
    return QStringLiteral("Visuell");
}

int exerciseLevel(const QVariant &niva, bool limitToNine)
{
    if (niva.isNull() || niva.toString().trimmed().isEmpty())
        return 1;
    // Text that is not a number gives 0, which the limit lifts to 1 but which otherwise stays 0.
    const int level = niva.toInt();
    return limitToNine ? std::clamp(level, 1, 9) : level;
}

namespace {

// Every input is a whole number, so every term is a fraction of whole numbers; summed as such,
// a score is exact and its halves are halves.
class Exact {
public:
    using Int = __int128;

    // Whole numbers convert implicitly, which lets the scores add plain ints. The denominator must
    // not be 0; its sign moves to the numerator, because the comparisons and score() rely on a
    // positive one.
    Exact(Int numerator = 0, Int denominator = 1) : m_n(numerator), m_d(denominator)
    {
        if (m_d < 0) {
            m_n = -m_n;
            m_d = -m_d;
        }
        reduce();
    }
    Exact operator+(const Exact &o) const { return {m_n * o.m_d + o.m_n * m_d, m_d * o.m_d}; }
    Exact operator-(const Exact &o) const { return {m_n * o.m_d - o.m_n * m_d, m_d * o.m_d}; }
    bool operator>(Int whole) const { return m_n > whole * m_d; }
    bool operator<(Int whole) const { return m_n < whole * m_d; }

    Score score() const
    {
        // To the nearest whole number, halves to the even neighbour.
        Int q = m_n / m_d;
        Int r = m_n % m_d;
        // Division cuts towards zero, so a negative remainder is shifted to make q the floor. Then
        // 45/2 gives q 22 and a tie, and stays 22, while 47/2 goes from 23 to 24.
        if (r < 0) {
            r += m_d;
            --q;
        }
        if (2 * r > m_d || (2 * r == m_d && q % 2 != 0))
            ++q;
        return {double(m_n) / double(m_d), int(q)};
    }

private:
    void reduce()
    {
        // Euclid's greatest common divisor; dividing by it keeps the numbers small through
        // repeated sums. Zero ends up as 0/1.
        Int a = m_n < 0 ? -m_n : m_n;
        Int b = m_d;
        while (b != 0) {
            const Int t = a % b;
            a = b;
            b = t;
        }
        if (a > 1) {
            m_n /= a;
            m_d /= a;
        }
    }

    Int m_n;
    Int m_d;
};

// The common core: right answers per word against the share of wrong ones, per second of
// display time, times the level, ((3c)/20 - w/a) * 10 / (m/1000) * L. A negative result still
// rewards as many right as wrong.
Exact baseScore(int correct, int wrong, int answered, int time, int level)
{
    if (answered <= 0 || time <= 0)
        return 0;
    using Int = Exact::Int;
    // The formula over one denominator, widened before multiplying so that int cannot overflow.
    // With 18 right, 2 wrong, 20 answered, 200 ms and level 1 it is 1040 * 500 / 4000 = 130.
    const Exact raw((Int(3) * correct * answered - Int(20) * wrong) * 500 * level,
                    Int(answered) * time);
    if (raw > 0)
        return raw;
    if (raw < 0)
        return correct >= wrong ? 1 : 0;
    return 0;
}

Score nonNegative(const Exact &score)
{
    return score < 0 ? Score{} : score.score();
}

} // namespace

Score spellingScore(const SpellingScoreInput &in)
{
    const int time =
        in.presentation == Presentation::Auditory ? kHeardSpellingTime : in.averageTime;
    Exact score = baseScore(in.correct, in.wrong, in.answered, time, in.level);
    // Exactly 20 gets no additions. Words both seen and heard keep the base score, without even
    // the deductions; readingScore() does deduct for them.
    if (score > 20) {
        if (in.presentation == Presentation::Auditory)
            score = score + 4 * in.correct - in.f5Total - in.f6Total;
        else if (in.presentation == Presentation::Visual)
            score = score + 2 * in.correct - in.f5Total - in.f6Total;
    }
    return nonNegative(score);
}

Score readingScore(const ReadingScoreInput &in)
{
    const int time = in.presentation == Presentation::Auditory ? kHeardReadingTime : in.meanTime;
    Exact score = baseScore(in.correct, in.wrong, in.answered, time, in.level);
    if (score > 20) {
        // (C / B) * C * 5. Decisions all under 50 ms leave no decision time to divide by: no
        // speed bonus then.
        const Exact speed = in.decisionTenths > 0
                                ? Exact(Exact::Int(in.correct) * in.correct * 5, in.decisionTenths)
                                : Exact(0);
        if (in.presentation == Presentation::Auditory)
            score = score + 4 * in.correct - in.f5Total + speed;
        else if (in.presentation == Presentation::Visual)
            score = score + 2 * in.correct - in.f5Total + speed;
        else
            score = score - in.f5Total + speed;
    }
    return nonNegative(score);
}

int spellingAverageTime(int displayTimeTotal, int answered)
{
    return displayTimeTotal / std::max(answered, 1);
}

int readingMeanTime(int displayTimeTotal, int answered)
{
    return answered > 0 ? displayTimeTotal / answered : 0;
}

int decisionSeconds(int tenths)
{
    return int(roundHalfEven(tenths, 10));
}

int removalPercent(int correct, int trainingRows)
{
    const int counted = trainingRows - 2;
    if (counted <= 0)
        return 0;
    // With 22 rows, 20 count, so 17 right is 85 % and passes while 16 is 80 % and fails. `correct`
    // must leave out the test words too, or the share could exceed 100.
    return int(roundHalfEven(100LL * correct, counted));
}

int removalTimeLimit(int program)
{
    switch (program) {
    case 1:
    case 2:
    case 3:
        // The limits are exclusive, so 250 ms still passes here. The default of 1 turns down every
        // time of 1 ms or more, including the 1 that stands for a session only heard.
        return 251;
    case 4:
    case 5:
        return 1001;
    case 6:
        return 1501;
    default:
        return 1;
    }
}

bool earnsRemoval(int percent, int averageTime, int limit)
{
    return percent > 84 && averageTime < limit;
}

} // namespace orvia
