// The exercise editor's rules on the data module, with the server's tables in memory.
#include "common/soundcontainer.h"
#include "platform/ui/styledgrid.h"
#include "teacher/editor/editortexts.h"
#include "teacher/editor/tredovnframe.h"
#include "teacherworld.h"
#include "training/recordings/soundnames.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;
namespace t = texts::editor;

namespace {

// Fixture built anew in each test, or in each case of a loop, so edits never carry over. It holds
// an exercise of program 1 with three words and one of program 3 with two. The page keeps pointers
// into world and is declared after it, so it is destroyed first, while the module, dialogs and
// recordings still exist. The callbacks capture this, so an Editor must stay where it was built.
struct Editor {
    orvia::testing::TeacherWorld world;
    int spelling = 0;
    int diagnosis = 0;
    std::unique_ptr<TRedOvnFrame> page;
    // Filled by the recordWord and showExercise callbacks, so a test can read what the page asked
    // for without a recorder or a player window.
    QStringList recorded;
    QList<int> shown;

    Editor()
    {
        spelling = world.addExercise({{"rubrik", "Katter"},
                                      {"program", 1},
                                      {"niva", 2},
                                      {"redrub1", "Rätt svar"},
                                      {"redrub2", "Del 1"}});
        // The texts land in helord, od1_ratt and od2_alt1 in that order, which the grid shows as
        // columns 1, 2 and 3. Here "katt" is the whole word and "ka" and "tt" are its parts.
        world.addWord(spelling, {"katt", "ka", "tt"});
        world.addWord(spelling, {"skola", "sko", "la"});
        world.addWord(spelling, {"hus", "hus"});
        // An imported reading exercise that keeps text in its first column.
        diagnosis = world.addExercise({{"rubrik", "Diagnos"},
                                       {"program", 3},
                                       {"niva", 1},
                                       {"redrub2", "Rätt svar"},
                                       {"zefeltyp1", 1}});
        world.addWord(diagnosis, {"och", "och", "ock"});
        world.addWord(diagnosis, {"att", "att", "at"});

        TRedOvnFrame::Dependencies d;
        d.module = &world.module;
        d.dialogs = &world.dialogs;
        d.recordings = &world.recordings;
        d.speak = [this](const QString &text) { world.spoken << text; };
        // Read at each call, not copied, so a test can turn speech off after the page has opened.
        d.synthesisOn = [this] { return world.speechOn; };
        d.recordWord = [this](const QString &word) { recorded << word; };
        d.organisation = [] { return QStringLiteral("Orvia skola"); };
        d.userName = [] { return QStringLiteral("Lena Lärare"); };
        d.showExercise = [this](int ovnid) { shown << ovnid; };
        page = std::make_unique<TRedOvnFrame>(d);
        page->resize(1200, 700);
        // Comes last: the exercises and words are already stored and the callbacks set, so the
        // page opens on the first exercise with its words.
        page->openPage();
    }

    Dataset *exercises() { return world.module.dataset(u"RedOvnCDS"); }
    Dataset *words() { return world.module.dataset(u"RedOrdlistaCDS"); }
    // findChild gives null when no child has both this name and this type. Callers use the result
    // directly, so the names and types asked for must match those of the page.
    template <typename T> T *child(const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    QAction *menuAction(const char *name) { return child<QAction>(name); }
    // As the teacher does: a click on the row, then the mouse is released.
    void select(int ovnid)
    {
        // Moves the shared dataset to the row, which is what the page reads in exerciseChosen(). A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(exercises()->locate(u"ovnid", ovnid));
        page->exerciseChosen();
    }
    // Collects one field over the words of the current exercise, in list order and including
    // changes not yet saved. Rows count from 0 here, while moveTo() counts from 1.
    QStringList column(const char *field)
    {
        QStringList values;
        const int f = words()->fieldIndex(QString::fromLatin1(field));
        for (int r = 0; r < words()->recordCount(); ++r)
            values << words()->valueAt(r, f).toString();
        return values;
    }
    QString header(int column)
    {
        return page->wordGrid()->model()->headerData(column, Qt::Horizontal).toString();
    }
};

} // namespace

TEST(ExerciseEditor, OpeningShowsTheFirstExerciseLaidOutWithItsWords)
{
    Editor e;
    EXPECT_EQ(e.child<QLabel>("AntOvnLab")->text(), QStringLiteral("2"));
    EXPECT_EQ(e.exercises()->state(), Dataset::State::Edit);
    ASSERT_TRUE(e.words()->isOpen());
    EXPECT_EQ(e.child<QLabel>("AntOrdLabel")->text(), QStringLiteral("3"));
    ui::StyledGrid *grid = e.page->wordGrid();
    QStringList labels;
    // The first two words are labelled T1 and T2 and the numbering then starts over, so the third
    // word is "1". By the same rule the row with index 12 is labelled "11".
    for (int r = 0; r < 3; ++r)
        labels << grid->cellText(grid->model()->index(r, 0));
    EXPECT_EQ(labels, (QStringList{"T1", "T2", "1"}));
    EXPECT_EQ(e.header(1), QStringLiteral("Rätt svar"));
    EXPECT_EQ(grid->headerColour(1), QColor(0, 255, 0));
    for (const char *name :
         {"NyttOrdBtn", "SparaOvnBtn", "RaderaOvnBtn", "VisaOvnBtn", "RaderaOrdBtn", "NyOvnBtn"})
        EXPECT_TRUE(e.child<QWidget>(name)->isEnabled()) << name;
    // No book windows yet: their buttons wait for them.
    EXPECT_FALSE(e.child<QPushButton>("ImportVKBtn")->isEnabled());
    int opened = 0;
    // The first callback belongs to ImportVKBtn. The second is left empty, since this test only
    // presses the first button.
    e.page->setBookWindows([&] { ++opened; }, {});
    ASSERT_TRUE(e.child<QPushButton>("ImportVKBtn")->isEnabled());
    QTest::mouseClick(e.child<QPushButton>("ImportVKBtn"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(e.menuAction("MarkeraBlock")->isChecked());
    // Block marking is the mode the page starts in. The grid's own edit triggers are off in it, so
    // a click marks a cell and does not open an editor.
    EXPECT_EQ(e.page->wordGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Selecting an imported "Zerva Diagnos" exercise used to empty every whole word.
TEST(ExerciseEditor, OnlyAnExplicitChangeOfProgramClearsTheWholeWords)
{
    Editor e;
    e.select(e.diagnosis);
    ASSERT_EQ(e.column("helord"), (QStringList{"och", "att"}));
    // Equal texts alone would not prove that nothing was written. A count of 0 shows that laying
    // out the exercise left no pending change in its words.
    EXPECT_EQ(e.words()->changeCount(), 0);
    EXPECT_TRUE(e.page->wordGrid()->isColumnReadOnly(1));
    EXPECT_TRUE(e.page->wordGrid()->isColumnHidden(7));
    EXPECT_EQ(e.page->wordGrid()->headerColour(2), QColor(0, 255, 0));

    // The same program again rewrites nothing.
    e.exercises()->setText(u"redrub3", QStringLiteral("Egen rubrik"));
    // The exercise already has program 3, so this choice is no change. Writing the standard
    // headings again would replace "Egen rubrik", and clearing would empty "och" and "att".
    e.page->ProgComboDropUp(3);
    EXPECT_EQ(e.exercises()->text(u"redrub3"), QStringLiteral("Egen rubrik"));
    EXPECT_EQ(e.exercises()->integer(u"zefeltyp1"), 1);
    EXPECT_EQ(e.words()->changeCount(), 0);

    // The spelling exercise turned into a diagnosis: warned first, then the whole words go.
    e.select(e.spelling);
    // Forgets earlier messages, so that the warning can be compared as the only text shown.
    e.world.dialogs.clear();
    // Opening the list is enough to bring the warning, before any program is picked. The change
    // itself is then made by calling ProgComboDropUp() directly.
    e.child<ProgramCombo>("ProgCombo")->showPopup();
    e.child<ProgramCombo>("ProgCombo")->hidePopup();
    EXPECT_EQ(e.world.dialogs.texts(), QStringList{t::programWarning});
    e.page->ProgComboDropUp(3);
    EXPECT_EQ(e.column("helord"), (QStringList{"", "", ""}));
    EXPECT_EQ(e.exercises()->integer(u"program"), 3);
    EXPECT_EQ(e.header(1), QStringLiteral("-"));
    EXPECT_EQ(e.header(3), QStringLiteral("Fel ord"));
    // An invalid QColor means the heading has no colour of its own: column 1 no longer holds the
    // right answer.
    EXPECT_EQ(e.page->wordGrid()->headerColour(1), QColor());
    // Until here the whole words are empty only in the client's dataset. Saving sends them on, and
    // the loop below reads the server's table itself.
    e.page->SparaOvnBtnClick();
    const int helord = dataset::fieldIndex(e.world.words.table.fields, u"helord");
    for (const auto &r : e.world.words.table.records) {
        // The table holds the words of both exercises. Without this filter "och" and "att" of the
        // diagnosis, which keep their text, would fail the check.
        if (r.values[dataset::fieldIndex(e.world.words.table.fields, u"ovnid")] == e.spelling) {
            EXPECT_EQ(r.values[helord].toString(), QString());
        }
    }
}

TEST(ExerciseEditor, EachProgramWritesItsHeadingsCodesAndGrid)
{
    // One row of expected results per program. code is what both zefeltyp1 and zefeltyp4 must
    // hold, and lime is the number of the column with the coloured heading, 0 for neither. Program
    // 4, for example, has lime 2, so heading 1 must have no colour and heading 2 must have one.
    struct Case {
        int program;
        const char *redrub1, *redrub2, *redrub3, *redrub7;
        int code;
        bool column1ReadOnly, columns7to9Hidden;
        int lime;
    };
    const Case cases[] = {
        {1, "Rätt svar", "Del 1", "Del 2", "Del 6", 0, false, false, 1},
        {2, "-", "Ord 1", "Ord 2", "", 0, true, true, 0},
        {4, "Fras som visas", "Rätt svar", "Fel alt.", "", 1100, false, true, 2},
        {5, "Ord som visas", "Rätt svar", "Fel alt.", "", 1200, false, true, 2},
        {6, "Uppgift som visas", "Rätt svar", "Fel alt.", "", 0, false, true, 2},
    };
    for (const Case &c : cases) {
        // A fresh page for each case, starting from the diagnosis. Program 3 is not in the table,
        // so every case is a real change of program and must write its headings and codes.
        Editor e;
        e.select(e.diagnosis);
        e.page->ProgComboDropUp(c.program);
        Dataset *ex = e.exercises();
        // Adds the program number to any failure below, which would otherwise not tell which case
        // it came from.
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ex->integer(u"program"), c.program);
        EXPECT_EQ(ex->text(u"redrub1"), QString::fromUtf8(c.redrub1));
        EXPECT_EQ(ex->text(u"redrub2"), QString::fromUtf8(c.redrub2));
        EXPECT_EQ(ex->text(u"redrub3"), QString::fromUtf8(c.redrub3));
        EXPECT_EQ(ex->text(u"redrub7"), QString::fromUtf8(c.redrub7));
        for (const char16_t *f : {u"zefeltyp1", u"zefeltyp4"})
            EXPECT_EQ(ex->integer(f), c.code);
        ui::StyledGrid *grid = e.page->wordGrid();
        EXPECT_EQ(grid->isColumnReadOnly(1), c.column1ReadOnly);
        // Column 8 stands for the group 7 to 9, which is shown or hidden together.
        EXPECT_EQ(grid->isColumnHidden(8), c.columns7to9Hidden);
        EXPECT_EQ(grid->headerColour(1).isValid(), c.lime == 1);
        EXPECT_EQ(grid->headerColour(2).isValid(), c.lime == 2);
        EXPECT_EQ(e.header(1), QString::fromUtf8(c.redrub1));
        EXPECT_EQ(e.menuAction("FyllHelord")->isEnabled(), c.program == 1);
    }
    // "Ej spec." keeps every heading and code and shows all nine columns.
    Editor e;
    e.select(e.diagnosis);
    e.page->ProgComboDropUp(0);
    EXPECT_EQ(e.exercises()->integer(u"program"), 0);
    EXPECT_EQ(e.exercises()->text(u"redrub2"), QStringLiteral("Rätt svar"));
    EXPECT_EQ(e.exercises()->integer(u"zefeltyp1"), 1);
    EXPECT_FALSE(e.page->wordGrid()->isColumnHidden(9));
    EXPECT_EQ(e.column("helord"), (QStringList{"och", "att"}));
}

TEST(ExerciseEditor, TheLevelBoxKeepsALevelFromOneToNine)
{
    Editor e;
    auto *level = e.child<QLineEdit>("NivaDBEdit");
    // Each text typed over the whole box, as a teacher does after a click selects it.
    for (const auto &[typed, shown] : {std::pair{"0", "1"}, {"12", "9"}, {"", "1"}, {"7", "7"}}) {
        // With all text selected the first key replaces the old value. Otherwise the digits would
        // be added to the level left by the round before.
        level->selectAll();
        // keyClicks() sends no key for an empty text, so that case removes the selection with
        // Backspace instead.
        if (*typed)
            QTest::keyClicks(level, QString::fromLatin1(typed));
        else
            QTest::keyClick(level, Qt::Key_Backspace);
        EXPECT_EQ(level->text(), QString::fromLatin1(shown)) << typed;
        // The dataset must follow at once, with no save in between. For "12" the box corrects
        // itself to 9, and niva has to be 9 too, not the 12 that was typed.
        EXPECT_EQ(e.exercises()->integer(u"niva"), QString::fromLatin1(shown).toInt()) << typed;
    }
    // Letters never reach the box, so nothing can fail to convert.
    QTest::keyClicks(level, QStringLiteral("x"));
    EXPECT_EQ(level->text(), QStringLiteral("7"));
    EXPECT_TRUE(e.world.dialogs.shown().isEmpty());
}

TEST(ExerciseEditor, FillingWholeWordsJoinsThePartsCutToTheField)
{
    Editor e;
    // The server refuses a whole word longer than its field.
    e.world.words.refuse = [&](const dataset::Record &r) {
        const int f = dataset::fieldIndex(e.world.words.table.fields, u"helord");
        return r.values[f].toString().size() > 160 ? QStringLiteral("helord för lång") : QString();
    };
    // Counts from 1, so this is the third word, "hus", found as whole[2] further down.
    e.words()->moveTo(3);
    e.words()->edit();
    QStringList parts;
    for (const char16_t *f :
         {u"od1_ratt", u"od2_alt1", u"od3_alt2", u"od4_alt3", u"od5", u"od6", u"od7", u"od8"}) {
        // The size is taken before the part is added, so the parts are 60 times "a", then "b", up
        // to "h". Distinct letters reveal a wrong order or a skipped part when they are joined.
        parts << QString(60, QChar(char16_t(u'a' + parts.size())));
        e.words()->setText(f, parts.last());
    }
    // Posted before the menu is used, so the filling works on the finished row and not on one
    // still being edited.
    e.words()->post();
    ASSERT_TRUE(e.menuAction("FyllHelord")->isEnabled());
    e.menuAction("FyllHelord")->trigger();
    const QStringList whole = e.column("helord");
    EXPECT_EQ(whole[0], QStringLiteral("katt"));
    EXPECT_EQ(whole[1], QStringLiteral("skola"));
    // Eight parts of 60 make 480 characters. Cut to 160 they leave all of the "a" and "b" parts
    // and 40 of the "c" part.
    EXPECT_EQ(whole[2], parts.join(QString()).left(160));
    e.page->SparaOvnBtnClick();
    // No pending change and no message together show that the server took every row. One character
    // over 160 would have been refused by the rule set above.
    EXPECT_EQ(e.words()->changeCount(), 0);
    EXPECT_TRUE(e.world.dialogs.shown().isEmpty())
        << e.world.dialogs.texts().join(u'|').toStdString();
}

// The server's refusal used to vanish; now the teacher reads it and sees the stored row again.
TEST(ExerciseEditor, ARefusedChangeIsShownAndTheRowReloaded)
{
    Editor e;
    // A non-empty answer refuses the row and its text is the reason, while an empty one accepts
    // it. Only modified rows are refused here.
    e.world.exercises.refuse = [](const dataset::Record &r) {
        return r.state == dataset::RowState::Modified ? QStringLiteral("Ämnet finns inte.")
                                                      : QString();
    };
    e.exercises()->setInteger(u"bokamneid", 99);
    e.page->SparaOvnBtnClick();
    ASSERT_EQ(e.world.dialogs.texts(),
              QStringList{t::changeRefused(QStringLiteral("Ämnet finns inte."))});
    // The exercise was stored without a bokamneid, so null is the server's value coming back in
    // place of the refused 99.
    EXPECT_TRUE(e.exercises()->isNull(u"bokamneid"));
    EXPECT_EQ(e.exercises()->changeCount(), 0);
}

TEST(ExerciseEditor, WordsAreAddedLabelledAndDeletedAfterTheQuestion)
{
    Editor e;
    e.select(e.diagnosis);
    QTest::mouseClick(e.child<QPushButton>("NyttOrdBtn"), Qt::LeftButton);
    EXPECT_EQ(e.words()->recordCount(), 3);
    EXPECT_GT(e.words()->integer(u"ordid"), 0); // applied at once
    EXPECT_EQ(e.words()->integer(u"ovnid"), e.diagnosis);
    EXPECT_EQ(e.page->wordGrid()->currentIndex().column(), 1);
    e.menuAction("Skapa10nyavningsord1")->trigger();
    EXPECT_EQ(e.child<QLabel>("AntOrdLabel")->text(), QStringLiteral("13"));
    // Five words were stored from the start, three and two. The single new word and the ten from
    // the menu add 11, all in the server's table before any save.
    EXPECT_EQ(e.world.words.table.records.size(), 5 + 11);
    ui::StyledGrid *grid = e.page->wordGrid();
    EXPECT_EQ(grid->cellText(grid->model()->index(12, 0)), QStringLiteral("11"));

    // The third word, labelled "1" after T1 and T2. The question must name that label and not the
    // row number.
    e.words()->moveTo(3);
    e.world.dialogs.answerNext(false);
    e.page->RaderaOrdBtnClick();
    EXPECT_EQ(e.world.dialogs.texts().last(), t::deleteWordQuestion(QStringLiteral("1")));
    EXPECT_EQ(e.words()->recordCount(), 13);
    while (!e.words()->isEmpty()) {
        // Each deletion asks its own question, so a yes is set before every press. Without it the
        // row could stay and the loop would not end.
        e.world.dialogs.answerNext(true);
        e.page->RaderaOrdBtnClick();
    }
    EXPECT_FALSE(e.child<QPushButton>("RaderaOrdBtn")->isEnabled());
    EXPECT_FALSE(e.menuAction("Redigera")->isEnabled());
    EXPECT_TRUE(e.menuAction("MarkeraBlock")->isChecked());
    e.page->SparaOvnBtnClick();
    int left = 0;
    // The comparison adds 1 for each stored word of the diagnosis. The words of the spelling
    // exercise stay in the table and must not be counted.
    for (const auto &r : e.world.words.table.records)
        left += r.values[dataset::fieldIndex(e.world.words.table.fields, u"ovnid")] == e.diagnosis;
    EXPECT_EQ(left, 0);
}

TEST(ExerciseEditor, ANewExerciseIsSavedAtOnceAndDeletingTheLastClosesTheList)
{
    Editor e;
    QTest::mouseClick(e.child<QPushButton>("NyOvnBtn"), Qt::LeftButton);
    Dataset *ex = e.exercises();
    EXPECT_EQ(ex->recordCount(), 3);
    // A positive key shows that the server has stored the row. One that is only posted locally has
    // a negative key.
    EXPECT_GT(ex->integer(u"ovnid"), 0);
    EXPECT_EQ(ex->text(u"rubrik"), QStringLiteral("Ny övning"));
    EXPECT_EQ(ex->text(u"skapadav"), QStringLiteral("Lena Lärare"));
    EXPECT_EQ(ex->text(u"orgmarkning"), QStringLiteral("Orvia skola"));
    EXPECT_EQ(ex->integer(u"niva"), 1);
    EXPECT_EQ(ex->state(), Dataset::State::Edit);
    EXPECT_TRUE(e.words()->isOpen());
    EXPECT_TRUE(e.words()->isEmpty());
    EXPECT_TRUE(e.child<QPushButton>("VisaOvnBtn")->isEnabled());
    QTest::mouseClick(e.child<QPushButton>("VisaOvnBtn"), Qt::LeftButton);
    EXPECT_EQ(e.shown, QList<int>{ex->integer(u"ovnid")});

    e.world.dialogs.answerNext(false);
    e.page->RaderaOvnBtnClick();
    EXPECT_EQ(ex->recordCount(), 3);
    // Two exercises from the fixture and the new one, so the third round deletes the last and
    // leaves the list closed, not just empty.
    for (int i = 0; i < 3; ++i) {
        e.world.dialogs.answerNext(true);
        e.page->RaderaOvnBtnClick();
    }
    // Text 0 is the question answered no and text 1 the first one answered yes. Both concern "Ny
    // övning", since the refused deletion left it current.
    EXPECT_EQ(e.world.dialogs.texts()[1], t::deleteExerciseQuestion(QStringLiteral("Ny övning")));
    EXPECT_FALSE(ex->isOpen());
    EXPECT_TRUE(e.world.exercises.table.records.isEmpty());
    EXPECT_FALSE(e.child<QPushButton>("NyttOrdBtn")->isEnabled());
    EXPECT_FALSE(e.child<QPushButton>("RaderaOvnBtn")->isEnabled());
}

TEST(ExerciseEditor, AnotherExerciseSavesTheWordsLeftAndAnUnsavedOneDisablesTheButtons)
{
    Editor e;
    e.words()->moveTo(1);
    e.words()->edit();
    // Left in edit state on purpose, neither posted nor saved. Choosing another exercise has to do
    // both before the word list is replaced.
    e.words()->setText(u"od2_alt1", QStringLiteral("x"));
    e.select(e.diagnosis);
    const int f = dataset::fieldIndex(e.world.words.table.fields, u"od2_alt1");
    EXPECT_EQ(e.world.words.table.records[0].values[f].toString(), QStringLiteral("x"));
    EXPECT_EQ(e.words()->recordCount(), 2);
    EXPECT_EQ(e.exercises()->state(), Dataset::State::Edit);

    e.exercises()->append(); // posted but not applied: a temporary key
    e.exercises()->post();
    // Leaves the new row and comes back to it, so the page meets it as the current exercise while
    // its key is still temporary.
    e.exercises()->first();
    e.exercises()->last();
    EXPECT_LT(e.exercises()->integer(u"ovnid"), 0);
    for (const char *name : {"NyttOrdBtn", "SparaOvnBtn", "RaderaOvnBtn", "VisaOvnBtn"})
        EXPECT_FALSE(e.child<QWidget>(name)->isEnabled()) << name;
}

TEST(ExerciseEditor, TheFilterSendsTheTextAsItIsAndRemovingItListsAll)
{
    Editor e;
    auto *filter = e.child<QLineEdit>("RubrikEdit");
    QTest::keyClicks(filter, QStringLiteral("1_0%"));
    EXPECT_TRUE(e.child<QToolButton>("FiltreraBtn")->isEnabled());
    QTest::keyClick(filter, Qt::Key_Return);
    // Finds the value last sent to the server under this name. A missing parameter gives an empty
    // text, which matches neither expected value, so the test fails then too.
    auto param = [&] {
        for (const dataset::Param &p : e.world.exercises.lastParams) {
            if (p.name == u"RUBURVAL")
                return p.value.toString();
        }
        return QString();
    };
    // The typed 1_0% is put between two percent signs with nothing escaped, hence the two at the
    // end. Its own _ and % therefore act as wildcards in a LIKE search.
    EXPECT_EQ(param(), QStringLiteral("%1_0%%"));
    QTest::mouseClick(e.child<QToolButton>("TabortFilterBtn"), Qt::LeftButton);
    EXPECT_EQ(param(), QStringLiteral("%"));
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_FALSE(e.child<QToolButton>("TabortFilterBtn")->isEnabled());
    EXPECT_TRUE(e.words()->isOpen());
}

TEST(ExerciseEditor, ErrorTypeHeadingsOnlyOnTheWrongAlternativesOfADiagnosis)
{
    Editor e;
    ui::StyledGrid *grid = e.page->wordGrid();
    grid->setCurrentIndex(grid->model()->index(0, 5));
    EXPECT_FALSE(e.page->errorHeadingMenu()->isEnabled()); // program 1
    e.select(e.diagnosis);
    // Column 2 holds the right answer, which has no error type. The menu depends on both the
    // program and the current column, so each is tried by itself.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    EXPECT_FALSE(e.page->errorHeadingMenu()->isEnabled());
    grid->setCurrentIndex(grid->model()->index(0, 5));
    ASSERT_TRUE(e.page->errorHeadingMenu()->isEnabled());
    e.page->errorHeadingChosen(20);
    EXPECT_EQ(e.header(5), QStringLiteral("M-regeln"));
    EXPECT_EQ(e.exercises()->text(u"redrub5"), QStringLiteral("M-regeln"));
    // The grid column and the code field are numbered differently: column 5 has its heading in
    // redrub5 but its code in zefeltyp3.
    EXPECT_EQ(e.exercises()->integer(u"zefeltyp3"), 20);
    // Choosing 0 takes the error type away: the heading goes back to the standard "Fel ord" and
    // the code to 0.
    e.page->errorHeadingChosen(0);
    EXPECT_EQ(e.header(5), QStringLiteral("Fel ord"));
    EXPECT_EQ(e.exercises()->integer(u"zefeltyp3"), 0);
}

TEST(ExerciseEditor, AWordsSoundFollowsTheCellClicked)
{
    Editor e;
    const QString container = soundContainerOf(7);
    // Only "sko" has a recording, so the play button can tell it from "katt", while recording and
    // speaking need just a text.
    e.world.recordings.existing.insert(container + QStringLiteral("/sko.wav"));
    auto *rec = e.child<QToolButton>("RecBtn");
    auto *play = e.child<QToolButton>("PlayBtn");
    // Row and column count from 0 and column 0 is the label. Row 1 is "skola", and its column 2 is
    // the first part, "sko".
    e.page->wordCellClicked(1, 2);
    EXPECT_EQ(e.page->wordLabel()->text(), QStringLiteral("sko"));
    EXPECT_TRUE(rec->isEnabled());
    EXPECT_TRUE(play->isEnabled());
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(e.child<QToolButton>("PlayTTSBtn"), Qt::LeftButton);
    QTest::mouseClick(rec, Qt::LeftButton);
    EXPECT_EQ(e.world.recordings.played, QStringList{container + QStringLiteral("/sko.wav")});
    EXPECT_EQ(e.world.spoken, QStringList{QStringLiteral("sko")});
    EXPECT_EQ(e.recorded, QStringList{QStringLiteral("sko")});

    e.page->wordCellClicked(0, 1); // "katt": no recording
    EXPECT_FALSE(play->isEnabled());
    e.page->wordCellClicked(0, 5); // empty
    EXPECT_TRUE(e.page->wordLabel()->text().isEmpty());
    EXPECT_FALSE(rec->isEnabled());

    // With speech synthesis off the speak button stays off for the next word list.
    e.world.speechOn = false;
    // The speech setting is looked at when the words of an exercise are shown, so another exercise
    // is chosen after it is turned off.
    e.select(e.diagnosis);
    EXPECT_FALSE(e.child<QToolButton>("PlayTTSBtn")->isEnabled());
}

TEST(ExerciseEditor, ANewExerciseLeavesNoSoundButtonsOfThePreviousWord)
{
    Editor e;
    e.world.recordings.existing.insert(soundContainerOf(7) + QStringLiteral("/sko.wav"));
    e.page->wordCellClicked(1, 2);
    // Makes sure the button was on first. Otherwise the checks at the end would pass even if
    // nothing had been reset.
    ASSERT_TRUE(e.child<QToolButton>("PlayBtn")->isEnabled());
    QTest::mouseClick(e.child<QPushButton>("NyOvnBtn"), Qt::LeftButton);
    EXPECT_TRUE(e.page->wordLabel()->text().isEmpty());
    EXPECT_FALSE(e.child<QToolButton>("RecBtn")->isEnabled());
    EXPECT_FALSE(e.child<QToolButton>("PlayBtn")->isEnabled());
}

TEST(ExerciseEditor, TheGridSaysItsModeAndADoubleClickInBlockMarkingStartsTyping)
{
    Editor e;
    e.page->show();
    // The clicks below need real cell positions and keyboard focus, which a window has only once
    // it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.page.get()));
    e.select(e.spelling);
    ui::StyledGrid *grid = e.page->wordGrid();
    EXPECT_EQ(e.page->wordModeHint()->text(), t::blockModeHint);
    const QModelIndex cell = grid->model()->index(1, 2);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(e.page->editing());
    EXPECT_EQ(e.page->wordModeHint()->text(), t::editModeHint);
    // The grid creates the cell editor itself and gives it no name to search for, so it is fetched
    // as the widget that has the focus.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    EXPECT_EQ(editor->text(), QStringLiteral("sko"));
    editor->setText(QStringLiteral("sku"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt commits a cell editor after Return through the event loop, so the model may not have the
    // new text at once. The wait ends as soon as it does.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return grid->model()->index(1, 2).data().toString() == QStringLiteral("sku"); },
        2000));
}

TEST(ExerciseEditor, AnEmptyGridGivesItsMenuToARightClickAndTheHintToALeftClick)
{
    Editor e;
    e.page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.page.get()));
    QTest::mouseClick(e.child<QPushButton>("NyOvnBtn"), Qt::LeftButton);
    ASSERT_TRUE(e.words()->isOpen() && e.words()->isEmpty());
    ui::StyledGrid *grid = e.page->wordGrid();
    // Earlier steps may have shown messages. The checks below compare with this count, so only new
    // ones matter.
    const int notices = int(e.world.dialogs.texts().size());
    bool menuShown = false;
    // Set before the right click, because the open menu runs its own event loop and sendEvent()
    // returns only when it closes. This timer fires inside that loop, notes the menu and closes
    // it.
    QTimer::singleShot(50, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuShown = !menu->actions().isEmpty();
            menu->close();
        }
    });
    const QPoint at = grid->viewport()->rect().center();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
    // QTest's right click sends only the press and release. The context menu request that normally
    // comes from the platform has to be sent separately.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &request);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(e.world.dialogs.texts().size(), notices) << "a right click said something";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // value() gives an empty text when there is no new message, so a missing hint fails the
    // comparison and does not read past the end of the list.
    EXPECT_EQ(e.world.dialogs.texts().value(notices), t::noWords);
}

TEST(ExerciseEditor, PastedCellsFillTheGridFromTheCurrentCellSkippingReadOnlyColumns)
{
    Editor e;
    e.select(e.diagnosis);
    ui::StyledGrid *grid = e.page->wordGrid();
    // Pasting starts in row 0, column 1. Each line then fills columns 1, 2 and 3, so "X" meets the
    // read-only column while "ja" and "nej" go to od1_ratt and od2_alt1.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QApplication::clipboard()->setText(
        QStringLiteral("X\tja\tnej\r\nY\tgå\tgo\r\nZ\tför\tmånga\r\n"));
    e.menuAction("Klistrain1")->trigger();
    // Column 1 of a diagnosis is read-only: its text is skipped, the rest lands beside it.
    EXPECT_EQ(e.column("helord"), (QStringList{"och", "att"}));
    EXPECT_EQ(e.column("od1_ratt"), (QStringList{"ja", "gå"}));
    EXPECT_EQ(e.column("od2_alt1"), (QStringList{"nej", "go"}));
    // Three lines were pasted onto two words. The line with "Z" has no row to land in and must not
    // create one.
    EXPECT_EQ(e.words()->recordCount(), 2);
    e.menuAction("Angra")->trigger();
    // Undoing takes back only the row pasted last: "gå" becomes "att" again, while "ja" in the
    // first row stays.
    EXPECT_EQ(e.column("od1_ratt"), (QStringList{"ja", "att"}));
}

// A book window saves straight into the list; the page then shows that exercise.
TEST(ExerciseEditor, AnExerciseSavedFromABookWindowIsShownLaidOut)
{
    Editor e;
    Dataset *ex = e.exercises();
    // Opening the page left the first exercise in edit state, so that edit is ended before a new
    // row is added.
    ex->post();
    ex->append();
    ex->setText(u"rubrik", QStringLiteral("Ur boken"));
    ex->setInteger(u"program", 4);
    ex->setText(u"redrub1", QStringLiteral("Fras som visas"));
    ex->post();
    ex->applyUpdates(0);
    // Read after applyUpdates(), since the row has only a temporary key until the server has
    // stored it.
    const int key = ex->integer(u"ovnid");
    // Closing the words and going to the first row puts the page elsewhere. exerciseSaved() must
    // then find the exercise by its key, open its words and lay out the grid by itself.
    e.words()->close();
    ex->first();
    e.page->exerciseSaved(key);
    EXPECT_EQ(ex->integer(u"ovnid"), key);
    EXPECT_EQ(e.child<QLabel>("AntOvnLab")->text(), QStringLiteral("3"));
    EXPECT_TRUE(e.words()->isOpen());
    EXPECT_EQ(e.header(1), QStringLiteral("Fras som visas"));
    EXPECT_TRUE(e.page->wordGrid()->isColumnHidden(7));
    EXPECT_TRUE(e.child<QPushButton>("VisaOvnBtn")->isEnabled());
}
