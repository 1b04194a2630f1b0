#pragma once

#include <QString>

namespace orvia {

// "ljud" + the owner's id + the check value of that text: where the owner's recordings live.
QString soundContainerName(int ownerId);
// The word with control characters, '"' and * / : < > ? \ | replaced by "_", plus ".wav".
QString soundFileName(const QString &word);

} // namespace orvia
