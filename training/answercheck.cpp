/*
 * Trims a typed answer and judges whether a wrong one is close to the word, with cheap length and
 * end checks before the search for shared pieces.
 */
#include "training/answercheck.h"

namespace orvia {

QString normalizedAnswer(const QString &typed)
{
    QString text = typed;
    // At most one space goes from each end, so one or two lone spaces become the no-answer text
    // while three leave one.
    if (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.isEmpty() ? kNoAnswer : text;
}

bool isNearMiss(const QString &a, const QString &w)
{
    const qsizetype la = a.size();
    const qsizetype lw = w.size();
    if (la < 4 || lw < 4 || la < lw - 1 || la > lw + 1)
        return false;
    if (a.left(2) != w.left(2) || a.right(2) != w.right(2))
        return false;
    // Pieces of the word starting at character i (1-based) for i = 1 .. len(a) − 3.
    for (qsizetype i = 1; i <= la - 3; ++i) {
        const QString piece = w.mid(i - 1, 4);
        if (!piece.isEmpty() && a.contains(piece))
            return true;
    }
    return false;
}

} // namespace orvia
