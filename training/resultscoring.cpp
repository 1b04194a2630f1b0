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
    const int level = niva.toInt();
    return limitToNine ? std::clamp(level, 1, 9) : level;
}

namespace {

// The common core: right answers per word against the share of wrong ones, per second of
// display time, times the level. A negative result still rewards as many right as wrong.
double baseScore(int correct, int wrong, int answered, int time, int level)
{
    if (answered <= 0 || time <= 0)
        return 0;
    const double raw =
        ((3.0 * correct) / 20.0 - double(wrong) / answered) * 10.0 / (time / 1000.0) * level;
    if (raw > 0)
        return raw;
    if (raw < 0)
        return correct >= wrong ? 1 : 0;
    return 0;
}

} // namespace

double spellingScore(const SpellingScoreInput &in)
{
    const int time =
        in.presentation == Presentation::Auditory ? kHeardSpellingTime : in.averageTime;
    double score = baseScore(in.correct, in.wrong, in.answered, time, in.level);
    if (score > 20) {
        if (in.presentation == Presentation::Auditory)
            score += 4.0 * in.correct - in.f5Total - in.f6Total;
        else if (in.presentation == Presentation::Visual)
            score += 2.0 * in.correct - in.f5Total - in.f6Total;
    }
    return std::max(score, 0.0);
}

double readingScore(const ReadingScoreInput &in)
{
    const int time = in.presentation == Presentation::Auditory ? kHeardReadingTime : in.meanTime;
    double score = baseScore(in.correct, in.wrong, in.answered, time, in.level);
    if (score > 20) {
        // Decisions all under 50 ms leave no decision time to divide by: no speed bonus then.
        const double speed =
            in.decisionTenths > 0 ? double(in.correct) / in.decisionTenths * in.correct * 5.0 : 0.0;
        if (in.presentation == Presentation::Auditory)
            score += 4.0 * in.correct - in.f5Total + speed;
        else if (in.presentation == Presentation::Visual)
            score += 2.0 * in.correct - in.f5Total + speed;
        else
            score += -in.f5Total + speed;
    }
    return std::max(score, 0.0);
}

int roundedScore(double score)
{
    return int(roundHalfEven(score));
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
    return int(roundHalfEven(100LL * correct, counted));
}

int removalTimeLimit(int program)
{
    switch (program) {
    case 1:
    case 2:
    case 3:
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
