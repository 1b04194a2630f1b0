#pragma once

#include <QString>
#include <QStringList>

// The six exercise programs by number, as every list and printout names them; 0 is none chosen.
namespace orvia::programs {

inline const QStringList names{
    QStringLiteral("Ej spec."),           QStringLiteral("Vokla"),
    QStringLiteral("Zerva Ord / Orddel"), QStringLiteral("Zerva Diagnos"),
    QStringLiteral("Zerva Fras"),         QStringLiteral("Zerva Ordförståelse"),
    QStringLiteral("Zerva Diagnos II")};

inline QString name(int program)
{
    return program >= 0 && program < names.size() ? names[program] : QString();
}

// A program list's entries: `none` for 0, then "1 - Vokla" and so on.
inline QStringList numberedEntries(const QString &none)
{
    QStringList entries{none};
    for (int p = 1; p < names.size(); ++p)
        entries << QString::number(p) + QStringLiteral(" - ") + names[p];
    return entries;
}

} // namespace orvia::programs
