#pragma once

#include <QString>

namespace orvia {

// One leading and one trailing space are dropped; nothing left becomes "Inget svar".
QString normalizedAnswer(const QString &typed);
inline const QString kNoAnswer = QStringLiteral("Inget svar");

// A wrong spelling close enough to the word to count half: about the same length, the same
// first and last two characters, and a four-character piece of the word found in it.
bool isNearMiss(const QString &answer, const QString &word);

} // namespace orvia
