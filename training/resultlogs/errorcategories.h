#pragma once

#include <QList>
#include <QString>

namespace orvia::resultlogs {

// One entry of an error list's category box: its text and the answer flag it keeps (none for
// the first entry, which shows every wrong answer).
struct ErrorCategory {
    QString text;
    QString flag;
};

// The 17 entries of the misspelled-word lists and the 23 of the misread-answer lists.
const QList<ErrorCategory> &spellingCategories();
const QList<ErrorCategory> &readingCategories();

} // namespace orvia::resultlogs
