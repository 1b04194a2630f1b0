#pragma once

#include <QString>
#include <QVariant>

namespace orvia {

// How the words of a session were presented.
enum class Presentation { Visual, Auditory, Both };

Presentation presentationOf(bool visual, bool auditory);
// "Visuell", "Auditiv" or "Aud/Vis", as stored with the result log.
QString presentationText(Presentation presentation);

// The exercise level from the to-do row's `niva`: 1 when empty; the spelling score keeps it
// within 1..9.
int exerciseLevel(const QVariant &niva, bool limitToNine);

// The display time a session that was only heard is scored with (and saved as).
inline constexpr int kHeardSpellingTime = 450;
inline constexpr int kHeardReadingTime = 200;

struct SpellingScoreInput {
    int correct = 0;
    int wrong = 0;
    int answered = 0;
    int averageTime = 0; // ms; replaced by kHeardSpellingTime when only heard
    int level = 1;
    Presentation presentation = Presentation::Visual;
    int f5Total = 0;
    int f6Total = 0;
};

struct ReadingScoreInput {
    int correct = 0;
    int wrong = 0;
    int answered = 0;
    int meanTime = 0; // ms; replaced by kHeardReadingTime when only heard
    int level = 1;
    Presentation presentation = Presentation::Visual;
    int f5Total = 0;
    int decisionTenths = 0; // the decision-time total in tenths of a second
};

// A score, never negative: its value, and the whole number that is shown and stored (halves to
// the even neighbour). The terms are added as exact fractions, so a score of exactly n + 1/2 is
// rounded as a half, not as whatever binary fractions make of it.
struct Score {
    double value = 0;
    int rounded = 0;
};

// A session without answers, or one whose display time is 0 though the words were shown, scores
// 0 rather than dividing by zero.
Score spellingScore(const SpellingScoreInput &in);
Score readingScore(const ReadingScoreInput &in);

// The spelling average divides by at least 1; the reading mean is 0 without answers.
int spellingAverageTime(int displayTimeTotal, int answered);
int readingMeanTime(int displayTimeTotal, int answered);
// The total decision time in whole seconds from tenths.
int decisionSeconds(int tenths);

// Taking a well trained exercise off the to-do list: the share of right answers among the
// counted words (all rows but the two test words), and the display time it must stay under.
int removalPercent(int correct, int trainingRows);
int removalTimeLimit(int program);
bool earnsRemoval(int percent, int averageTime, int limit);

} // namespace orvia
