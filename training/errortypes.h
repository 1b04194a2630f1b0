#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace orvia::errortypes {

// The kinds of reading error a wrong alternative is written to provoke. The codes are stored
// with exercises (zefeltyp1..4), in book records and with the training rows (feltypid).
enum class Group { SoundTrue, DoubleConsonant, SoundFalse, Other };

struct ErrorType {
    int code;
    Group group;
    QString editorHeading;
    QString bookHeading; // empty: the book-file window does not offer it
    QString answerFlag;  // the reading answer's flag the code sets
};

// In code order; "Ta bort felrubrik" (code 0) is not one of them.
const QList<ErrorType> &all();
const ErrorType *find(int code);
QString groupTitle(Group group);

inline constexpr int kRemovedCode = 0;
// The heading a column gets back from "Ta bort felrubrik".
QString removedHeading();

// The flag a wrong answer's code sets: nothing for 0 or below, or a code outside the catalogue.
QString answerFlag(int code);
// Whether the answer counts as categorised.
inline bool categorises(int code)
{
    return code > 0;
}

// The codes all four wrong-alternative columns get when the exercise's program is chosen;
// nothing for program 0 (no program chosen), which leaves them as they are.
std::optional<int> codeForProgram(int program);

// The code of a wrong answer taken from alternative field `field` (2..5 for od2..od5) at
// training time: programs 4 and 5 have theirs fixed, the others use what the exercise stores
// (zefeltyp1..4, null counting as 0). Nothing for field 1 or out of range.
std::optional<int> codeOfAlternative(int program, int field, const std::array<QVariant, 4> &stored);

// The exercise editor's "Felrubrik": only for "Zerva Diagnos" and only on the wrong
// alternatives' columns (grid column 3 and on, counted from 1).
bool editorMenuEnabled(int program, int column);
struct ExerciseHeading {
    QString header;    // the column's new header
    QString textField; // "redrub3".."redrub6", empty when the column keeps nothing
    QString codeField; // "zefeltyp1".."zefeltyp4", likewise
    int code = 0;
};
ExerciseHeading exerciseHeading(int column, int code);

// The reading book-file window's "Felrubrik": only for the type "Diagnos", columns 3 and on.
bool bookMenuEnabled(const QString &exerciseType, int column);
struct BookHeading {
    QString header; // the grid's header cell
    int slot = -1;  // 0..2 for columns 3..5 of the record; -1 when nothing is stored
    QString stored; // the record's column heading (at most 20 characters)
    int code = 0;
};
BookHeading bookHeading(int column, int code);

enum class MenuFor { ExerciseEditor, BookFile };
// "Felrubrik" with its groups, each with its items in code order, and "Ta bort felrubrik".
// Each action carries its code as data; `chosen` gets the code.
QMenu *buildHeadingMenu(MenuFor kind, QWidget *parent, std::function<void(int code)> chosen);

} // namespace orvia::errortypes
