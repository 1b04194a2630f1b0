#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvia::editor {

// What choosing a program does to an exercise and to the word grid.
struct ProgramLayout {
    // redrub1..redrub9 as the program names them; empty when the program writes none (0).
    QStringList headings;
    // zefeltyp1..4, all four alike; nothing when the program keeps what is stored.
    std::optional<int> errorCode;
    bool column1ReadOnly = false;
    bool clearsWholeWords = false; // programs 2 and 3 show no whole word
    bool hidesColumns7to9 = false;
    int correctColumn = 0;   // grid column whose header is lime; 0 for none
    bool changesGrid = true; // false for program 0, which leaves the grid as it is
};

ProgramLayout layoutOf(int program);

// The entries of the program list, index = program number.
const QStringList &programEntries();

// "Fyll i alla helord": the parts joined without separators, cut to what `helord` holds.
QString joinedWholeWord(const QStringList &parts, int maxLength);

// The level box after a change: empty, not a number or 0 and below give "1", above 9 "9".
QString clampedLevel(const QString &typed);

} // namespace orvia::editor
