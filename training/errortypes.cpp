/*
 * Keeps one fixed catalogue of error types and derives from it the menus, the column headings and
 * the answer flags. A menu action carries a code; the heading functions turn such a code and a
 * grid column into the header to show and the place to store it. Code 0 is not in the catalogue,
 * so a failed lookup and a removed heading take the same path. Apart from the catalogue, built
 * once, no state is kept between calls.
 */
#include "training/errortypes.h"

#include <QAction>
#include <QMenu>

namespace orvia::errortypes {

namespace {

const QString kMenuTitle = QStringLiteral("Felrubrik");
const QString kRemove = QStringLiteral("Ta bort felrubrik");
const QString kExerciseTypeDiagnos = QStringLiteral("Diagnos");
constexpr int kBookHeadingLength = 20;
constexpr int kDiagnosProgram = 3;
constexpr int kPhraseProgram = 4;
constexpr int kUnderstandingProgram = 5;
constexpr int kWrongWordInPhrase = 1100;
constexpr int kWrongUnderstanding = 1200;

// The headings contain Swedish letters and are decoded as UTF-8; the flags are plain ASCII, so
// Latin-1 is enough.
ErrorType type(int code, Group group, const char *editor, const char *book, const char *flag)
{
    return {code, group, QString::fromUtf8(editor), QString::fromUtf8(book),
            QString::fromLatin1(flag)};
}

} // namespace

// Built at the first call and kept for the rest of the run, so the pointers find() returns stay
// valid. The order here is also the item order within each menu group.
const QList<ErrorType> &all()
{
    using G = Group;
    static const QList<ErrorType> types{
        type(1, G::SoundTrue, "Förväxling", "Förväxling", "forvaxling"),
        type(2, G::SoundTrue, "Utelämning", "Utelämning", "utelamning"),
        type(3, G::SoundTrue, "Tillägg", "Tillägg", "tillagg"),
        type(4, G::SoundTrue, "Omkastning", "Omkastning", "omkastning"),
        type(10, G::DoubleConsonant, "Dubbelteckning", "Dubbelteckning", "dubbelteckning"),
        type(20, G::DoubleConsonant, "M-regeln", "M-regeln", "mregeln"),
        type(30, G::DoubleConsonant, "N-regeln", "N-regeln", "nregeln"),
        type(100, G::SoundFalse, "Släktord", "Släktord", "slaktord"),
        type(200, G::SoundFalse, "tj/sj-ljudet", "tj / sj", "tjsjljudet"),
        type(300, G::SoundFalse, "ng-ljudet", "ng", "ngljudet"),
        type(400, G::SoundFalse, "j-ljudet", "j", "jljudet"),
        type(500, G::SoundFalse, "e/ä-ljudet", "e-ä", "eaeljudet"),
        type(600, G::SoundFalse, "o/å-ljudet", "o-å", "oaaljudet"),
        type(700, G::SoundFalse, "x/c/s-ljudet", "x / c-s", "xcsljudet"),
        type(800, G::SoundFalse, "rd/rt/rn-ljudet", "rd-rt-rn", "rdrtrnljudet"),
        type(1000, G::Other, "Fel bokstav", "", "felbokstav"),
        type(kWrongWordInPhrase, G::Other, "Fel ord i fras", "", "felifras"),
        type(kWrongUnderstanding, G::Other, "Fel ordförståelse", "", "ordforstaelse"),
        type(1300, G::Other, "Fel nonsensord", "", "felnonsens"),
        type(1400, G::Other, "Fel uträkning", "", "felutrakning"),
        type(1500, G::Other, "Minnesfel", "", "minnesfel"),
    };
    return types;
}

const ErrorType *find(int code)
{
    for (const ErrorType &t : all()) {
        if (t.code == code)
            return &t;
    }
    return nullptr;
}

QString groupTitle(Group group)
{
    switch (group) {
    case Group::SoundTrue:
        return QStringLiteral("Ljudenliga feltyper");
    case Group::DoubleConsonant:
        return QStringLiteral("Dubbelteckning");
    case Group::SoundFalse:
        return QStringLiteral("Ljudstridig stavning");
    case Group::Other:
        return QStringLiteral("Övriga fel");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString removedHeading()
{
    return QStringLiteral("Fel ord");
}

// Code 300 gives "ngljudet"; 0 and an unlisted code such as 900 both give an empty string.
QString answerFlag(int code)
{
    if (!categorises(code))
        return {};
    const ErrorType *t = find(code);
    return t ? t->answerFlag : QString();
}

// Programs 1, 2, 3 and 6 yield an explicit 0, which differs from the empty result. Callers must
// test the optional itself, not whether the number is zero.
std::optional<int> codeForProgram(int program)
{
    switch (program) {
    case 1:
    case 2:
    case kDiagnosProgram:
    case 6:
        return kRemovedCode;
    case kPhraseProgram:
        return kWrongWordInPhrase;
    case kUnderstandingProgram:
        return kWrongUnderstanding;
    default:
        return std::nullopt;
    }
}

std::optional<int> codeOfAlternative(int program, int field, const std::array<QVariant, 4> &stored)
{
    // Checked before the program, so field 1 gives nothing even in programs 4 and 5. It also keeps
    // the index below within 0..3: field 2 reads stored[0], field 5 reads stored[3].
    if (field < 2 || field > 5)
        return std::nullopt;
    if (program == kPhraseProgram || program == kUnderstandingProgram)
        return codeForProgram(program);
    const QVariant &code = stored[field - 2];
    return code.isNull() ? 0 : code.toInt();
}

bool editorMenuEnabled(int program, int column)
{
    return program == kDiagnosProgram && column >= 3;
}

// Column 4 with code 300 gives the header "ng-ljudet", stored in redrub4 and zefeltyp2. An unknown
// code is replaced by 0 together with its heading, so the two cannot disagree.
ExerciseHeading exerciseHeading(int column, int code)
{
    ExerciseHeading h;
    const ErrorType *t = find(code);
    h.header = t ? t->editorHeading : removedHeading();
    h.code = t ? code : kRemovedCode;
    // The menu is enabled for columns past 6 as well; those get a header and a code but empty
    // field names.
    if (column >= 3 && column <= 6) {
        h.textField = QStringLiteral("redrub%1").arg(column);
        h.codeField = QStringLiteral("zefeltyp%1").arg(column - 2);
    }
    return h;
}

bool bookMenuEnabled(const QString &exerciseType, int column)
{
    return exerciseType == kExerciseTypeDiagnos && column >= 3;
}

BookHeading bookHeading(int column, int code)
{
    BookHeading h;
    const ErrorType *t = find(code);
    // Code 1000 is in the catalogue but has no book heading, so here it counts as removed and
    // yields code 0.
    const bool offered = t && !t->bookHeading.isEmpty();
    h.header = offered ? t->bookHeading : removedHeading();
    h.code = offered ? code : kRemovedCode;
    if (column >= 3 && column <= 5) {
        h.slot = column - 3;
        // Only the stored copy is cut; the header shown stays whole.
        h.stored = h.header.left(kBookHeadingLength);
    }
    return h;
}

// The menu belongs to the parent, if one is given; otherwise the caller must delete it.
QMenu *buildHeadingMenu(MenuFor kind, QWidget *parent, std::function<void(int code)> chosen)
{
    auto *menu = new QMenu(kMenuTitle, parent);
    menu->setObjectName(QStringLiteral("Felrubrik"));
    const bool editor = kind == MenuFor::ExerciseEditor;
    const auto add = [&](QMenu *to, const QString &text, int code) {
        QAction *action = to->addAction(text);
        action->setData(code);
        // The callback and code are captured by value because they are used long after this
        // function returns. With the menu as context object, the connection ends when the menu is
        // destroyed.
        QObject::connect(action, &QAction::triggered, menu, [chosen, code] {
            if (chosen)
                chosen(code);
        });
    };
    for (Group group :
         {Group::SoundTrue, Group::DoubleConsonant, Group::SoundFalse, Group::Other}) {
        // The submenu is made at its first item, so a group with nothing to offer leaves no empty
        // entry. For the book file that drops the whole group of other errors, since none of them
        // has a book heading.
        QMenu *sub = nullptr;
        for (const ErrorType &t : all()) {
            const QString heading = editor ? t.editorHeading : t.bookHeading;
            if (t.group != group || heading.isEmpty())
                continue;
            if (!sub)
                sub = menu->addMenu(groupTitle(group));
            add(sub, heading, t.code);
        }
    }
    add(menu, kRemove, kRemovedCode);
    return menu;
}

} // namespace orvia::errortypes
