/*
 * Pins down the error types that a teacher can attach to wrong alternatives: the menus that offer
 * them, the headings and fields a choice leads to, and the answer flag each type sets. An integer
 * code ties these together. A menu item hands its code to a callback, the heading functions turn
 * column and code into text and storage place, and codeOfAlternative finds the code again when a
 * pupil trains. Code 0 stands for no error type throughout, and its heading is the plain "Fel
 * ord".
 */
#include "common/catalogue/catalogue.h"
#include "training/errortypes.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia;
namespace et = orvia::errortypes;

namespace {

// The menu as lines: a submenu's title, then its items indented.
QStringList outline(const QMenu *menu, const QString &indent = {})
{
    QStringList lines;
    for (const QAction *a : menu->actions()) {
        lines << indent + a->text();
        // A submenu's own items follow its title directly, two spaces further in, so the list
        // shows both order and nesting.
        if (a->menu())
            lines += outline(a->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(ErrorTypes, TheTwoSubmenus)
{
    std::unique_ptr<QMenu> editor(et::buildHeadingMenu(et::MenuFor::ExerciseEditor, nullptr, {}));
    EXPECT_EQ(editor->title(), QStringLiteral("Felrubrik"));
    // "Dubbelteckning" stands twice because a submenu and its first item share the text. The book
    // menu below lacks the "Övriga fel" group and writes the sound names in a shorter form.
    const QStringList editorLines{s("Ljudenliga feltyper"), s("  Förväxling"),
                                  s("  Utelämning"),        s("  Tillägg"),
                                  s("  Omkastning"),        s("Dubbelteckning"),
                                  s("  Dubbelteckning"),    s("  M-regeln"),
                                  s("  N-regeln"),          s("Ljudstridig stavning"),
                                  s("  Släktord"),          s("  tj/sj-ljudet"),
                                  s("  ng-ljudet"),         s("  j-ljudet"),
                                  s("  e/ä-ljudet"),        s("  o/å-ljudet"),
                                  s("  x/c/s-ljudet"),      s("  rd/rt/rn-ljudet"),
                                  s("Övriga fel"),          s("  Fel bokstav"),
                                  s("  Fel ord i fras"),    s("  Fel ordförståelse"),
                                  s("  Fel nonsensord"),    s("  Fel uträkning"),
                                  s("  Minnesfel"),         s("Ta bort felrubrik")};
    // Compared as a whole list, so a moved, added or renamed item fails as well as a lost one.
    EXPECT_EQ(outline(editor.get()), editorLines);

    QList<int> chosen;
    std::unique_ptr<QMenu> book(
        et::buildHeadingMenu(et::MenuFor::BookFile, nullptr, [&](int code) { chosen << code; }));
    const QStringList bookLines{s("Ljudenliga feltyper"),
                                s("  Förväxling"),
                                s("  Utelämning"),
                                s("  Tillägg"),
                                s("  Omkastning"),
                                s("Dubbelteckning"),
                                s("  Dubbelteckning"),
                                s("  M-regeln"),
                                s("  N-regeln"),
                                s("Ljudstridig stavning"),
                                s("  Släktord"),
                                s("  tj / sj"),
                                s("  ng"),
                                s("  j"),
                                s("  e-ä"),
                                s("  o-å"),
                                s("  x / c-s"),
                                s("  rd-rt-rn"),
                                s("Ta bort felrubrik")};
    EXPECT_EQ(outline(book.get()), bookLines);
    // Each item hands over its code.
    QMenu *soundFalse = book->actions()[2]->menu();
    // The third top entry is "Ljudstridig stavning" and its second item "tj / sj", which gives
    // 200. The last top entry, "Ta bort felrubrik", gives 0.
    soundFalse->actions()[1]->trigger();
    book->actions().last()->trigger();
    EXPECT_EQ(chosen, (QList<int>{200, 0}));
}

TEST(ErrorTypes, EveryAnswerFlagIsAFieldOfTheReadingAnswers)
{
    const catalogue::DatasetDef *answers = catalogue::findDataset(u"MinaZeSvarCDS");
    ASSERT_NE(answers, nullptr);
    QSet<QString> flags;
    for (const et::ErrorType &t : et::all()) {
        EXPECT_GE(answers->fieldIndex(t.answerFlag), 0) << t.answerFlag.toStdString();
        // Two types with the same flag would be indistinguishable in the stored answers.
        EXPECT_FALSE(flags.contains(t.answerFlag));
        flags.insert(t.answerFlag);
    }
    // Codes without a type of their own, here 0, -3 and 7, give an empty flag.
    const struct {
        int code;
        const char *flag;
    } cases[] = {{20, "mregeln"}, {1200, "ordforstaelse"}, {0, ""}, {-3, ""}, {7, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(et::answerFlag(c.code), s(c.flag)) << c.code;
    // The test is wider than having a flag: 7 categorises although no flag belongs to it above.
    EXPECT_TRUE(et::categorises(7));
    EXPECT_FALSE(et::categorises(0));
}

TEST(ErrorTypes, HeadingsInTheExerciseEditor)
{
    EXPECT_TRUE(et::editorMenuEnabled(3, 3));
    for (const auto &[program, column] :
         {std::pair{3, 2}, std::pair{3, 1}, std::pair{2, 5}, std::pair{4, 4}, std::pair{6, 3}})
        EXPECT_FALSE(et::editorMenuEnabled(program, column)) << program << " " << column;

    // The text goes to the redrub field with the column's own number and the code to the zefeltyp
    // field numbered two lower, so column 5 uses redrub5 and zefeltyp3.
    const struct {
        int column;
        int code;
        const char *header;
        const char *textField;
        const char *codeField;
        int stored;
    } cases[] = {
        {5, 20, "M-regeln", "redrub5", "zefeltyp3", 20},
        {5, 0, "Fel ord", "redrub5", "zefeltyp3", 0},
        {3, 200, "tj/sj-ljudet", "redrub3", "zefeltyp1", 200},
        {6, 1500, "Minnesfel", "redrub6", "zefeltyp4", 1500},
        {7, 10, "Dubbelteckning", "", "", 10}, // the header changes, nothing is stored
    };
    for (const auto &c : cases) {
        const et::ExerciseHeading h = et::exerciseHeading(c.column, c.code);
        EXPECT_EQ(h.header, s(c.header));
        EXPECT_EQ(h.textField, s(c.textField));
        EXPECT_EQ(h.codeField, s(c.codeField));
        EXPECT_EQ(h.code, c.stored);
    }
}

TEST(ErrorTypes, HeadingsInTheBookFileWindow)
{
    EXPECT_TRUE(et::bookMenuEnabled(QStringLiteral("Diagnos"), 4));
    EXPECT_FALSE(et::bookMenuEnabled(QStringLiteral("Diagnos"), 2));
    EXPECT_FALSE(et::bookMenuEnabled(QStringLiteral("Ord"), 4));

    // The slot counts from the first wrong alternative: column 3 is slot 0, column 4 slot 1 and
    // column 5 slot 2. Column 6 has no slot and gives -1.
    const struct {
        int column;
        int code;
        const char *header;
        int slot;
        int stored;
    } cases[] = {
        {4, 200, "tj / sj", 1, 200}, {3, 0, "Fel ord", 0, 0},    {5, 800, "rd-rt-rn", 2, 800},
        {6, 1, "Förväxling", -1, 1}, {4, 1100, "Fel ord", 1, 0}, // not offered in the book window
    };
    for (const auto &c : cases) {
        const et::BookHeading h = et::bookHeading(c.column, c.code);
        EXPECT_EQ(h.header, s(c.header)) << c.code;
        EXPECT_EQ(h.slot, c.slot);
        // Without a slot the header still changes on screen, but the text to store is empty.
        EXPECT_EQ(h.stored, c.slot < 0 ? QString() : s(c.header));
        EXPECT_EQ(h.code, c.stored);
    }
}

TEST(ErrorTypes, CodesOfPrograms)
{
    // Programs 4 and 5 have a fixed code of their own, and program 0 has no code at all, which
    // differs from code 0.
    const struct {
        int program;
        std::optional<int> code;
    } forProgram[] = {{0, std::nullopt}, {1, 0}, {2, 0}, {3, 0}, {4, 1100}, {5, 1200}, {6, 0}};
    for (const auto &c : forProgram)
        EXPECT_EQ(et::codeForProgram(c.program), c.code) << c.program;

    // Entries belong to fields 2 to 5 in order, so field 4 reads the third entry, 300, and field 3
    // reads the null one, which becomes 0. Programs 4 and 5 ignore the entries: field 2 gives 1100
    // in program 4, not 1. Fields outside 2 to 5 give no code in either kind of program.
    const std::array<QVariant, 4> stored{1, QVariant(), 300, 20};
    const struct {
        int program;
        int field;
        std::optional<int> code;
    } atTraining[] = {{3, 2, 1},    {3, 3, 0},    {3, 4, 300},          {6, 5, 20},
                      {4, 2, 1100}, {5, 5, 1200}, {3, 1, std::nullopt}, {4, 6, std::nullopt}};
    for (const auto &c : atTraining)
        EXPECT_EQ(et::codeOfAlternative(c.program, c.field, stored), c.code)
            << c.program << " " << c.field;
}
