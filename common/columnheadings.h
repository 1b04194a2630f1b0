#pragma once

#include <QStringList>

namespace orvia {

// The word-list column headings redrub1..redrub9 an exercise of `program` gets by default:
// nine entries, the unused ones empty; none at all for program 0 (it names no columns).
QStringList defaultColumnHeadings(int program);

} // namespace orvia
