/*
 * Maps a program number from 1 to 6 to nine fixed Swedish column headings, with empty strings for
 * the columns that program leaves unused.
 */
#include "common/columnheadings.h"

namespace orvia {

QStringList defaultColumnHeadings(int program)
{
    // Programs 3 to 6 share one layout: a first column of their own, the right answer, four wrong
    // answers under one repeated heading, and three empty columns.
    const auto reading = [](const QString &first, const QString &wrong) {
        return QStringList{first, QStringLiteral("Rätt svar"), wrong, wrong, wrong, wrong, {}, {},
                           {}};
    };
    switch (program) {
    case 1:
        return {QStringLiteral("Rätt svar"), QStringLiteral("Del 1"), QStringLiteral("Del 2"),
                QStringLiteral("Del 3"),     QStringLiteral("Del 4"), QStringLiteral("Del 5"),
                QStringLiteral("Del 6"),     QStringLiteral("Del 7"), QStringLiteral("Del 8")};
    case 2:
        return {QStringLiteral("-"),
                QStringLiteral("Ord 1"),
                QStringLiteral("Ord 2"),
                QStringLiteral("Ord 3"),
                QStringLiteral("Ord 4"),
                QStringLiteral("Ord 5"),
                {},
                {},
                {}};
    case 3:
        return reading(QStringLiteral("-"), QStringLiteral("Fel ord"));
    case 4:
        return reading(QStringLiteral("Fras som visas"), QStringLiteral("Fel alt."));
    case 5:
        return reading(QStringLiteral("Ord som visas"), QStringLiteral("Fel alt."));
    case 6:
        return reading(QStringLiteral("Uppgift som visas"), QStringLiteral("Fel alt."));
    // Program 0 and unknown numbers get an empty list, so check the size before indexing into the
    // result.
    default:
        return {};
    }
}

} // namespace orvia
